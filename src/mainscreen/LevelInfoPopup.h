#pragma once

#include "content/Level.h"
#include "engine/core/Event.h"
#include "engine/widgets/Image.h"
#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "save/ILevelProgress.h"
#include "tasks/Task.h"
#include "ui/PopupAnimation.h"
#include "ui/PopupWithData.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvia {

class Node;

// The two looks of the level information popup: a sheet along the bottom of a phone-shaped
// screen, a centred card on a wider one.
enum class LevelInfoPresentation { Tall, Wide };

// What a tap on a level the player has started before shows: the level's preview, how many of
// its objects are found, Continue (only while the level is not complete) and Start over (only
// for a level that was started). The popup's Data is the level; a level button opens it with
// PopupManager::Open<LevelInfoPopup>(level, false), over whatever is open.
//
// Continue shows an interstitial when one is ready and the pacing allows it, then opens the
// level; Start over shows one whenever one is ready (playing a picture again is always a moment
// for an ad), resets the level's progress and opens it. Either way the popup closes and the scene
// "Level" opens through a LevelLoadTransition.
//
// The template is picked by the screen's shape when the popup manager builds the one instance:
// the tall sheet, which slides up (LevelInfoPopupTallAnimation), or the wide card, which pops up
// (LevelInfoPopupWideAnimation); the presentation component on the popup's node is the one that
// plays. The popup holds one use of the level's preview from the start of its opening to the end
// of its closing animation. Its texts follow a change of language while it is open. Main
// thread only.
class LevelInfoPopup final : public PopupWithData<std::shared_ptr<Level>> {
public:
    static constexpr const char* TemplateName = "LevelInfoPopup";

    using LevelAction = std::function<void(const std::shared_ptr<Level>&)>;

    // The entry for PopupManager::Create: the tall sheet by default, the wide card on wide screens.
    static VariableViews<View> Template();
    static void BuildTall(Node& root);
    static void BuildWide(Node& root);

    // "Objects found: 3 / 10", or just the count while the level's item list is not known.
    static std::string ProgressText(const ILevelProgress& progress);
    // The part of it that is no words: "3 / 10", or "3".
    static std::string ProgressCount(const ILevelProgress& progress);

    // Opens the level once the popup has started closing; by default the scene "Level" through a
    // LevelLoadTransition. Null puts the default back. For tests and tools.
    static void SetLevelOpener(LevelAction opener);

    // Continue was tapped, with the level (raised before the level opens).
    Event<std::shared_ptr<Level>> PlayClick;
    // Start over was tapped, with the level (raised before its progress is reset).
    Event<std::shared_ptr<Level>> RestartClick;

    LevelInfoPresentation Presentation() const { return _presentation; }
    void SetPresentation(LevelInfoPresentation presentation) { _presentation = presentation; }
    // Where the level's picture shows (off until it has one).
    Image* Preview() const { return _preview.Get(); }
    void SetPreview(Image* preview) { _preview = preview; }
    UIButton* PlayButton() const { return _playButton.Get(); }
    UIButton* RestartButton() const { return _restartButton.Get(); }
    void SetButtons(UIButton* play, UIButton* restart);
    // The progress line, bound again with the level's count whenever the popup opens.
    void SetProgressText(Text* progress);
    // The presentation on the popup's node (the tall sheet or the wide card).
    PopupAnimation* Animation() const;

protected:
    // Connects Continue and Start over.
    void OnCreate() override;
    // Shows the level's progress, its buttons and the texts of the moment, and starts loading
    // its preview.
    void OnOpenStart() override;
    // The presentation's close, then the preview is given back.
    Task<> OnPlayCloseAnimation() override;
    void OnDestroy() override;

private:
    static void Build(Node& root, LevelInfoPresentation presentation);
    void OnPlayClick();
    void OnRestartClick();
    // Closes the popup and opens the level.
    void OpenLevel(const std::shared_ptr<Level>& level);
    void ShowButtons(const Level& level);
    Task<> ShowPreview(std::shared_ptr<Level> level, std::uint64_t opening);
    void ReleasePreview();

    LevelInfoPresentation _presentation = LevelInfoPresentation::Tall;
    Handle<Image> _preview;
    Handle<UIButton> _playButton;
    Handle<UIButton> _restartButton;
    Handle<Text> _progress;
    // The level whose preview this popup holds one use of, and which opening took it: a picture
    // that comes in for an earlier opening is not shown.
    std::shared_ptr<Level> _previewHolder;
    std::uint64_t _opening = 0;
};

}  // namespace orvia
