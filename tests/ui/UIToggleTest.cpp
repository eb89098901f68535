/*
 * Drives a toggle on a small canvas scene, by simulated taps or by SetIsOn, and checks the state,
 * the sprite shown and the events raised. The fixture builds a camera, a canvas and a node that
 * carries the toggle with a child image, and records three things side by side: changes of this
 * toggle, the static toggle click and the static button click. Comparing these records tells a
 * tap, reported as both a change and a click, from a set in code, which reports at most a change.
 */
#include "ui/UIToggle.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/UIButton.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

class UIToggleTest : public ::testing::Test {
protected:
    UIToggleTest() : touches([this] { app.StepFrames(1); }) {
        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        Node* canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        node = canvas->CreateChild("Sound");
        node->SetSizeDelta({160.0f, 90.0f});
        Node* pictureNode = node->CreateChild("Picture");
        pictureNode->StretchToParent();
        picture = pictureNode->AddComponent<Image>();
        toggle = node->AddComponent<UIToggle>();
        toggle->SetOnSprite(onSprite);
        toggle->SetOffSprite(offSprite);
        toggle->SetTargetImage(picture);
        toggle->Changed.Subscribe([this](bool isOn) { changed.push_back(isOn); });
        staticClick = UIToggle::StaticClick().Subscribe([this](bool isOn) { staticClicks.push_back(isOn); });
        buttonClick = UIButton::StaticClick().Subscribe([this] { ++buttonClicks; });
        app.StepFrames(1);
    }
    // Both handlers capture this while their events are static, so a handler left subscribed would
    // write into a destroyed fixture when a later test clicks.
    ~UIToggleTest() override {
        UIToggle::StaticClick().Unsubscribe(staticClick);
        UIButton::StaticClick().Unsubscribe(buttonClick);
    }

    // The centre is taken from the node's own rectangle and converted to screen coordinates, so
    // the tap still lands if the size or place of the node changes.
    void Tap() { touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center())); }

    // Being the first member, the application is built before the simulator and destroyed after
    // it; the simulator's callback steps this application.
    TestApplication app{540, 960};
    TouchSimulator touches;
    std::shared_ptr<const Sprite> onSprite = ShapeTextures::Circle(64);
    std::shared_ptr<const Sprite> offSprite = ShapeTextures::RoundedRect(12);
    Node* node = nullptr;
    Image* picture = nullptr;
    UIToggle* toggle = nullptr;
    std::vector<bool> changed;
    std::vector<bool> staticClicks;
    int buttonClicks = 0;
    SubscriptionId staticClick = 0;
    SubscriptionId buttonClick = 0;
};

TEST_F(UIToggleTest, EachTapFlipsTheStateAndThePicture) {
    EXPECT_FALSE(toggle->IsOn()) << "a toggle starts off";
    Tap();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(picture->GetSprite(), onSprite);
    Tap();
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(picture->GetSprite(), offSprite);

    EXPECT_EQ(changed, (std::vector<bool>{true, false}));
    EXPECT_EQ(staticClicks, (std::vector<bool>{true, false})) << "the static click carries the new state";
    EXPECT_EQ(buttonClicks, 0) << "a toggle is not a UIButton";
}

TEST_F(UIToggleTest, SettingTheStateAlwaysShowsItButOnlyAChangeIsReported) {
    struct Step {
        bool value;
        bool expectChanged;
    };
    // The steps build on each other and on the initial off state: false changes nothing, true is a
    // change, true again is not, and the last false is a change back. Reordering them makes the
    // expectations wrong.
    const Step steps[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "set " << step.value);
        picture->SetSprite(nullptr);  // whatever shows, setting puts the state's picture back
        changed.clear();
        toggle->SetIsOn(step.value);
        EXPECT_EQ(toggle->IsOn(), step.value);
        EXPECT_EQ(picture->GetSprite(), step.value ? onSprite : offSprite);
        EXPECT_EQ(changed, step.expectChanged ? std::vector<bool>{step.value} : std::vector<bool>{});
    }
    EXPECT_TRUE(staticClicks.empty()) << "setting from code is not a click";
}

TEST_F(UIToggleTest, AToggleWithoutAPictureStillSwitches) {
    // Without an image there is no sprite to swap, but the state must still flip and Changed must
    // still be raised.
    toggle->SetTargetImage(nullptr);
    Tap();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(changed, std::vector<bool>{true});
}

}  // namespace
}  // namespace orvia
