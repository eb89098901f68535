#pragma once

#include "content/Level.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "ui/PopupWithData.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <memory>

namespace orvia {

// The popup the level screen opens when the last item of a level is found, with the level as its
// Data: PopupManager::Open<LevelEndPopup>(level, true). It shows the message ("Well done!" for a
// completed level), the level's preview, a row for up to six suggested pictures, and Start over
// and Home next to the close button, which only closes it (the player stays on the finished
// picture). For now Start over and Home raise their event with the level and close the popup
// (the reset, the way home, the interstitial, the confetti and the suggestions come later), and
// the preview area shows its placeholder until the level's picture is put in it. Texts follow the
// current language each time it opens. The popup manager builds its one instance from Template.
// Main thread only.
class LevelEndPopup final : public PopupWithData<std::shared_ptr<Level>> {
public:
    static constexpr const char* TemplateName = "LevelEndPopup";
    // The suggestion row holds at most this many levels.
    static constexpr int SuggestionCount = 6;

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with the message, the preview, the suggestion
    // row, Home and Start over, and the close button.
    static void Build(Node& root);

    // Start over was tapped, with the level.
    Event<std::shared_ptr<Level>> RestartClick;
    // Home was tapped, with the level.
    Event<std::shared_ptr<Level>> HomeClick;

    // The popup's body (the part that shrinks away on closing).
    Node* Container() const { return _container.Get(); }
    void SetContainer(Node* container) { _container = container; }
    // Where the level's picture shows (off until it has one).
    Image* Preview() const { return _preview.Get(); }
    void SetPreview(Image* preview) { _preview = preview; }
    // The row the suggested levels' buttons go into.
    Node* LevelBarArea() const { return _levelBarArea.Get(); }
    void SetLevelBarArea(Node* area) { _levelBarArea = area; }
    UIButton* HomeButton() const { return _homeButton.Get(); }
    UIButton* RefreshButton() const { return _refreshButton.Get(); }
    void SetButtons(UIButton* home, UIButton* refresh);
    // The texts that are set again whenever the popup opens.
    void SetTexts(Text* endText, Text* suggestionsHeader, Text* homeLabel, Text* refreshLabel);

protected:
    // Connects Home and Start over.
    void OnCreate() override;
    // Shows the message for the level's state and the texts of the moment.
    void OnOpenStart() override;

private:
    void OnRestartWithAdClick();
    void OnHomeClick();

    Handle<Node> _container;
    Handle<Image> _preview;
    Handle<Node> _levelBarArea;
    Handle<UIButton> _homeButton;
    Handle<UIButton> _refreshButton;
    Handle<Text> _endText;
    Handle<Text> _suggestionsHeader;
    Handle<Text> _homeLabel;
    Handle<Text> _refreshLabel;
};

}  // namespace orvia
