/*
 * Opens the popup, taps it by node path as a player would and checks the answer its waiter gets:
 * true after a retry, false after the close button or the backdrop, and in either case not before
 * the close animation has ended. It also covers a second waiter replacing the first, an opening
 * nobody waits for, and the texts in two languages. Frames have to be stepped after each opening
 * so that the tap meets a popup that has finished animating.
 */
#include "app/NoInternetPopup.h"

#include "app/ErrorPopupTestSupport.h"
#include "localization/Texts.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using Localization::Texts;

constexpr const char* Root = "PopupManager/NoInternetPopup";

class NoInternetPopupTest : public testing::ErrorPopupTest {
protected:
    static std::string At(const char* part) { return std::string(Root) + "/" + part; }
};

TEST_F(NoInternetPopupTest, AnswersTrueAfterRetryAndFalseAfterAnyOtherCloseOnceClosed) {
    struct Case {
        const char* way;
        const char* tapPath;  // null: the backdrop
        bool result;
    };
    // Retry comes back after the others to show each opening starts from false again.
    const Case cases[] = {
        {"retry", "Frame/Buttons/Primary", true},
        {"close button", "Frame/Close", false},
        {"backdrop", nullptr, false},
        {"retry again", "Frame/Buttons/Primary", true},
        {"close button again", "Frame/Close", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Task<bool> result = OpenAndWait<NoInternetPopup>();
        // Follows the close itself, apart from the answer, so the round can wait for both before
        // the popup is opened again.
        Task<> closed = manager->GetView<NoInternetPopup>()->WaitForClose();
        app.StepFrames(testing::PopupAnimationFrames);
        if (c.tapPath) {
            Tap(At(c.tapPath));
        } else {
            TapBackdrop();
        }
        EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "the tap starts the close";
        EXPECT_FALSE(result.IsCompleted()) << "the answer waits for the close animation";
        ASSERT_TRUE(app.RunUntil([&] { return result.IsCompleted(); }, 60));
        EXPECT_EQ(result.Result(), c.result);
        ASSERT_TRUE(app.RunUntil([&] { return closed.IsCompleted(); }, 60));
        // The backdrop goes on fading after the popup has closed; the next round should start
        // without it.
        app.StepFrames(testing::BackdropFadeFrames);
    }
}

TEST_F(NoInternetPopupTest, ASecondWaiterTakesOverAndTheFirstHearsFalse) {
    Task<bool> first = OpenAndWait<NoInternetPopup>();
    Task<bool> second = manager->GetView<NoInternetPopup>()->WaitForResult();
    // No frame is stepped before this check: the second call itself must complete the first task
    // with false.
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    app.StepFrames(testing::PopupAnimationFrames);
    Tap(At("Frame/Buttons/Primary"));
    ASSERT_TRUE(app.RunUntil([&] { return second.IsCompleted(); }, 60));
    EXPECT_TRUE(second.Result());

    // Nobody asked during the next opening: closing it answers no one and breaks nothing.
    PopupManager::Open<NoInternetPopup>(true);
    app.StepFrames(testing::PopupAnimationFrames);
    Tap(At("Frame/Close"));
    app.StepFrames(testing::PopupAnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(NoInternetPopupTest, ShowsTheNoInternetTextsInTheLanguageOfEachOpening) {
    for (const SystemLanguage language : {SystemLanguage::English, SystemLanguage::German}) {
        SCOPED_TRACE(static_cast<int>(language));
        // Set before the opening, since the texts are expected in the language in force when the
        // popup opens.
        Texts::SetLanguage(language);
        PopupManager::Open<NoInternetPopup>(true);
        app.StepFrames(testing::PopupAnimationFrames);
        EXPECT_EQ(TextAt(At("Frame/Title")), Texts::Error_NoInternet());
        EXPECT_EQ(TextAt(At("Frame/Message")), Texts::Message_CheckConnection());
        EXPECT_EQ(TextAt(At("Frame/Buttons/Primary/Label")), Texts::Button_Retry());
        Tap(At("Frame/Close"));
        app.StepFrames(testing::PopupAnimationFrames + testing::BackdropFadeFrames);
    }
    // If both languages had the same word, the loop above would pass even with a popup that never
    // changed its texts.
    EXPECT_NE(Texts::Get("Button_Retry", SystemLanguage::German), Texts::Get("Button_Retry", SystemLanguage::English));
}

}  // namespace
}  // namespace orvia
