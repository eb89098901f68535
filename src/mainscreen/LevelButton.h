#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "mainscreen/IRecyclingSystemElement.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"
#include "ui/IReleasable.h"
#include "ui/ListElement.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace orvia {

class AspectRatioFitter;
class Image;
class Level;
class LoadingLevelPreview;
class Node;
class ProgressIndicator;
class Sprite;
class SpriteSource;
class UIButton;

// One level of a level list (the main screen's grid, the started-levels grid, the level end
// popup's row): the level's preview on a rounded card, a spinner while it loads, and a badge with
// the player's progress on a level that was started. Binding a level starts loading it: its
// saved progress first, then its preview, asked for again and again (a short pause between
// tries) until it comes; rebinding or releasing the button cancels all of that, lets go of the
// preview and forgets the level, so a late answer for the old level never shows.
//
// A tap raises Click with the level, then opens it: the level information popup for a level
// that was started before, otherwise (after an interstitial, when one is ready and allowed) the
// level scene through its loading transition. What those two do can be replaced, for tests and
// tools that need it.
//
// A pooled element: the template "LevelButton" (Build) makes its parts, and the pool resets it
// when it goes back (OnRelease). Owned by its node; main thread only.
class LevelButton final : public ListElement<std::shared_ptr<Level>>,
                          public IRecyclingSystemElement<std::shared_ptr<Level>>,
                          public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "LevelButton";
    // The pause between two tries at a preview that could not be had.
    static constexpr std::chrono::milliseconds PreviewRetryDelay{1000};
    // The size the template is made at; grids set their own.
    static constexpr Vec2 DefaultSize{480.0f, 380.0f};

    using LevelAction = std::function<void(const std::shared_ptr<Level>&)>;

    // The look: the card, the preview, the spinner and the badge, and this component.
    static void Build(Node& node);

    // Opens the level information popup for a level that was started before; by default
    // LevelInfoPopup through the popup manager, over what is open. Null puts the default back.
    static void SetLevelInfoOpener(LevelAction opener);
    // Opens a level that was not started; by default the scene "Level" through a
    // LevelLoadTransition. Null puts the default back.
    static void SetLevelOpener(LevelAction opener);

    LevelButton();
    ~LevelButton() override;

    // The player tapped the button, with its level.
    Event<std::shared_ptr<Level>> Click;

    void SetData(std::shared_ptr<Level> level) override { ListElement::SetData(std::move(level)); }
    // Stops loading, lets go of the preview and the progress, forgets the level.
    void Reset() override;
    // Reset, then every handler of Click is dropped.
    void OnRelease() override;
    // What a tap does (public for the code that stands in for a finger).
    void OnClick();

    // --- Parts, set by the template --------------------------------------------------------
    Image* PreviewImage() const { return _previewImage.Get(); }
    void SetPreviewImage(Image* image, AspectRatioFitter* fitter);
    AspectRatioFitter* Fitter() const { return _fitter.Get(); }
    LoadingLevelPreview* LoadingPreview() const { return _loadingPreview.Get(); }
    void SetLoadingPreview(LoadingLevelPreview* loadingPreview);
    // The progress badge; it follows the bound level's progress once that is loaded.
    ProgressIndicator* Indicator() const { return _indicator.Get(); }
    void SetIndicator(ProgressIndicator* indicator);

    // A load for the bound level is running (no picture yet).
    bool IsLoading() const { return _isLoading; }

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnSetData(const std::shared_ptr<Level>& level) override;

private:
    Task<> Load(std::shared_ptr<Level> level, CancellationToken token);
    // Ends whatever the button does for its level; the level itself stays bound.
    void StopLoad();
    void ReleasePreview();
    void BindProgress(const std::shared_ptr<Level>& level);
    void UnbindProgress();
    void ShowPicture(const std::shared_ptr<Sprite>& sprite);
    void ClearPicture();

    Handle<UIButton> _button;
    Handle<Image> _previewImage;
    Handle<AspectRatioFitter> _fitter;
    Handle<ProgressIndicator> _indicator;
    Handle<LoadingLevelPreview> _loadingPreview;
    // Nothing here assigns it; a picture put into it by a screen is disposed with the button's.
    std::unique_ptr<SpriteSource> _spriteSource;
    // Reset for every load that is stopped: a button rebound while its load still runs (a fast
    // fling) allocates nothing for the cancellation. Linked with the application's token.
    ResettableCancellationSource _cancellationToken;
    // The level whose preview this button holds one use of (at most one at a time).
    std::shared_ptr<Level> _previewHolder;
    // The level whose progress the badge follows (the badge holds it by reference).
    std::shared_ptr<Level> _progressLevel;
    bool _isLoading = false;
};

}  // namespace orvia
