#pragma once

#include "content/Level.h"
#include "engine/core/Event.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "tasks/Task.h"
#include "ui/PopupWithData.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace orvia {

class CanvasGroup;
class Confetti;
class LevelsScroll;

// The popup the level screen opens when the last item of a level is found, with the level as its
// Data: PopupManager::Open<LevelEndPopup>(level, true). It celebrates first: confetti rains and
// shoots over the finished picture for two seconds while the popup's body stays invisible, then
// (after an interstitial, when one is due at the end of a level) the body fades in with the
// message ("Well done!" for a completed level), the level's preview, a row of up to six pictures
// of a related category that the player has not started, and Start over and Home next to the close
// button. Start over plays the same picture again in place; Home goes to the main screen and drops
// the finished level's cached bundle; the close button leaves the player on the finished picture.
// A suggestion opens its level as any level button does.
//
// The popup holds one use of the level's preview from its opening until it has closed. Texts
// follow a change of language while it is open. The popup manager builds its one instance from
// Template. Main thread only.
class LevelEndPopup final : public PopupWithData<std::shared_ptr<Level>> {
public:
    static constexpr const char* TemplateName = "LevelEndPopup";
    // The suggestion row holds at most this many levels.
    static constexpr int SuggestionCount = 6;
    // How long the confetti plays over the picture before the body shows.
    static constexpr float ConfettiSeconds = 2.0f;
    static constexpr float FadeInSeconds = 0.6f;
    static constexpr float CloseSeconds = 0.3f;

    // Picks an index in [0, count) for a count > 0.
    using RandomIndex = std::function<std::size_t(std::size_t count)>;

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with the message, the preview, the suggestion
    // row, Home and Start over, and the close button; the two confetti bursts over it all.
    static void Build(Node& root);

    // The levels the popup suggests after `level` when its tag at `tagIndex` is the one drawn: the
    // first SuggestionCount levels, in category order, of the category of that tag that have never
    // been started. None for an index past the tags or a tag that names no category.
    static std::vector<std::shared_ptr<Level>> GetSuggestions(const Level& level, std::size_t tagIndex);

    // Draws the tag of the suggestions; null puts the default (uniform) source back.
    void SetRandomIndex(RandomIndex random);

    // Start over was tapped, with the level (before the popup acts on it).
    Event<std::shared_ptr<Level>> RestartClick;
    // Home was tapped, with the level (before the popup acts on it).
    Event<std::shared_ptr<Level>> HomeClick;

    // --- Parts, set by the template --------------------------------------------------------
    // The popup's body: it fades in on opening and shrinks away on closing.
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container, CanvasGroup* canvasGroup);
    CanvasGroup* Group() const { return _canvasGroup.Get(); }
    // Where the level's picture shows (off until it has one).
    Image* Preview() const { return _preview.Get(); }
    void SetPreview(Image* preview) { _preview = preview; }
    // The row of suggested levels and its node.
    LevelsScroll* LevelBar() const { return _levelBar.Get(); }
    Node* LevelBarArea() const;
    void SetLevelBar(LevelsScroll* levelBar);
    Confetti* TopConfetti() const { return _topConfetti.Get(); }
    Confetti* BottomConfetti() const { return _bottomConfetti.Get(); }
    void SetConfetti(Confetti* top, Confetti* bottom);
    UIButton* HomeButton() const { return _homeButton.Get(); }
    UIButton* RefreshButton() const { return _refreshButton.Get(); }
    void SetButtons(UIButton* home, UIButton* refresh);
    // The header, bound to "Well done" or "Find more" as the level stands when the popup opens.
    void SetEndText(Text* endText);

protected:
    // Connects Home and Start over; switches the confetti off.
    void OnCreate() override;
    // Fills the popup for its level: the preview (it may arrive later), the message, the texts of
    // the moment and the suggestions.
    void OnOpenStart() override;
    // The confetti, the wait over the picture, the interstitial check and the fade-in.
    Task<> OnPlayOpenAnimation() override;
    Task<> OnPlayCloseAnimation() override;
    // Lets go of the preview and the suggestions; switches the confetti off.
    void OnCloseComplete() override;

private:
    Task<> ShowPreview(std::shared_ptr<Level> level, std::stop_token token);
    void ReleasePreview();
    void FillSuggestions(const Level& level);
    void ShowSuggestionArea(int count);
    void ShowInterstitialIfDue();
    void OnRestartWithAdClick();
    void OnHomeClick();

    Handle<Node> _container;
    Handle<CanvasGroup> _canvasGroup;
    Handle<Image> _preview;
    Handle<LevelsScroll> _levelBar;
    Handle<Confetti> _topConfetti;
    Handle<Confetti> _bottomConfetti;
    Handle<UIButton> _homeButton;
    Handle<UIButton> _refreshButton;
    Handle<Text> _endText;
    RandomIndex _randomIndex;
    // The level whose preview this popup holds one use of, from its opening until it has closed.
    std::shared_ptr<Level> _previewHolder;
};

}  // namespace orvia
