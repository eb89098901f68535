/*
 * Drives the hint controls of the level screen with simulated taps and counted frames: the veil
 * with its window over an item, the button with the hint count, and the promotional button that
 * comes and goes on a timer. A common fixture supplies the canvas, a fake rewarded video whose
 * readiness a test can switch, and the application's focus state. The veil announces itself
 * through static events, and the promotional button's cycle reacts to the same events, so those
 * tests raise them directly without building a panel. All this static state has to be put back
 * between tests. Timings are worked out at 60 frames per second.
 */
#include "level/HintButton.h"
#include "level/HintItemButton.h"
#include "level/HintPanel.h"
#include "level/PremiumHintButton.h"

#include "ads/Advertisement.h"
#include "app/ApplicationActivity.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Theme.h"
#include "ads/FakeVideoDispatcher.h"

#include "engine/core/Screen.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

constexpr int FramesPerSecond = 60;

using FakeRewarded = testing::FakeVideoDispatcher;

// A canvas on a small headless screen, a fake rewarded slot, and the activity flag in its start
// state.
class HintTest : public ::testing::Test {
protected:
    // The touch simulator moves the application on through this callback, so the application is
    // declared before it. The reset comes before the fake slot is installed, since it would
    // otherwise clear it.
    HintTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Advertisement::Reset();
        Advertisement::SetRewarded(rewarded);
        ApplicationActivity::Reset();
        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetReferenceResolution(Theme::ReferenceResolution);
        app.StepFrames(1);
    }

    // Both hold static state, so without the resets the next test would start with this one's
    // video slot and focus.
    ~HintTest() override {
        Advertisement::Reset();
        ApplicationActivity::Reset();
    }

    // Takes the centre of the rectangle, not the pivot, so it also fits nodes whose pivot is off
    // centre. The node must not be null.
    static Vec2 ScreenCenter(const Node* node) { return Canvas::LocalToScreen(*node, node->LocalRect().Center()); }

    // Rounds to the nearest frame, so a product such as 0.3 * 60 that lands just under 18 does not
    // lose a frame. Each call rounds by itself.
    void Seconds(float seconds) { app.StepFrames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }

    TestApplication app{270, 480};
    TouchSimulator touches;
    std::shared_ptr<FakeRewarded> rewarded = std::make_shared<FakeRewarded>();
    Node* canvas = nullptr;
};

// --- The veil ---------------------------------------------------------------------------------

class HintPanelTest : public HintTest {
protected:
    HintPanelTest() {
        // A field scaled like a zoomed picture: the window must still fit the item as seen.
        field = canvas->CreateChild("Field");
        // At a scale of 2 the 100 x 60 item covers 200 x 120 canvas units. The panel is built
        // inside the same field, so it is scaled along with the item.
        field->SetSizeDelta({500.0f, 800.0f});
        field->SetLocalScale(2.0f);
        item = field->CreateChild("Item");
        item->SetSizeDelta({100.0f, 60.0f});
        item->SetAnchoredPosition({-120.0f, 90.0f});
        panel = HintPanel::Build(*field->CreateChild("HintPanel"));
        // The journal keeps the order in which the three events arrive, which is part of what the
        // tests check.
        on = HintPanel::PanelOn().Subscribe([this] { journal.push_back("on"); });
        off = HintPanel::PanelOff().Subscribe([this] { journal.push_back("off"); });
        panel->FoundHintClick.Subscribe([this](const std::string& id) { journal.push_back("found " + id); });
        app.StepFrames(1);
    }

    // The two static events outlive the fixture, and their handlers capture it. Left subscribed,
    // they would write into a destroyed journal during a later test.
    ~HintPanelTest() override {
        HintPanel::PanelOn().Unsubscribe(on);
        HintPanel::PanelOff().Unsubscribe(off);
    }

    Node* field = nullptr;
    Node* item = nullptr;
    HintPanel* panel = nullptr;
    SubscriptionId on = 0;
    SubscriptionId off = 0;
    std::vector<std::string> journal;
};

