/*
 * Opens the exit popup over the counting scene and checks the ways out of it: the primary button
 * quits the application, the others only close the popup. Its texts are compared in two languages,
 * each set before the popup opens. The language is shared static state, so the fixture remembers
 * it at the start and restores it at the end.
 */
#include "app/ExitPopup.h"

#include "app/BackTestSupport.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"

#include <gtest/gtest.h>

namespace orvia::test {
namespace {

using orvia::SystemLanguage;
using Localization::Texts;

class ExitPopupTest : public BackTest {
protected:
    ExitPopupTest() { language = Texts::Language(); }
    ~ExitPopupTest() override { Texts::SetLanguage(language); }

    void Open() { OpenAndSettle<ExitPopup>(true); }
    std::string Message() const { return app.Find<Text>("PopupManager/ExitPopup/Frame/Message")->GetText(); }
    std::string YesLabel() const {
        return app.Find<Text>("PopupManager/ExitPopup/Frame/Buttons/Primary/Label")->GetText();
    }

    SystemLanguage language{};
};

TEST_F(ExitPopupTest, ConfirmingQuitsTheApplication) {
    Open();
    ASSERT_EQ(PopupManager::TopPopup(), Get<ExitPopup>());
    touches.Tap(ScreenCenterOf("PopupManager/ExitPopup/Frame/Buttons/Primary"));
    app.StepFrames(1);
    EXPECT_FALSE(app.App().IsRunning());
}

TEST_F(ExitPopupTest, ItsCloseButtonTheBackdropAndTheBackKeyOnlyCloseIt) {
    Open();
    touches.Tap(ScreenCenterOf("PopupManager/ExitPopup/Frame/Close"));
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);

    Open();
    // A point near the corner of the screen, away from the popup's frame, so the tap lands on the
    // backdrop.
    touches.Tap({20.0f, 20.0f});
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);

    Open();
    Back();
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(scene->BackPresses(), 0);

    // Confirming shows its quit after one frame, so a quit asked for by one of these three
    // closings would have shown after two.
    app.StepFrames(2);
    EXPECT_TRUE(app.App().IsRunning());
}

TEST_F(ExitPopupTest, ItAsksInTheLanguageOfTheMomentItOpens) {
    Texts::SetLanguage(SystemLanguage::English);
    Open();
    EXPECT_EQ(Message(), "Do you want to leave the game?\nYour progress is saved.");
    EXPECT_EQ(YesLabel(), "Yes");
    // The popup is closed before the language changes, so the German texts must come from the next
    // opening.
    Back();
    app.StepFrames(AnimationFrames);

    Texts::SetLanguage(SystemLanguage::German);
    Open();
    EXPECT_EQ(Message(), "Möchtest du das Spiel verlassen?\nDein Fortschritt ist gespeichert.");
    EXPECT_EQ(YesLabel(), "Ja");
}

}  // namespace
}  // namespace orvia::test
