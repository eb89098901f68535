/*
 * Plays simulated touches on buttons in a small event scene and checks what comes of them: clicks,
 * selection state, tint, scale and the hand-over of a drag to a scroll view. A test builds buttons
 * with click counters, turns world positions into screen ones for the touch simulator, and reads
 * the result from the components. Tap and Drag can be checked straight away, while Down and Up are
 * followed by a Step before the state is read.
 */
#include "engine/widgets/Button.h"

#include "engine/render/CanvasGroup.h"
#include "engine/input/EventSystem.h"
#include "engine/core/Node.h"
#include "engine/widgets/ScrollView.h"
#include "support/EventTestScene.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

class ButtonTest : public ::testing::Test {
protected:
    EventTestScene scene;
    // Refers into the scene, so the scene must stay declared above it: members are initialised in
    // declaration order.
    TouchSimulator& touches = scene.Touches();

    // The subscription keeps the pointer, so the counter has to live as long as the button can be
    // clicked. A null parent puts the button under the scene root, where a test below looks it up
    // by name.
    Button* MakeButton(Node* parent, Vec2 center, int* clicks) {
        Node* node = scene.AddBox(parent, "Button", center, {200, 100});
        auto* button = node->AddComponent<Button>();
        button->OnClick.Subscribe([clicks] { ++*clicks; });
        return button;
    }
    static Vec2 Screen(Vec2 world) { return EventTestScene::ToScreen(world); }
    static void ExpectColor(Color actual, Color expected) {
        EXPECT_NEAR(actual.r, expected.r, 1e-4f);
        EXPECT_NEAR(actual.g, expected.g, 1e-4f);
        EXPECT_NEAR(actual.b, expected.b, 1e-4f);
        EXPECT_NEAR(actual.a, expected.a, 1e-4f);
    }
};

TEST_F(ButtonTest, ATapRaisesOnClickForEverySubscriberOnce) {
    int clicks = 0;
    Button* button = MakeButton(nullptr, {0, 0}, &clicks);
    int second = 0;
    button->OnClick.Subscribe([&second] { ++second; });
    touches.Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);
    touches.Tap(Screen({0, 200}));  // beside it
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AButtonThatCannotBeUsedSwallowsTheTap) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain pointer. Passing both objects lets a case
        // act on the button itself or on the panel around it.
        void (*disable)(Button* button, Node* panel);
    };
    const Case cases[] = {
        {"not interactable", [](Button* button, Node*) { button->SetInteractable(false); }},
        {"in a group that is not interactable",
         [](Button*, Node* panel) { panel->AddComponent<CanvasGroup>()->SetInteractable(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int behind = 0;
        int clicks = 0;
        // Created before the panel, so that the panel's button lies on top of it at the same
        // place.
        MakeButton(nullptr, {0, 0}, &behind);
        Node* panel = scene.Root()->CreateChild("Panel");
        Button* button = MakeButton(panel, {0, 0}, &clicks);
        c.disable(button, panel);
        scene.Step(10);  // the tint fades in
        EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);
        // The tint multiplies the graphic's own colour, so a direct match with disabledColor also
        // needs the box to start out white.
        ExpectColor(button->TargetGraphic()->GetColor(), button->Colors().disabledColor);
        touches.Tap(Screen({0, 0}));
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(behind, 0) << "the tap must not fall through to the button below";
        // Both nodes are called "Button". With the panel gone first, the lookup by name is left
        // with the one behind, and the next case starts from an empty place.
        Node::DestroyImmediate(panel);
        Node::DestroyImmediate(scene.Root()->Find("Button"));
    }
}

TEST_F(ButtonTest, TheTintFollowsPressAndPointerAndFadesOverTime) {
    int clicks = 0;
    Button* button = MakeButton(nullptr, {0, 0}, &clicks);
    Graphic* graphic = button->TargetGraphic();
    ASSERT_EQ(graphic, button->GetNode()->GetComponent<Graphic>()) << "the own graphic is the default target";
    const Color base = Color::Rgb(255, 0, 0);
    graphic->SetColor(base);  // set from outside: the tint works on it
    ColorBlock colors;
    // Multiplied with the red base (1, 0, 0) this half grey gives the (0.5, 0, 0) expected while
    // pressed.
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
    colors.fadeDuration = 0.0f;
    button->SetColors(colors);
    // With so large a threshold the slide off the button stays a press instead of turning into a
    // drag.
    EventSystem::SetDragThresholdAt160Dpi(1000.0f);

    touches.Down(0, Screen({0, 0}));
    touches.Step();
    EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
    ExpectColor(graphic->GetColor(), {0.5f, 0, 0, 1});
    touches.Move(0, Screen({0, 300}));  // slides off: no longer pressed-looking
    touches.Step();
    EXPECT_EQ(button->CurrentState(), SelectionState::Normal);
    ExpectColor(graphic->GetColor(), base);
    touches.Move(0, Screen({0, 0}));
    touches.Step();
    EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
    touches.Up(0, Screen({0, 0}));
    touches.Step();
    EXPECT_EQ(clicks, 1) << "sliding off and back is still a click";
    ExpectColor(graphic->GetColor(), base);

    colors.fadeDuration = 0.1f;
    button->SetColors(colors);
    touches.Down(0, Screen({0, 0}));
    touches.Step();
    const Color start = graphic->GetColor();
    EXPECT_GT(start.r, 0.5f) << "a fade does not jump";
    // With the step above this makes seven frames, a little over the 0.1 seconds of the fade at 60
    // frames a second.
    touches.Step(6);
    ExpectColor(graphic->GetColor(), {0.5f, 0, 0, 1});
    touches.Up(0, Screen({0, 0}));
    touches.Step();
}

TEST_F(ButtonTest, PressScaleShrinksTheButtonWhileHeld) {
    int clicks = 0;
    Button* button = MakeButton(nullptr, {0, 0}, &clicks);
    ColorBlock instant;
    instant.fadeDuration = 0.0f;
    button->SetColors(instant);
    // The press scale multiplies the node's own scale: 2.0 * 0.9 = 1.8 while held. Release has to
    // bring back 2.0, not 1.0.
    button->SetPressScale(0.9f);
    button->GetNode()->SetLocalScale(2.0f);
    touches.Down(0, Screen({0, 0}));
    touches.Step();
    EXPECT_EQ(button->GetNode()->LocalScale(), Vec2(1.8f));
    touches.Up(0, Screen({0, 0}));
    touches.Step();
    EXPECT_EQ(button->GetNode()->LocalScale(), Vec2(2.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ADragStartedOnAButtonInAScrollViewScrollsInsteadOfClicking) {
    Node* viewport = scene.AddBox(nullptr, "Viewport", {0, 0}, {400, 400});
    auto* scroll = viewport->AddComponent<ScrollView>();
    Node* content = viewport->CreateChild("Content");
    // Centred in the 400-unit viewport, this leaves 300 units to scroll each way, so the drag
    // below meets no edge.
    content->SetSizeDelta({400, 1000});
    scroll->SetContent(content);
    int clicks = 0;
    MakeButton(content, {0, 0}, &clicks);
    // Five moves of 20 units. The first goes into starting the drag, which is why the check below
    // asks for just over 50 and not the full 100.
    touches.Drag(Screen({0, 0}), Screen({0, -100}), 5);
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(content->AnchoredPosition().y, -50.0f) << "the content followed the finger down";
}

}  // namespace
}  // namespace orvia