TEST_F(HintPanelTest, StartsDownWithATransparentVeil) {
    EXPECT_FALSE(panel->GetNode()->ActiveSelf());
    EXPECT_FALSE(panel->IsShowed());
    EXPECT_FLOAT_EQ(panel->ImageFill()->Alpha(), 0.0f);
    EXPECT_FALSE(panel->ImageFill()->IsRaycastTarget()) << "items stay tappable through the veil";
}

TEST_F(HintPanelTest, ShowOpensAWindowOneAndAHalfTimesTheItemOverItAndFadesTheVeilIn) {
    panel->Show(*item, "kettle");
    EXPECT_EQ(journal, std::vector<std::string>{"on"});
    EXPECT_TRUE(panel->IsShowed());
    EXPECT_EQ(panel->ShowedIndex(), "kettle");
    EXPECT_TRUE(panel->GetNode()->ActiveSelf());

    const Vec2 itemCenter = item->WorldRect().Center();
    // World positions are compared because the item and the window have different parents.
    EXPECT_NEAR(glm::distance(panel->Mask()->WorldPosition(), itemCenter), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(panel->RectTransformHintButton()->WorldPosition(), itemCenter), 0.0f, 1e-3f);
    // 1.5 x the item's larger side, in the panel's units: the field's zoom does not count twice.
    EXPECT_NEAR(panel->RectTransformHintButton()->Size().x, 150.0f, 1e-3f);
    EXPECT_NEAR(panel->RectTransformHintButton()->Size().y, 150.0f, 1e-3f);

    // Six frames are 0.1 s, half of the opening, so the veil and the window must both be between
    // their end values.
    app.StepFrames(6);
    const float halfway = panel->ImageFill()->Alpha();
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, HintPanel::VeilOpacity);
    EXPECT_GT(panel->Mask()->Size().x, HintPanel::ClosedWindowSize);
    EXPECT_LT(panel->Mask()->Size().x, 150.0f);
    app.StepFrames(6);
    EXPECT_FLOAT_EQ(panel->ImageFill()->Alpha(), HintPanel::VeilOpacity);
    EXPECT_NEAR(panel->Mask()->Size().x, 150.0f, 1.0f);
}

TEST_F(HintPanelTest, TheOpenWindowBreathesUntilTheHintIsTaken) {
    panel->Show(*item, "kettle");
    // One frame past the 12 of the opening, so the sizes measured below belong to the pulse and
    // not to the growth.
    app.StepFrames(13);
    EXPECT_TRUE(panel->IsPulsing());
    float smallest = 1e9f;
    float largest = 0.0f;
    // The 90 frames, 1.5 s, have to take in both the smallest and the largest size of the pulse.
    for (int frame = 0; frame < 90; ++frame) {
        app.StepFrames(1);
        smallest = std::min(smallest, panel->Mask()->Size().x);
        largest = std::max(largest, panel->Mask()->Size().x);
        EXPECT_NEAR(glm::distance(panel->Mask()->WorldPosition(), item->WorldRect().Center()), 0.0f, 1e-3f)
            << "centred on the item all the while";
    }
    EXPECT_NEAR(smallest, 150.0f, 2.0f);
    EXPECT_NEAR(largest, 150.0f * HintPanel::PulseScale, 2.0f);
    touches.Tap(ScreenCenter(panel->RectTransformHintButton()));
    EXPECT_FALSE(panel->IsPulsing()) << "taken";
}

TEST_F(HintPanelTest, AWindowOverASmallItemIsNeverSmallerThanAFingersTouchTarget) {
    item->SetSizeDelta({8.0f, 6.0f});
    panel->Show(*item, "pin");
    // 7 mm at 160 dpi in the panel's units (the field doubles them, the canvas halves them).
    const float finger = Theme::FingerSize * Screen::PixelsPerMillimetre() / Canvas::PixelsPerUnit(*panel->GetNode());
    EXPECT_NEAR(panel->RectTransformHintButton()->Size().x, finger, 1e-2f);
    // Makes sure the case really reaches the lower limit: the ordinary rule would give 1.5 * 8 =
    // 12 units, less than a finger needs.
    EXPECT_GT(finger, 1.5f * 8.0f);
}

