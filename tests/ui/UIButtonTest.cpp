/*
 * Checks the click path of a UIButton and how hiding or showing one moves its neighbours in a row.
 * A tap reaches the virtual OnClick, whose base version raises the button's own Click handlers and
 * then the static click shared by all buttons. Handlers write words into one list, so comparing it
 * checks order and count together. The row tests read positions after the click and again some
 * frames later, because a delayed layout rebuild follows the immediate one.
 */
#include "ui/UIButton.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

class UIButtonTest : public ::testing::Test {
protected:
    // The simulator steps app through this callback; app is declared before touches and so
    // outlives it.
    UIButtonTest() : touches([this] { app.StepFrames(1); }) {
        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        staticClick = UIButton::StaticClick().Subscribe([this] { calls.push_back("static"); });
        app.StepFrames(1);
    }
    // The static event lives longer than the fixture, and its handler writes into calls, so it has
    // to be removed here.
    ~UIButtonTest() override { UIButton::StaticClick().Unsubscribe(staticClick); }

    UIButton* AddButton(Node* parent, const std::string& name, Vec2 position) {
        Node* node = parent->CreateChild(name);
        node->SetSizeDelta({120.0f, 80.0f});
        node->SetAnchoredPosition(position);
        node->AddComponent<Image>();
        return node->AddComponent<UIButton>();
    }

    // Goes through the canvas, so taps land on a node wherever the layout has put it.
    Vec2 ScreenCenter(const Node* node) const { return Canvas::LocalToScreen(*node, node->LocalRect().Center()); }

    TestApplication app{540, 960};
    TouchSimulator touches;
    Node* canvas = nullptr;
    SubscriptionId staticClick = 0;
    std::vector<std::string> calls;
};

TEST_F(UIButtonTest, ATapRaisesEveryClickHandlerThenTheStaticClickOnce) {
    UIButton* button = AddButton(canvas, "Play", {0.0f, 0.0f});
    button->Click.Subscribe([this] { calls.push_back("first"); });
    button->Click.Subscribe([this] { calls.push_back("second"); });
    UIButton* other = AddButton(canvas, "Other", {0.0f, 300.0f});
    other->Click.Subscribe([this] { calls.push_back("other"); });
    app.StepFrames(1);

    touches.Tap(ScreenCenter(button->GetNode()));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "static"}));

    calls.clear();
    // The point is 200 off the centre: the first button is 80 high and ends at 40, while the other
    // one, centred on 300, begins at 260.
    touches.Tap(ScreenCenter(canvas) + Vec2(0.0f, 200.0f));  // on nothing
    EXPECT_TRUE(calls.empty());
    touches.Tap(ScreenCenter(other->GetNode()));
    // The static click is raised for this button too, though the fixture subscribed just once,
    // before either button existed.
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "static"}));
}

TEST_F(UIButtonTest, AButtonThatCannotBeUsedRaisesNothing) {
    UIButton* button = AddButton(canvas, "Play", {0.0f, 0.0f});
    button->Click.Subscribe([this] { calls.push_back("click"); });
    button->SetInteractable(false);
    app.StepFrames(1);
    touches.Tap(ScreenCenter(button->GetNode()));
    // An empty list covers both events, since the fixture's static handler writes into it as well.
    EXPECT_TRUE(calls.empty());
}

TEST_F(UIButtonTest, AnOverrideDecidesWhatItsClickDoes) {
    // A button that reacts to its own click first and keeps the events by calling the base.
    struct CountingButton final : UIButton {
        // A local struct can't reach the fixture's members, so the list comes in by pointer.
        // AddComponent passes no arguments, so the pointer has to be set before the first tap.
        std::vector<std::string>* calls = nullptr;
        void OnClick() override {
            calls->push_back("override");
            // Without this call neither Click nor the static click would be raised. Coming second,
            // it puts "override" at the front of the list.
            UIButton::OnClick();
        }
    };
    Node* node = canvas->CreateChild("Counting");
    node->SetSizeDelta({120.0f, 80.0f});
    node->AddComponent<Image>();
    auto* button = node->AddComponent<CountingButton>();
    button->calls = &calls;
    button->Click.Subscribe([this] { calls.push_back("click"); });
    app.StepFrames(1);
    touches.Tap(ScreenCenter(node));
    EXPECT_EQ(calls, (std::vector<std::string>{"override", "click", "static"}));
}

TEST_F(UIButtonTest, HidingAButtonClosesTheGapInItsRow) {
    Node* row = canvas->CreateChild("Row");
    row->SetSizeDelta({540.0f, 100.0f});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->SetSpacing(10.0f);
    // The group places the buttons but keeps their width of 120. With the spacing of 10 and no
    // expansion, neighbours sit 130 apart, so hiding the middle one should move the last by 130.
    layout->SetControlsChildWidth(false);
    layout->SetControlsChildHeight(false);
    layout->SetForcesChildExpandWidth(false);
    UIButton* first = AddButton(row, "First", {});
    UIButton* middle = AddButton(row, "Middle", {});
    UIButton* last = AddButton(row, "Last", {});
    // The positions read next are the reference for the checks below, so the layout has to settle
    // first.
    app.StepFrames(2);
    const float middleX = middle->GetNode()->LocalPosition().x;
    const float lastX = last->GetNode()->LocalPosition().x;
    ASSERT_GT(lastX, middleX);

    // The middle button hides itself when clicked, as a one-time offer does.
    middle->Click.Subscribe([middle] { middle->SetActive(false); });
    touches.Tap(ScreenCenter(middle->GetNode()));
    EXPECT_FALSE(middle->GetNode()->ActiveSelf()) << "hidden at once";
    EXPECT_NEAR(last->GetNode()->LocalPosition().x, middleX, 1e-3f) << "the last button takes the middle's place";

    app.StepFrames(2);  // the delayed rebuild changes nothing once the row is right
    EXPECT_NEAR(last->GetNode()->LocalPosition().x, middleX, 1e-3f);

    middle->SetActive(true);
    // Showing the button again is checked after two frames, by when the last one must be back at
    // its old place.
    app.StepFrames(2);
    EXPECT_NEAR(middle->GetNode()->LocalPosition().x, middleX, 1e-3f);
    EXPECT_NEAR(last->GetNode()->LocalPosition().x, lastX, 1e-3f);
    EXPECT_NE(first, nullptr);
}

TEST_F(UIButtonTest, AButtonDestroyedBeforeTheDelayedRebuildIsForgotten) {
    Node* row = canvas->CreateChild("Row");
    row->AddComponent<HorizontalLayoutGroup>();
    UIButton* button = AddButton(row, "Gone", {});
    app.StepFrames(1);
    button->SetActive(false);
    // The order matters: SetActive asks for the delayed rebuild, and Destroy then removes the
    // button before that rebuild gets to run.
    Node::Destroy(button->GetNode());
    app.StepFrames(3);  // the delayed call finds nothing and does nothing
    EXPECT_EQ(row->ChildCount(), 0u);
}

}  // namespace
}  // namespace orvia
