/*
 * Runs a popup manager through headless frames and checks what callers and players would notice:
 * which popups are on the stack, where closed ones are parked, how the shared backdrop fades and
 * when awaited tasks complete. The fixture builds a fresh manager for each test and steps one
 * frame, and the static PopupManager calls act on that same manager. Tests open or close a popup,
 * step a fixed number of frames and then read nodes and alphas. The popup animation is allowed 19
 * frames and the backdrop fade 31, so a test that needs a settled backdrop has to step the longer
 * count.
 */
#include "ui/PopupManager.h"

#include "engine/core/Node.h"
#include "tasks/Task.h"
#include "ui/Blocker.h"
#include "ui/PopupAnimation.h"
#include "ui/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

using PopupManagerTest = PopupTest;

// No popup has been opened here: the fixture's single frame is enough for the manager to build its
// popups and park them under the pool object, not under itself.
TEST_F(PopupManagerTest, BuildsEveryPopupOnceAndParksItInactive) {
    ASSERT_TRUE(manager->IsInited());
    ConfirmPopup* confirm = Get<ConfirmPopup>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->Created(), 1);
    EXPECT_NE(Get<NoticePopup>(), nullptr);
    EXPECT_NE(Get<NamePopup>(), nullptr);
    EXPECT_EQ(Get<MissingPopup>(), nullptr);
    EXPECT_FALSE(confirm->GetNode()->ActiveSelf());
    EXPECT_EQ(confirm->GetNode()->Parent(), manager->PoolObject());
    EXPECT_EQ(manager->PoolObject()->Name(), "Views");
    // Both the manager and the parked popups survive scene loads.
    EXPECT_EQ(manager->GetNode()->Parent(), app.PersistentRoot());
    EXPECT_EQ(manager->PoolObject()->Parent(), app.PersistentRoot());
    // The fixture resets UIManager before it creates the manager, so a count of one also shows
    // that nothing is carried over from an earlier test.
    EXPECT_EQ(UIManager::ViewManagers().size(), 1u);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_FALSE(Backdrop()->GetImage()->Enabled()) << "taps reach the scene while no popup is open";
}

TEST_F(PopupManagerTest, OpeningGrowsThePopupWithAnOvershootWhileTheBackdropDimsTo40Percent) {
    // With nothing open the flag makes no difference to the order: the popup is pushed within this
    // call, and the checks below hold before a frame has passed.
    IViewFlow* flow = PopupManager::Open<ConfirmPopup>(true);
    ConfirmPopup* popup = Get<ConfirmPopup>();
    ASSERT_EQ(flow, popup) << "Open hands back the popup at once";
    EXPECT_EQ(PopupManager::TopPopup(), popup);
    EXPECT_TRUE(PopupManager::IsBlocked());
    Node* node = popup->GetNode();
    EXPECT_TRUE(node->ActiveSelf());
    EXPECT_EQ(node->Parent(), manager->GetNode());
    // The scale is already zero when Open returns, so the popup cannot show at full size for a
    // frame before its animation starts.
    EXPECT_EQ(node->LocalScale().x, 0.0f);
    EXPECT_TRUE(Backdrop()->GetImage()->Enabled());
    // The input shield lies over the popup while it animates.
    Node* last = manager->GetNode()->Child(manager->GetNode()->ChildCount() - 1);
    EXPECT_NE(last->GetComponent<Blocker>(), nullptr);

    float largest = 0.0f;
    std::vector<float> scales;
    // The scale is sampled after every frame because the overshoot lies between the two ends. The
    // common back-out curve peaks near 1.1, inside the 1.02 to 1.15 band, while an ease without
    // overshoot would never pass 1.
    for (int frame = 0; frame < AnimationFrames; ++frame) {
        app.StepFrames(1);
        scales.push_back(node->LocalScale().x);
        largest = std::max(largest, node->LocalScale().x);
    }
    EXPECT_LT(scales.front(), 0.3f) << "it starts small";
    EXPECT_GT(largest, 1.02f) << "the back-out ease overshoots";
    EXPECT_LT(largest, 1.15f);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.0f) << "and settles at full size";
    EXPECT_FALSE(PopupManager::IsBlocked());
    EXPECT_EQ(manager->GetNode()->Child(manager->GetNode()->ChildCount() - 1), node) << "the shield went back";
    EXPECT_EQ(Pool::IdleCount<Blocker>(), 2u);

    // Only 19 of the fade's 30 frames have run. At a steady rate that gives 0.4 * 19 / 30, about
    // 0.25, which is inside these bounds; the remaining 12 frames bring it to 0.4.
    EXPECT_GT(BackdropAlpha(), 0.2f);
    EXPECT_LT(BackdropAlpha(), 0.4f) << "the backdrop fades over 0.5 s, longer than the popup";
    app.StepFrames(BackdropFrames - AnimationFrames);
    EXPECT_FLOAT_EQ(BackdropAlpha(), 0.4f);
}