TEST_F(HintPanelTest, TappingTheWindowHidesTheVeilThenReportsTheItemOnce) {
    panel->Show(*item, "kettle");
    app.StepFrames(13);
    // Drops the "on" from opening, so the journal holds just what the taps cause.
    journal.clear();

    // Taken while the window is open, so that the second tap lands on the same spot while it
    // closes.
    const Vec2 window = ScreenCenter(panel->RectTransformHintButton());
    touches.Tap(window);
    // The veil goes off before the item is reported, so a listener that finds the item already
    // sees the panel as hidden.
    EXPECT_EQ(journal, (std::vector<std::string>{"off", "found kettle"}));
    EXPECT_FALSE(panel->IsShowed());
    // The window closes over 0.2 s; a second tap meanwhile finds nothing again.
    touches.Tap(window);
    EXPECT_EQ(journal, (std::vector<std::string>{"off", "found kettle"}));

    app.StepFrames(13);
    EXPECT_FALSE(panel->GetNode()->ActiveSelf());
    EXPECT_FLOAT_EQ(panel->ImageFill()->Alpha(), 0.0f);
    EXPECT_EQ(panel->Mask()->Size(), Vec2(HintPanel::ClosedWindowSize));
}

TEST_F(HintPanelTest, ShowingAgainWhileItClosesOpensItForTheNewItem) {
    panel->Show(*item, "kettle");
    app.StepFrames(13);
    panel->Hide();
    // Five frames into a 12-frame close. The 20 frames after the second Show outlast the 7 that
    // were left, so a close still pending would have switched the panel off by then.
    app.StepFrames(5);
    panel->Show(*item, "lamp");
    app.StepFrames(20);
    EXPECT_TRUE(panel->GetNode()->ActiveSelf()) << "the earlier close does not deactivate it";
    EXPECT_FLOAT_EQ(panel->ImageFill()->Alpha(), HintPanel::VeilOpacity);
    EXPECT_EQ(journal, (std::vector<std::string>{"on", "off", "on"}));
    touches.Tap(ScreenCenter(panel->RectTransformHintButton()));
    EXPECT_EQ(journal.back(), "found lamp");
}

// --- The hint button ---------------------------------------------------------------------------

class HintButtonTest : public HintTest {
protected:
    HintButtonTest() { button = HintButton::Build(*canvas->CreateChild("HintButton")); }

    HintButton* button = nullptr;
};

TEST_F(HintButtonTest, TheFaceShowsTheCountOrTheVideoBadge) {
    struct Case {
        std::int32_t count;
        bool number;
        const char* text;
    };
    // One button goes through the cases in order, so it changes from number to badge, back to a
    // number of two digits, and to the badge again.
    for (const Case& c : {Case{3, true, "3"}, Case{1, true, "1"}, Case{0, false, ""}, Case{12, true, "12"},
                          Case{0, false, ""}}) {
        button->SetCount(c.count);
        EXPECT_EQ(button->StateImage()->GetSprite(), c.number ? button->NumberSprite() : button->AdSprite())
            << c.count;
        EXPECT_EQ(button->CountText()->Enabled(), c.number) << c.count;
        // The text is hidden at zero, so what it then contains does not matter.
        if (c.number) {
            EXPECT_EQ(button->CountText()->GetText(), c.text);
        }
    }
    // If both sprites were the same, or both null, the comparisons above would prove nothing about
    // the face.
    EXPECT_NE(button->NumberSprite(), button->AdSprite());
}

