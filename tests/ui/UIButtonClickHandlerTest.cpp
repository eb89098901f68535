/*
 * Checks that a static handler answers clicks on buttons and toggles with a sound and a vibration
 * impulse. A tap goes from the touch simulator to the control and on to the handler, which calls
 * the fixture's counting sound and asks Vibration for an impulse that the fake haptics record.
 * Counting the two apart shows that sounds follow clicks while impulses are held to one per frame.
 * The handler, the haptics and the log switch are static, so teardown resets them.
 */
#include "ui/UIButtonClickHandler.h"

#include "content/Verbose.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "services/SoundManager.h"
#include "services/SoundStorage.h"
#include "support/FakeHaptics.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/UIButton.h"
#include "ui/UIToggle.h"
#include "ui/Vibration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using test::FakeHaptics;
using test::TestApplication;

// A screen with one button and one toggle, the click feedback started with a counting click
// sound and fake haptics.
class UIButtonClickHandlerTest : public ::testing::Test {
protected:
    UIButtonClickHandlerTest() : touches([this] { app.StepFrames(1); }) {
        Vibration::Reset();
        // The record is shared: the fake appends to it and the tests read it, so it can be
        // inspected without asking Vibration.
        Vibration::SetHaptics(FakeHaptics::Install(haptics));
        UIButtonClickHandler::Init();
        UIButtonClickHandler::SetClickSound([this] { ++sounds; });

        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        Node* canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        button = Add<UIButton>(canvas, "Play", {0.0f, 200.0f});
        toggle = Add<UIToggle>(canvas, "Sound", {0.0f, -200.0f});
        app.StepFrames(1);
    }
    ~UIButtonClickHandlerTest() override {
        // Shutdown also drops the click sound, a lambda that captures this fixture and must not
        // stay behind in static state.
        UIButtonClickHandler::Shutdown();
        Vibration::Reset();
        // Switched off here and not in the test that turns it on, so an early exit from that test
        // can't leave logging on for the next one.
        Verbose::Vibration().SetVerbose(false);
    }

    // Builds a 160 by 90 control. The Image goes on the same node to give touches something to
    // hit.
    template <typename T>
    T* Add(Node* parent, const char* name, Vec2 position) {
        Node* node = parent->CreateChild(name);
        node->SetSizeDelta({160.0f, 90.0f});
        node->SetAnchoredPosition(position);
        node->AddComponent<Image>();
        return node->AddComponent<T>();
    }