TEST_F(PopupManagerTest, WaitForCloseCompletesOneFrameAfterTheCloseAnimation) {
    IViewFlow* popup = PopupManager::Open<ConfirmPopup>(true);
    Task<> opened = popup->WaitForOpen();
    // One frame short of the full count, so the pair of checks pins completion to exactly the 19th
    // frame.
    app.StepFrames(AnimationFrames - 1);
    EXPECT_FALSE(opened.IsCompleted());
    app.StepFrames(1);
    EXPECT_TRUE(opened.IsCompleted());

    // The task is taken before the tap, so it is already waiting when the close begins.
    Task<> closed = popup->WaitForClose();
    Tap("PopupManager/ConfirmPopup/Frame/Close");
    Node* node = Get<ConfirmPopup>()->GetNode();
    // The simulator steps frames through the fixture's callback, so the end of the animation is
    // found by its effect, not by counting from the tap. That leaves the test in the very frame
    // the popup was parked, which the next check depends on.
    ASSERT_TRUE(app.RunUntil([&] { return !node->ActiveSelf(); }, 60));
    EXPECT_FALSE(closed.IsCompleted()) << "not in the frame the animation ended";
    EXPECT_EQ(node->Parent(), manager->PoolObject());
    EXPECT_EQ(node->LocalScale().x, 0.0f);
    app.StepFrames(1);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(PopupManagerTest, WaitForResultAnswersWithTheWayThePopupWasClosed) {
    struct Case {
        const char* way;
        const char* tapPath;  // empty: the backdrop
        bool result;
    };
    // The rows share one popup instance. The close button and the backdrop never call Answer, so
    // their false is the value OnOpenStart set; the last row shows that true can still be answered
    // after three closings with false.
    const Case cases[] = {
        {"yes", "PopupManager/ConfirmPopup/Frame/Buttons/Primary", true},
        {"no", "PopupManager/ConfirmPopup/Frame/Buttons/Secondary", false},
        {"close button", "PopupManager/ConfirmPopup/Frame/Close", false},
        {"backdrop", "", false},
        {"yes again", "PopupManager/ConfirmPopup/Frame/Buttons/Primary", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.way);
        // This casts sideways from the flow interface to the result interface, which works because
        // ConfirmPopup inherits both. A null flow would also end as null and stop at the
        // assertion.
        auto* sender = dynamic_cast<IResultSender<bool>*>(PopupManager::Open<ConfirmPopup>(true));
        ASSERT_NE(sender, nullptr);
        Task<bool> result = sender->WaitForResult();
        // The popup has to finish opening first, since a backdrop tap during the animation is
        // ignored.
        app.StepFrames(AnimationFrames);
        if (*row.tapPath) {
            Tap(row.tapPath);
        } else {
            Tap(BackdropPoint());
        }
        ASSERT_TRUE(app.RunUntil([&] { return result.IsCompleted(); }, 60));
        EXPECT_EQ(result.Result(), row.result);
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
        // Lets the backdrop finish fading out, so that the next row starts from the same state as
        // the first.
        app.StepFrames(BackdropFrames);
    }
    EXPECT_EQ(Get<ConfirmPopup>()->Created(), 1) << "the one instance served every opening";
}

TEST_F(PopupManagerTest, TheBackdropClosesTheTopPopupOnlyOnceItHasOpened) {
    PopupManager::Open<ConfirmPopup>(true);
    // Three frames are well inside the 18-frame animation, so the tap lands while the popup is
    // still growing.
    app.StepFrames(3);
    Tap(BackdropPoint());
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), Get<ConfirmPopup>()) << "a tap during the opening does nothing";

    Tap(BackdropPoint());
    // The popup leaves the stack when its closing starts, not when the animation ends, so no
    // frames are stepped before this check.
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    app.StepFrames(BackdropFrames);
    EXPECT_FLOAT_EQ(BackdropAlpha(), 0.0f);
    EXPECT_FALSE(Backdrop()->GetImage()->Enabled()) << "taps pass through again";
}