TEST_F(HintButtonTest, TheReminderBlinksAtOneHertzOnlyWithAVideoReady) {
    struct Case {
        bool ready;
        bool animated;
        bool startsOn;
        bool blinks;
        bool steady;  // the state when it does not blink
    };
    // With a video ready, the animation flag decides between blinking and keeping the last state.
    // Without one the indicator simply follows the flag, whatever it showed before, as the second
    // and last rows check from the opposite state.
    const std::vector<Case> cases{
        {true, true, false, true, false},
        {false, true, false, false, true},   // switched off, then flipped on, at every tick
        {true, false, true, false, true},    // keeps its last state
        {true, false, false, false, false},
        {false, false, true, false, false},
    };
    for (const Case& c : cases) {
        rewarded->ready = c.ready;
        button->SetAnimationState(c.animated);
        // Set by hand after the state, to tell an indicator that keeps its value from one that a
        // tick overwrites.
        button->Indicator()->SetEnabled(c.startsOn);
        app.StepFrames(FramesPerSecond / 2 + 1);  // at least one tick in the new state
        std::vector<int> changes;
        bool last = button->Indicator()->Enabled();
        const bool first = last;
        // Two seconds hold about four half-second ticks. At least three changes are asked for, as
        // the phase at the start is not known.
        for (int frame = 0; frame < 2 * FramesPerSecond; ++frame) {
            app.StepFrames(1);
            if (button->Indicator()->Enabled() != last) {
                last = !last;
                changes.push_back(frame);
            }
        }
        if (c.blinks) {
            ASSERT_GE(changes.size(), 3u) << "ready " << c.ready << ", animated " << c.animated;
            // Starts at the second change, since the time before the first depends on where in a
            // tick the watching began.
            for (std::size_t i = 1; i < changes.size(); ++i) {
                EXPECT_EQ(changes[i] - changes[i - 1], FramesPerSecond / 2) << "half a second on, half off";
            }
        } else {
            EXPECT_TRUE(changes.empty()) << "ready " << c.ready << ", animated " << c.animated;
            EXPECT_EQ(first, c.steady) << "ready " << c.ready << ", animated " << c.animated;
        }
    }
}

// --- The promotional button -------------------------------------------------------------------

class PremiumHintButtonTest : public HintTest {
protected:
    PremiumHintButtonTest() {
        Node* node = canvas->CreateChild("PremiumHint");
        // Inactive before it is built, so the cycle cannot begin until a test activates the button
        // and plays it.
        node->SetActive(false);
        button = PremiumHintButton::Build(*node);
        button->Click.Subscribe([this] { ++clicks; });
    }

    // Shown and activated the way the level screen does it.
    void Start(std::int32_t show, std::int32_t hide) {
        // The first value is how many seconds the ring runs, the second how long the button stays
        // hidden before it. Setup leaves the button stopped, so Play has to follow it.
        button->Setup(show, hide, 2);
        button->GetNode()->SetActive(true);
        button->Play();
        app.StepFrames(1);
    }

    float Scale() const { return button->GetNode()->LocalScale().x; }
    // Tapping can step frames through the simulator's callback, so it may use up a little of the
    // cycle's time.
    void TapButton() { touches.Tap(ScreenCenter(button->GetNode())); }

    PremiumHintButton* button = nullptr;
    int clicks = 0;
};

TEST_F(PremiumHintButtonTest, SetupFillsTheRingShowsTheRewardAndHidesTheButton) {
    button->Setup(5, 20, 2);
    EXPECT_FLOAT_EQ(button->Progress()->FillAmount(), 1.0f);
    EXPECT_EQ(button->CountText()->GetText(), "+2");
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(button->IsPlaying());
    EXPECT_FALSE(button->IsStarted());
}

