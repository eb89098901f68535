/*
 * Checks the answers and texts of the server error popup by opening it and tapping its nodes.
 * Unlike the no-internet popup, it answers a retry at once, while the close animation is still
 * running; the close button and the backdrop answer false only after the animation. The answer and
 * the end of the close are therefore followed as two separate tasks.
 */
#include "app/ServerErrorPopup.h"

#include "app/ErrorPopupTestSupport.h"
#include "localization/Texts.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using Localization::Texts;

constexpr const char* Root = "PopupManager/ServerErrorPopup";

class ServerErrorPopupTest : public testing::ErrorPopupTest {
protected:
    static std::string At(const char* part) { return std::string(Root) + "/" + part; }
};

TEST_F(ServerErrorPopupTest, RetryAnswersTrueAtOnceWhileTheOtherClosesAnswerFalseOnceClosed) {
    struct Case {
        const char* way;
        const char* tapPath;  // null: the backdrop
        bool result;
    };
    // The second retry follows two closes that answered false, so an answer left over from an
    // earlier opening would show.
    const Case cases[] = {
        {"retry", "Frame/Buttons/Primary", true},
        {"close button", "Frame/Close", false},
        {"backdrop", nullptr, false},
        {"retry again", "Frame/Buttons/Primary", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Task<bool> result = OpenAndWait<ServerErrorPopup>();
        Task<> closed = manager->GetView<ServerErrorPopup>()->WaitForClose();
        app.StepFrames(testing::PopupAnimationFrames);
        if (c.tapPath) {
            Tap(At(c.tapPath));
        } else {
            TapBackdrop();
        }
        EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "the tap starts the close";
        // The popup has already left the top of the stack here, but its close is still under way.
        EXPECT_FALSE(closed.IsCompleted());
        // For a retry the result must be there without another frame; for the other ways it must
        // still be open now and arrive while frames are run.
        if (c.result) {
            ASSERT_TRUE(result.IsCompleted()) << "a retry answers before the close animation";
        } else {
            EXPECT_FALSE(result.IsCompleted()) << "any other close answers once closed";
            ASSERT_TRUE(app.RunUntil([&] { return result.IsCompleted(); }, 60));
        }
        EXPECT_EQ(result.Result(), c.result);
        ASSERT_TRUE(app.RunUntil([&] { return closed.IsCompleted(); }, 60));
        // Lets the backdrop finish fading before the next round opens the popup again.
        app.StepFrames(testing::BackdropFadeFrames);
    }
}

TEST_F(ServerErrorPopupTest, ASecondWaiterTakesOverAndTheFirstHearsFalse) {
    Task<bool> first = OpenAndWait<ServerErrorPopup>();
    Task<bool> second = manager->GetView<ServerErrorPopup>()->WaitForResult();
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    app.StepFrames(testing::PopupAnimationFrames);
    Tap(At("Frame/Buttons/Primary"));
    // Checked right after the tap, with no frame in between, as a retry answers at once.
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_TRUE(second.Result());
    // The answer came before the animation, so the close still needs these frames to play out.
    app.StepFrames(testing::PopupAnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(ServerErrorPopupTest, ShowsTheServerErrorTexts) {
    PopupManager::Open<ServerErrorPopup>(true);
    app.StepFrames(testing::PopupAnimationFrames);
    EXPECT_EQ(TextAt(At("Frame/Title")), Texts::Error_Label());
    EXPECT_EQ(TextAt(At("Frame/Message")), Texts::Message_ServerError());
    EXPECT_EQ(TextAt(At("Frame/Buttons/Primary/Label")), Texts::Button_Retry());
}

}  // namespace
}  // namespace orvia
