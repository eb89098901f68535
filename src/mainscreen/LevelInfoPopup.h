#pragma once

#include "content/Level.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "save/ILevelProgress.h"
#include "ui/PopupWithData.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace orvia {

class Node;

// The two looks of the level information popup: a sheet along the bottom of a phone-shaped
// screen, a centred card on a wider one.
enum class LevelInfoPresentation { Tall, Wide };

// What a tap on a level the player has started before shows: the level's preview, how many of
// its objects are found, and Continue and Start over. The popup's Data is the level; a level
// button opens it with PopupManager::Open<LevelInfoPopup>(level, false). The template is picked
// by the screen's shape when the popup manager builds the one instance: the tall sheet or the
// wide card. For now both buttons raise their event with the level and close the popup (opening
// the level, the interstitial and the reset come later), and the preview area shows its
// placeholder until the level's picture is put in it. Texts follow the current language each
// time it opens. Main thread only.
class LevelInfoPopup final : public PopupWithData<std::shared_ptr<Level>> {
public:
    static constexpr const char* TemplateName = "LevelInfoPopup";

    // The entry for PopupManager::Create: the tall sheet by default, the wide card on wide screens.
    static VariableViews<View> Template();
    static void BuildTall(Node& root);
    static void BuildWide(Node& root);

    // "Objects found: 3 / 10", or just the count while the level's item list is not known.
    static std::string ProgressText(const ILevelProgress& progress);

    // Continue was tapped, with the level.
    Event<std::shared_ptr<Level>> PlayClick;
    // Start over was tapped, with the level.
    Event<std::shared_ptr<Level>> RestartClick;

    LevelInfoPresentation Presentation() const { return _presentation; }
    void SetPresentation(LevelInfoPresentation presentation) { _presentation = presentation; }
    // Where the level's picture shows (off until it has one).
    Image* Preview() const { return _preview.Get(); }
    void SetPreview(Image* preview) { _preview = preview; }
    UIButton* PlayButton() const { return _playButton.Get(); }
    UIButton* RestartButton() const { return _restartButton.Get(); }
    void SetButtons(UIButton* play, UIButton* restart);
    // The texts that are set again whenever the popup opens.
    void SetTexts(Text* progress, Text* playLabel, Text* restartLabel);

protected:
    // Connects Continue and Start over.
    void OnCreate() override;
    // Shows the level's progress and the texts of the moment.
    void OnOpenStart() override;

private:
    static void Build(Node& root, LevelInfoPresentation presentation);
    void OnPlayClick();
    void OnRestartClick();

    LevelInfoPresentation _presentation = LevelInfoPresentation::Tall;
    Handle<Image> _preview;
    Handle<UIButton> _playButton;
    Handle<UIButton> _restartButton;
    Handle<Text> _progress;
    Handle<Text> _playLabel;
    Handle<Text> _restartLabel;
};

}  // namespace orvia