TEST_F(PremiumHintButtonTest, ShowsUpAfterTheIntervalOnlyWithAVideoThenCountsDownAndHidesAgain) {
    rewarded->ready = true;
    Start(5, 20);
    // The wait is 20 s and growing takes 0.2 s, so the button is still hidden at 19.5 s and at
    // full size at 20.3 s.
    Seconds(19.5f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    Seconds(0.8f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(button->IsClickable());
    Seconds(2.5f);
    // The ring started at about 20.2 s and it is now about 22.8 s: 2.6 of 5 s are gone, which
    // leaves 0.48, within the tolerance.
    EXPECT_NEAR(button->Progress()->FillAmount(), 0.5f, 0.03f);
    TapButton();
    EXPECT_EQ(clicks, 1);
    // About 25.5 s: the ring ran out at 25.2 s, and shrinking is all but over.
    Seconds(2.7f);
    EXPECT_FALSE(button->IsClickable());
    EXPECT_LT(Scale(), 0.1f);

    // Hidden for another interval; with no video at its end it stays hidden and waits again.
    rewarded->ready = false;
    // Long enough to pass the end of the second wait, a little after 45 s, while no video is
    // ready. The button has to begin a third wait by itself.
    Seconds(21.0f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(button->IsClickable());
    rewarded->ready = true;
    // Making a video ready in the middle of a wait does not show the button early. It appears when
    // the third wait ends, a little after 65 s, and the ring has then run for about a second.
    Seconds(20.0f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_GT(button->Progress()->FillAmount(), 0.8f) << "the ring starts full again";
}

TEST_F(PremiumHintButtonTest, TapsCountOnlyWhileTheRingRuns) {
    rewarded->ready = true;
    Start(1, 1);
    TapButton();  // still growing from nothing: hidden taps go nowhere anyway
    // Between 1.0 s, when the wait ends, and 1.2 s, when the button has grown: visible but not yet
    // clickable.
    Seconds(1.1f);
    EXPECT_FALSE(button->IsClickable());
    Seconds(0.2f);
    EXPECT_TRUE(button->IsClickable());
    TapButton();
    EXPECT_EQ(clicks, 1);
    // About 2.3 s: the ring ended near 2.2 s, so this tap meets a button that is still on screen
    // but no longer counts taps.
    Seconds(1.0f);
    EXPECT_FALSE(button->IsClickable());
    EXPECT_GT(Scale(), 0.0f) << "shrinking, still on screen";
    TapButton();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PremiumHintButtonTest, TheVeilStopsTheCycleAndItsClosingStartsItOver) {
    rewarded->ready = true;
    Start(5, 2);
    Seconds(2.5f);
    EXPECT_TRUE(button->IsClickable());

    // Raising the static event is enough, as the button listens to it and not to a particular
    // panel.
    HintPanel::PanelOn().Invoke();
    EXPECT_FALSE(button->IsPlaying());
    EXPECT_FALSE(button->IsClickable());
    // Leaves time for the button to shrink away, as the veil does not make it vanish in one frame.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    // Five times the 2 s wait, so a cycle that was still running would have brought the button
    // back.
    Seconds(10.0f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f) << "paused while the veil is up";

    HintPanel::PanelOff().Invoke();
    EXPECT_TRUE(button->IsPlaying());
    // At 1.8 s of a new 2 s wait the button must still be hidden. A cycle resumed from the ring it
    // was in would already show it.
    Seconds(1.8f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f) << "the wait starts from its beginning";
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    // 2 s of wait and 0.2 s of growing: 0.1 s into the 5 s countdown.
    EXPECT_NEAR(button->Progress()->FillAmount(), 1.0f - 0.1f / 5.0f, 0.01f);

    // Closing the veil while the cycle plays leaves it alone.
    HintPanel::PanelOff().Invoke();
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(button->IsClickable());
}

TEST_F(PremiumHintButtonTest, FocusPausesTheCycleAndResumesItWhereItWas) {
    rewarded->ready = true;
    // Focus is given first, so that the later loss and return are real changes of state.
    ApplicationActivity::OnApplicationFocusChanged(true);
    Start(5, 2);
    Seconds(1.0f);
    ApplicationActivity::OnApplicationFocusChanged(false);
    EXPECT_FALSE(button->IsPlaying());
    // Time out of focus does not count: 1.0 s of the wait has passed before it and 1.0 s is left
    // after it.
    Seconds(5.0f);
    ApplicationActivity::OnApplicationFocusChanged(true);
    EXPECT_TRUE(button->IsPlaying());
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f) << "a second of the wait was left";
    // Now 1.9 s of the wait are used up. Another 0.4 s makes 2.3 s, past the 2 s wait and the 0.2
    // s of growing.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(PremiumHintButtonTest, RestartHidesTheButtonAndRunsTheWholeWaitAgain) {
    rewarded->ready = true;
    Start(5, 2);
    Seconds(3.0f);
    EXPECT_TRUE(button->IsClickable());
    button->Restart();
    EXPECT_FALSE(button->IsClickable());
    EXPECT_TRUE(button->IsPlaying());
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    // The wait counts from the restart itself, not from the end of the shrinking: 0.3 + 1.5 = 1.8
    // s is still inside it, and 2.3 s is past the growing too.
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);

    // Stopped for good (the level was completed): nothing comes back.
    button->Stop();
    // Several whole cycles of a little over 7 s each, with a video ready throughout, so what keeps
    // the button away is the stop alone.
    Seconds(30.0f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(button->IsClickable());
}

}  // namespace
}  // namespace orvia