TEST_F(PopupManagerTest, APopupOpenedAboveAnotherSharesTheBackdropAndClosesBackToIt) {
    PopupManager::Open<ConfirmPopup>(true);
    app.StepFrames(BackdropFrames);
    PopupManager::Open<NoticePopup>(false);
    // One running minimum covers both the opening and the closing of the second popup. It starts
    // above any expected alpha, so ending at exactly 0.4 proves that the backdrop never dipped in
    // either phase.
    float lowest = 1.0f;
    for (int frame = 0; frame < BackdropFrames; ++frame) {
        app.StepFrames(1);
        lowest = std::min(lowest, BackdropAlpha());
    }
    ASSERT_EQ(manager->Stack().size(), 2u);
    EXPECT_EQ(manager->Stack()[0], Get<ConfirmPopup>());
    EXPECT_EQ(manager->Stack()[1], Get<NoticePopup>());
    EXPECT_TRUE(Get<ConfirmPopup>()->GetNode()->ActiveSelf()) << "the lower popup stays open";
    EXPECT_FLOAT_EQ(lowest, 0.4f);
    // Later siblings are drawn over earlier ones, so sibling order decides what the backdrop dims:
    // anything with a lower index is under it.
    const auto index = [](const Component* component) { return component->GetNode()->SiblingIndex(); };
    EXPECT_LT(index(Get<ConfirmPopup>()), index(Backdrop())) << "the lower popup is dimmed too";
    EXPECT_EQ(index(Backdrop()) + 1, index(Get<NoticePopup>())) << "right below the top one";

    // The backdrop (and the back action, through CloseLast) close only the top popup.
    Tap(BackdropPoint());
    for (int frame = 0; frame < BackdropFrames; ++frame) {
        app.StepFrames(1);
        lowest = std::min(lowest, BackdropAlpha());
    }
    EXPECT_EQ(PopupManager::TopPopup(), Get<ConfirmPopup>());
    EXPECT_FALSE(Get<NoticePopup>()->GetNode()->ActiveSelf());
    EXPECT_FLOAT_EQ(lowest, 0.4f) << "no fade while a popup stays open";
    EXPECT_EQ(index(Backdrop()) + 1, index(Get<ConfirmPopup>())) << "back below the one left open";

    Task<> last = PopupManager::CloseLast();
    app.StepFrames(AnimationFrames);
    EXPECT_TRUE(last.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(PopupManagerTest, CloseLastReplacesTheTopPopupOnlyAfterItHasClosed) {
    // Declared before the subscriptions whose handlers refer to it, so it is destroyed after them.
    // The scoped subscriptions also keep the handlers from outliving the test on the static View
    // events.
    std::vector<std::string> steps;
    auto name = [](View* view) { return std::string(view->GetNode()->Name()); };
    ScopedSubscription<View*> openStart(View::OpenStart(), [&](View* view) { steps.push_back("open " + name(view)); });
    ScopedSubscription<View*> closeComplete(View::CloseComplete(),
                                            [&](View* view) { steps.push_back("closed " + name(view)); });
    PopupManager::Open<ConfirmPopup>(true);
    app.StepFrames(BackdropFrames);

    // Passing true closes the open popup first. Until that ends neither popup is on the stack, yet
    // input must stay blocked.
    PopupManager::Open<NoticePopup>(true);
    EXPECT_EQ(manager->Stack().size(), 0u) << "the first one has left the stack";
    EXPECT_TRUE(PopupManager::IsBlocked());
    // The backdrop fades out while the stack is empty, then back in once the second is pushed.
    std::vector<float> alphas;
    for (int frame = 0; frame < AnimationFrames + BackdropFrames; ++frame) {
        app.StepFrames(1);
        alphas.push_back(BackdropAlpha());
    }
    const auto lowest = std::min_element(alphas.begin(), alphas.end());
    EXPECT_LT(*lowest, 0.2f);
    // Index i holds the alpha after i + 1 frames. With 19 animation frames the two bounds allow
    // indices 16 to 20, a small window around the moment the first popup finishes closing.
    EXPECT_GT(lowest - alphas.begin(), AnimationFrames - 4) << "it turns when the first popup has closed";
    EXPECT_LT(lowest - alphas.begin(), AnimationFrames + 2);
    // Falling up to the minimum and rising after it means a single turn, with no jump or flicker.
    // Equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(alphas.begin(), lowest, std::greater<float>()));
    EXPECT_TRUE(std::is_sorted(lowest, alphas.end()));
    EXPECT_FLOAT_EQ(alphas.back(), 0.4f);
    EXPECT_TRUE(Backdrop()->GetImage()->Enabled()) << "the cut-short fade-out never disabled it";
    EXPECT_EQ(steps, (std::vector<std::string>{"open ConfirmPopup", "closed ConfirmPopup", "open NoticePopup"}));
    ASSERT_EQ(manager->Stack().size(), 1u);
    EXPECT_EQ(PopupManager::TopPopup(), Get<NoticePopup>());
}

TEST_F(PopupManagerTest, APopupOpenedDuringTheBackdropFadeOutFadesItBackIn) {
    PopupManager::Open<ConfirmPopup>(true);
    app.StepFrames(BackdropFrames);
    PopupManager::Close(Get<ConfirmPopup>());
    app.StepFrames(AnimationFrames);
    const float fading = BackdropAlpha();
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 0.4f);

    PopupManager::Open<NoticePopup>(true);
    // Long enough for the interrupted fade-out to have reached its end as well. Had it kept
    // running, it would have finished by disabling the image.
    app.StepFrames(BackdropFrames);
    EXPECT_FLOAT_EQ(BackdropAlpha(), 0.4f);
    EXPECT_TRUE(Backdrop()->GetImage()->Enabled());
}

TEST_F(PopupManagerTest, OpeningAPopupTheManagerDoesNotHoldOpensNothing) {
    // A failed Open must leave nothing behind: a shield or backdrop left on would block the scene
    // with no popup to close.
    EXPECT_EQ(PopupManager::Open<MissingPopup>(true), nullptr);
    EXPECT_FALSE(PopupManager::IsBlocked());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_FALSE(Backdrop()->GetImage()->Enabled());
}

TEST_F(PopupManagerTest, APopupWithDataHasItBeforeItStartsOpeningAndKeepsIt) {
    IViewFlow* flow = PopupManager::Open<NamePopup>(std::string("Autumn Park"), false);
    NamePopup* popup = Get<NamePopup>();
    ASSERT_EQ(flow, popup);
    // NamePopup copies its data in OnOpenStart, so this copy would be empty if the data were set
    // after the opening began. No frame is stepped, so the hook runs inside Open.
    EXPECT_EQ(popup->DataAtOpenStart(), "Autumn Park");
    app.StepFrames(AnimationFrames);
    PopupManager::Close(popup);
    app.StepFrames(AnimationFrames);
    EXPECT_EQ(popup->Data(), "Autumn Park") << "parked, it keeps the last item";
}

TEST_F(PopupManagerTest, SetChildPutsANodeBeneathTheBackdropAndThePopups) {
    PopupManager::Open<ConfirmPopup>(true);
    app.StepFrames(AnimationFrames);
    Node* cover = app.SceneRoot()->CreateChild("Cover");
    // The node starts under the scene root and is moved to the manager's first child slot,
    // although a backdrop and a popup are already there.
    PopupManager::SetChild(cover);
    EXPECT_EQ(cover->Parent(), PopupManager::Transform());
    EXPECT_EQ(cover->SiblingIndex(), 0);
    EXPECT_LT(cover->SiblingIndex(), Backdrop()->GetNode()->SiblingIndex());
    EXPECT_LT(Backdrop()->GetNode()->SiblingIndex(), Get<ConfirmPopup>()->GetNode()->SiblingIndex());
}

TEST_F(PopupManagerTest, TheBackdropDimsTheSceneAndThePanelStaysWhite) {
    PopupManager::Open<ConfirmPopup>(true);
    app.StepFrames(BackdropFrames);
    // 60 % of the paper background under 40 % of the backdrop colour.
    const SDL_Color dimmed = app.PixelAt(20, 20);
    // Ordinary alpha blending scaled to bytes: a paper channel of 1.0 under a backdrop channel of
    // 0.0 gives 0.6 * 255 = 153. The tolerance of 3 absorbs rounding.
    const auto expected = [](float paper, float backdrop) { return 0.6f * paper * 255.0f + 0.4f * backdrop * 255.0f; };
    EXPECT_NEAR(dimmed.r, expected(Theme::Background.r, Theme::Backdrop.r), 3.0);
    EXPECT_NEAR(dimmed.g, expected(Theme::Background.g, Theme::Backdrop.g), 3.0);
    EXPECT_NEAR(dimmed.b, expected(Theme::Background.b, Theme::Backdrop.b), 3.0);
    const Node* panel = app.Find("PopupManager/ConfirmPopup/Frame/Panel");
    const Rect rect = panel->LocalRect();
    // A point 60 units inside two of the panel's edges, converted because PixelAt is given screen
    // pixels, not canvas units.
    const Vec2 corner = Canvas::LocalToScreen(*panel, {rect.x + 60.0f, rect.y + rect.height - 60.0f});
    const SDL_Color white = app.PixelAt(static_cast<int>(corner.x), static_cast<int>(corner.y));
    EXPECT_GE(white.r, 250);
    EXPECT_GE(white.g, 250);
    EXPECT_GE(white.b, 250);
    app.CaptureFrame(TestApplication::OutputPath("ui/confirm_popup.png"));
}

// A presentation that slides instead of growing, standing in for the level popup's.
class SlideAnimation final : public PopupAnimation {
public:
    int opens = 0;
    int closes = 0;
    // Ends after one frame and leaves the scale alone, so any change of scale would have to come
    // from the standard animation.
    Task<> PlayOpen() override {
        ++opens;
        co_await NextFrame();
    }
    Task<> PlayClose() override {
        ++closes;
        co_await NextFrame();
    }
};

TEST_F(PopupManagerTest, APopupAnimationOnThePopupPlaysInsteadOfTheStandardOne) {
    Node* node = Get<NoticePopup>()->GetNode();
    // Added after the popup was built and parked, so the manager has to find the animation later
    // than at creation.
    auto* animation = node->AddComponent<SlideAnimation>();
    PopupManager::Open<NoticePopup>(true);
    // One frame for the awaited NextFrame and one to spare; the standard animation would still be
    // running and blocking input.
    app.StepFrames(2);
    EXPECT_EQ(animation->opens, 1);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.0f) << "no grow from zero";
    EXPECT_FALSE(PopupManager::IsBlocked());
    PopupManager::Close(Get<NoticePopup>());
    app.StepFrames(2);
    EXPECT_EQ(animation->closes, 1);
    EXPECT_FALSE(node->ActiveSelf());
}

}  // namespace
}  // namespace orvia::test