    // Takes the common Component base, so one helper serves both button and toggle through their
    // nodes.
    void Tap(Component* control) {
        const Node* node = control->GetNode();
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    std::size_t Pulses() const { return haptics->size(); }

    TestApplication app{540, 960};
    TouchSimulator touches;
    std::shared_ptr<FakeHaptics::Record> haptics = std::make_shared<FakeHaptics::Record>();
    int sounds = 0;
    UIButton* button = nullptr;
    UIToggle* toggle = nullptr;
};

TEST_F(UIButtonClickHandlerTest, EveryButtonAndToggleTapClicksAndPulses) {
    Tap(button);
    EXPECT_EQ(sounds, 1);
    ASSERT_EQ(Pulses(), 1u);
    EXPECT_EQ((*haptics)[0], (FakeHaptics::Call{HapticType::MediumImpact, HapticFallback::None}));

    // A toggle gives the same feedback whichever way it goes.
    Tap(toggle);
    Tap(toggle);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(Pulses(), 3u);

    // Taps beside the controls give nothing.
    touches.Tap({20.0f, 480.0f});
    // That tap was at half the 960 px height, midway between the controls at plus and minus 200.
    // The counts stay at one for the button and two for the toggle.
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(Pulses(), 3u);
}

TEST_F(UIButtonClickHandlerTest, TwoHandlersOnOneButtonStillGiveOneFeedback) {
    int first = 0;
    int second = 0;
    button->Click.Subscribe([&] { ++first; });
    button->Click.Subscribe([&] { ++second; });
    // Feedback belongs to the click, not to its handlers: two subscribers still have to give one
    // sound and one impulse.
    Tap(button);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(UIButtonClickHandlerTest, ClicksInOneFrameSoundEachButPulseOnce) {
    // Two clicks handled in the same frame (a button and a toggle both reached by code): two
    // sounds, one impulse.
    button->OnClick();
    // The qualified name picks the event in the Button base, which raises the click without a
    // touch and without a frame passing in between.
    toggle->Button::OnClick.Invoke();
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(Pulses(), 1u);

    // Clicks in different frames: an impulse each.
    app.StepFrames(1);
    button->OnClick();
    app.StepFrames(1);
    button->OnClick();
    // Two more clicks make 2 + 2 = 4 sounds; each had its own frame, so the impulses go from 1 to
    // 3.
    EXPECT_EQ(sounds, 4);
    EXPECT_EQ(Pulses(), 3u);
}

TEST_F(UIButtonClickHandlerTest, ATogglesQuickDoubleTapGivesTwoChangesTwoClicksAndTwoPulses) {
    std::vector<bool> changed;
    toggle->Changed.Subscribe([&](bool isOn) { changed.push_back(isOn); });
    Tap(toggle);
    // A tap steps frames through the simulator's callback, so the two never share a frame and the
    // limit of one impulse per frame merges nothing.
    Tap(toggle);  // the very next frames
    EXPECT_EQ(changed, (std::vector<bool>{true, false}));
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(Pulses(), 2u);
}

TEST_F(UIButtonClickHandlerTest, WithVibrationOffOnlyTheSoundPlays) {
    Vibration::SetIsEnabled(false);
    Tap(button);
    Tap(toggle);
    EXPECT_EQ(sounds, 2);
    EXPECT_EQ(Pulses(), 0u);

    Vibration::SetIsEnabled(true);
    Tap(button);
    // The count starts from zero here: impulses skipped while vibration was off are not made up
    // later.
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(UIButtonClickHandlerTest, TheVibrationLoggerNamesTheImpulseAndTheControl) {
    LogCapture log;
    Tap(button);
    EXPECT_FALSE(log.Contains("[Vibration]")) << "quiet while the switch is off";

    Verbose::Vibration().SetVerbose(true);
    Tap(button);
    Tap(toggle);
    // The line ends with the kind of control, Button or Toggle, and not with the node names Play
    // and Sound.
    EXPECT_TRUE(log.Contains("[Vibration] MediumImpact Button"));
    EXPECT_TRUE(log.Contains("[Vibration] MediumImpact Toggle"));
}

TEST_F(UIButtonClickHandlerTest, InitTwiceGivesFeedbackOnceAndShutdownStopsIt) {
    // The fixture already called Init. A second subscription would make the tap below count two
    // sounds.
    UIButtonClickHandler::Init();
    EXPECT_TRUE(UIButtonClickHandler::IsInitialized());
    Tap(button);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(Pulses(), 1u);

    // One Shutdown undoes both Init calls, so they are not counted against each other.
    UIButtonClickHandler::Shutdown();
    EXPECT_FALSE(UIButtonClickHandler::IsInitialized());
    Tap(button);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(UIButtonClickHandlerTest, WithoutAClickSoundTheImpulseStillPlays) {
    // A null sound is a valid setting: the tap must neither call it nor lose its impulse.
    UIButtonClickHandler::SetClickSound(nullptr);
    Tap(button);
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(UIButtonClickHandlerTest, TheGamesClickSoundIsTheStoragesButtonClick) {
    UIButtonClickHandler::Shutdown();  // back to the default sound
    UIButtonClickHandler::Init();
    // Unloaded first, so Instance() can't hand back a storage that an earlier test filled.
    SoundStorage::Unload();
    if (!SoundStorage::Instance().ButtonClick()) {
        // The skip below leaves the test at once and never reaches the cleanup at the end, so the
        // storage is released here too.
        SoundStorage::Unload();
        GTEST_SKIP() << "the build rendered no click clip";
    }
    const std::size_t before = SoundManager::ActiveSourceCount();
    Tap(button);
    EXPECT_EQ(SoundManager::ActiveSourceCount(), before + 1) << "one effect source took the click";
    // Zero shows that Shutdown dropped the fixture's counting sound and that the later Init did
    // not bring it back.
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(Pulses(), 1u);
    // The manager goes before the storage, so the source playing the clip ends before the clip is
    // unloaded.
    SoundManager::Shutdown();
    SoundStorage::Unload();
}

}  // namespace
}  // namespace orvia
