/*
 * Drives toggles and their group mostly through simulated taps, so hit testing and event delivery
 * are exercised along with the state change. Value changes that raise an event land in one shared
 * list as "name:on" or "name:off", and the tests compare that list whole, which pins the order of
 * events as well as their number. Tests clear it once setup or an earlier phase has had its say.
 */
#include "engine/widgets/Toggle.h"

#include "engine/core/Node.h"
#include "engine/widgets/ToggleGroup.h"
#include "support/EventTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

class ToggleTest : public ::testing::Test {
protected:
    // Declared before the scene so that it is destroyed after it: the toggles' handlers write here
    // through the captured fixture.
    std::vector<std::string> changes;
    EventTestScene scene;
    TouchSimulator& touches = scene.Touches();

    Toggle* MakeToggle(std::string name, Vec2 center, ToggleGroup* group = nullptr) {
        Node* node = scene.AddBox(nullptr, name, center, {100, 100});
        auto* toggle = node->AddComponent<Toggle>();
        Node* check = scene.AddBox(node, "Check", center, {40, 40});
        // The checkmark covers the middle of the box, exactly where TapOn aims, so it must not
        // take the tap in place of the toggle.
        check->GetComponent<TestGraphic>()->SetRaycastTarget(false);
        toggle->SetCheckmark(check->GetComponent<TestGraphic>());
        toggle->ValueChanged.Subscribe([this, name](bool on) { changes.push_back(name + (on ? ":on" : ":off")); });
        // Joining comes after subscribing, so a change caused by entering the group is recorded
        // too.
        toggle->SetGroup(group);
        return toggle;
    }
    // Toggles join through SetGroup, not by being children of this node. The switch-off rule is
    // set before the first Step, because the group acts on it when it starts.
    ToggleGroup* MakeGroup(bool allowSwitchOff) {
        auto* group = scene.Root()->CreateChild("Group")->AddComponent<ToggleGroup>();
        group->SetAllowSwitchOff(allowSwitchOff);
        return group;
    }
    void TapOn(Toggle* toggle) { touches.Tap(EventTestScene::ScreenCenterOf(toggle->GetNode())); }
};

TEST_F(ToggleTest, ATapFlipsItAndTheCheckmarkFollows) {
    Toggle* toggle = MakeToggle("Sound", {0, 0});
    EXPECT_FALSE(toggle->Checkmark()->Enabled());
    TapOn(toggle);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->Checkmark()->Enabled());
    TapOn(toggle);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(toggle->Checkmark()->Enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"Sound:on", "Sound:off"}));

    toggle->SetInteractable(false);
    TapOn(toggle);
    EXPECT_FALSE(toggle->IsOn()) << "a toggle that is not interactable ignores taps";
}

TEST_F(ToggleTest, SettingTheValueRaisesOnlyRealChangesAndOnlyWhenAsked) {
    Toggle* toggle = MakeToggle("Music", {0, 0});
    toggle->SetIsOn(false);
    toggle->SetIsOn(true, ToggleNotification::Suppress);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->Checkmark()->Enabled()) << "the look follows even without the event";
    toggle->SetIsOn(true);
    // Covers three calls at once: off while already off, on with the event suppressed, and on
    // while already on.
    EXPECT_TRUE(changes.empty());
    toggle->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<std::string>{"Music:off"}));
}

TEST_F(ToggleTest, AGroupKeepsExactlyOneOnUnlessSwitchingOffIsAllowed) {
    ToggleGroup* group = MakeGroup(false);
    // Boxes 100 wide at -150, 0 and 150 leave gaps of 50, so a tap reaches one toggle only.
    Toggle* a = MakeToggle("A", {-150, 0}, group);
    Toggle* b = MakeToggle("B", {0, 0}, group);
    Toggle* c = MakeToggle("C", {150, 0}, group);
    scene.Step();
    EXPECT_TRUE(a->IsOn()) << "a group that needs one on switches the first on when it starts";
    EXPECT_EQ(group->FirstActiveToggle(), a);
    changes.clear();

    TapOn(b);
    EXPECT_FALSE(a->IsOn());
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(c->IsOn());
    // The old toggle reports off before the new one reports on.
    EXPECT_EQ(changes, (std::vector<std::string>{"A:off", "B:on"}));

    changes.clear();
    TapOn(b);
    EXPECT_TRUE(b->IsOn()) << "the last toggle on stays on";
    // The rule holds for calls from code as well as for taps, and a refused change raises nothing.
    b->SetIsOn(false);
    EXPECT_TRUE(b->IsOn());
    EXPECT_TRUE(changes.empty());

    c->SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<std::string>{"B:off", "C:on"}));
    std::vector<Toggle*> on;
    group->ActiveToggles(on);
    EXPECT_EQ(on, (std::vector<Toggle*>{c}));

    changes.clear();
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn()) << "an explicit reset may switch the last one off";
    EXPECT_EQ(changes, (std::vector<std::string>{"C:off"}));
}

TEST_F(ToggleTest, AGroupThatAllowsSwitchingOffLetsTheLastOneGo) {
    ToggleGroup* group = MakeGroup(true);
    Toggle* a = MakeToggle("A", {-100, 0}, group);
    Toggle* b = MakeToggle("B", {100, 0}, group);
    scene.Step();
    EXPECT_FALSE(group->AnyTogglesOn());
    TapOn(a);
    TapOn(a);
    EXPECT_FALSE(a->IsOn());
    EXPECT_FALSE(b->IsOn());

    b->SetIsOn(true);
    Toggle* late = MakeToggle("Late", {0, 200});
    late->SetIsOn(true);
    changes.clear();
    late->SetGroup(group);
    EXPECT_FALSE(b->IsOn()) << "a toggle that joins while on turns the others off";
    // Late was switched on while it had no group, so joining leaves its value alone and only B
    // reports a change.
    EXPECT_EQ(changes, (std::vector<std::string>{"B:off"}));

    // Destroyed at once, without a Step, so the group must already have dropped the toggle from
    // its list of three.
    Node::DestroyImmediate(late->GetNode());
    EXPECT_EQ(group->Toggles().size(), 2u);
}

}  // namespace
}  // namespace orvia
