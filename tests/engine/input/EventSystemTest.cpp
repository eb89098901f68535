/*
 * Drives simulated touches and wheel events through a small scene and checks which node the event
 * system hits and which handlers it calls. Recorders on the boxes append to one shared journal, so
 * a test can compare the exact order of events across nodes; the raycast tests query the event
 * system directly. World points are converted to screen points before they reach the simulator or
 * a raycast. Down, Up and Wheel take effect at the next Step, while Tap and Drag run their own
 * frames. Screen density is static state, so tests that change it put it back to 160.
 */
#include "engine/input/EventSystem.h"

#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/input/IBeginDragHandler.h"
#include "engine/input/IDragHandler.h"
#include "engine/input/IEndDragHandler.h"
#include "engine/input/IInitializePotentialDragHandler.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/input/IPointerDownHandler.h"
#include "engine/input/IPointerEnterHandler.h"
#include "engine/input/IPointerExitHandler.h"
#include "engine/input/IPointerUpHandler.h"
#include "engine/input/IScrollHandler.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "support/EventTestScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvia {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Journal = std::vector<std::string>;

// Writes "Node:Event" for every pointer event it hears.
class PressRecorder : public Component,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
public:
    explicit PressRecorder(Journal* journal) : _journal(journal) {}
    void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(PointerEventData& data) override {
        Note("Down");
        // The note is written before the hook runs, so the Down entry is in the journal even when
        // the hook destroys the node.
        if (onDown) onDown(data);
    }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData& data) override {
        Note("Click");
        lastClickCount = data.ClickCount();
    }
    std::function<void(PointerEventData&)> onDown;
    int lastClickCount = 0;

protected:
    // An entry carries the node's name and not its path, so nodes compared in one journal need
    // different names.
    void Note(const char* what) { _journal->push_back(GetNode()->Name() + ":" + what); }
    Journal* _journal;
};

// Records drags and scrolls in the same "Node:Event" form as the press recorder. With both writing
// to one journal, a test can see how drag events fall between press events.
class DragRecorder : public Component,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
public:
    explicit DragRecorder(Journal* journal) : _journal(journal) {}
    void OnInitializePotentialDrag(PointerEventData&) override { Note("Potential"); }
    void OnBeginDrag(PointerEventData& data) override {
        Note("BeginDrag");
        beginPosition = data.Position();
    }
    void OnDrag(PointerEventData& data) override {
        Note("Drag");
        // Overwritten by each OnDrag and not touched by OnEndDrag, so after a finished drag it
        // still holds what the last OnDrag saw.
        dragging = data.IsDragging();
    }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
    void OnScroll(PointerEventData& data) override {
        Note("Scroll");
        scrollDelta = data.ScrollDelta();
    }
    Vec2 beginPosition{0.0f};
    Vec2 scrollDelta{0.0f};
    bool dragging = false;

private:
    void Note(const char* what) { _journal->push_back(GetNode()->Name() + ":" + what); }
    Journal* _journal;
};

// Only hears clicks, as the playing field's tap catcher does.
class ClickOnly : public Component, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    int clicks = 0;
};

// Gives each test a fresh journal and scene, with short helpers to place boxes and attach
// recorders.
class EventSystemTest : public ::testing::Test {
protected:
    Journal journal;  // declared before the scene: recorders write into it while the scene dies
    EventTestScene scene;
    // Refers to an object owned by the scene, so it has to stay declared after it: members are
    // initialised in declaration order.
    TouchSimulator& touches = scene.Touches();

    // The centre is a world position even when a parent is given: an item at {0, 200} inside a
    // picture at {0, 200} sits in the picture's middle, not 200 further up. Boxes with a null
    // parent stack in the order they are added, the last on top.
    Node* Box(Node* parent, std::string name, Vec2 center, Vec2 size = {100, 100}) {
        return scene.AddBox(parent, std::move(name), center, size);
    }
    PressRecorder* Presses(Node* node) { return node->AddComponent<PressRecorder>(&journal); }
    DragRecorder* Drags(Node* node) { return node->AddComponent<DragRecorder>(&journal); }
    // Hides the class of the same name in plain calls within the fixture. `Screen::SetDpi` still
    // reaches the class, because name lookup before `::` ignores functions.
    static Vec2 Screen(Vec2 world) { return EventTestScene::ToScreen(world); }
};

TEST_F(EventSystemTest, TheTopmostRaycastTargetWins) {
    struct Case {
        const char* name;
        std::function<void(Node* back, Node* front)> setup;
        const char* expected;  // nullptr: nothing is hit
    };
    // Each setup changes the same starting pair, in which Front is the later sibling and so wins
    // unless the setup takes that away.
    const Case cases[] = {
        {"the later sibling is on top", [](Node*, Node*) {}, "Front"},
        {"an inactive node is skipped", [](Node*, Node* front) { front->SetActive(false); }, "Back"},
        {"a graphic that is not a raycast target is skipped",
         [](Node*, Node* front) { front->GetComponent<TestGraphic>()->SetRaycastTarget(false); }, "Back"},
        {"a disabled graphic is skipped",
         [](Node*, Node* front) { front->GetComponent<TestGraphic>()->SetEnabled(false); }, "Back"},
        {"moving the back node last puts it on top", [](Node* back, Node*) { back->SetAsLastSibling(); }, "Back"},
        {"a child draws above its parent's later sibling? no: the sibling is above the whole subtree",
         [](Node* back, Node*) { back->CreateChild("Child"); }, "Front"},
        {"nothing under the point", [](Node* back, Node* front) {
             back->SetActive(false);
             front->SetActive(false);
         }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* back = Box(nullptr, "Back", {0, 0});
        Node* front = Box(nullptr, "Front", {20, 0});
        c.setup(back, front);
        // Back covers x from -50 to 50 and Front from -30 to 70, so x = 10 lies in both and the
        // answer depends on order and state, not on position.
        const RaycastResult hit = EventSystem::Raycast(Screen({10, 0}));
        if (c.expected) {
            ASSERT_TRUE(hit.IsValid());
            EXPECT_EQ(hit.node->Name(), c.expected);
        } else {
            EXPECT_FALSE(hit.IsValid());
        }
        // Removed at once and not at some later frame, since the loop runs no frames and the next
        // case's raycast would still find these boxes.
        Node::DestroyImmediate(back);
        Node::DestroyImmediate(front);
    }
}

TEST_F(EventSystemTest, ChildrenAndThePersistentRootDrawAbove) {
    Node* parent = Box(nullptr, "Parent", {0, 0}, {200, 200});
    Box(parent, "Child", {0, 0}, {50, 50});
    Node* popup = SceneManager::PersistentRoot()->CreateChild("Popup");
    popup->SetSizeDelta({40, 40});
    // Popup covers x from 40 to 80, clear of the origin. That is why the list taken at the origin
    // holds two hits, while x = 60 finds Popup and x = 90 finds Parent again.
    popup->SetWorldPosition({60, 0});
    popup->AddComponent<TestGraphic>();

    std::vector<RaycastResult> hits;
    EventSystem::RaycastAll(Screen({0, 0}), hits);
    ASSERT_EQ(hits.size(), 2u);
    // RaycastAll lists the hits from the top down, so the child comes before the parent it is
    // drawn over.
    EXPECT_EQ(hits[0].node->Name(), "Child");
    EXPECT_EQ(hits[1].node->Name(), "Parent");
    EXPECT_EQ(EventSystem::Raycast(Screen({60, 0})).node->Name(), "Popup");
    EXPECT_EQ(EventSystem::Raycast(Screen({90, 0})).node->Name(), "Parent");
}

TEST_F(EventSystemTest, ATapBubblesToTheFirstHandlerUpTheTree) {
    Node* panel = Box(nullptr, "Panel", {0, 0}, {300, 300});
    Presses(panel);
    Node* row = Box(panel, "Row", {0, 0}, {200, 100});
    Node* disabledHandlerOwner = Box(row, "Icon", {0, 0}, {50, 50});
    // The tap lands on Icon, whose recorder is disabled and must be passed over. Row has no
    // handler at all, so the search climbs on to Panel.
    Presses(disabledHandlerOwner)->SetEnabled(false);

    touches.Tap(Screen({0, 0}));
    // Enter reaches every node the finger came into; the press goes to the first handler only.
    EXPECT_THAT(journal, ElementsAre("Panel:Enter", "Panel:Down", "Panel:Up", "Panel:Click", "Panel:Exit"));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(0)) << "a lifted finger is over nothing";
}

TEST_F(EventSystemTest, AClickHandlerWithoutADownHandlerTakesThePressItself) {
    Node* field = Box(nullptr, "Field", {0, 0}, {400, 400});
    auto* catcher = field->AddComponent<ClickOnly>();
    // Covers y from 350 to 450, away from both taps, so an entry in the journal would mean that a
    // press reached the wrong node.
    Presses(Box(nullptr, "Outside", {0, 400}));
    Box(field, "Item", {50, 50}, {50, 50});  // a plain graphic on the field bubbles to it
    touches.Tap(Screen({50, 50}));
    // Hits the field itself, while the first tap hit Item and had to bubble up. Both must count,
    // which makes two clicks.
    touches.Tap(Screen({-100, -100}));
    EXPECT_EQ(catcher->clicks, 2);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(EventSystemTest, AClickNeedsThePressAndTheReleaseOnTheSameObject) {
    Node* a = Box(nullptr, "A", {-100, 0});
    Node* b = Box(nullptr, "B", {100, 0});
    Presses(a);
    Presses(b);
    EventSystem::SetDragThresholdAt160Dpi(1000.0f);  // sliding over must not become a drag here

    touches.Drag(Screen({-100, 0}), Screen({100, 0}), 4);
    // A holds the press, so it gets the Up although the finger is over B by then. B was entered
    // without a Down, and neither node gets a Click.
    EXPECT_THAT(journal, ElementsAre("A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up", "B:Exit"));
}

TEST_F(EventSystemTest, ADragTakesThePressAwayAndCancelsTheClick) {
    Node* list = Box(nullptr, "List", {0, 0}, {400, 400});
    DragRecorder* drags = Drags(list);
    Node* button = Box(list, "Button", {0, 0}, {200, 200});
    Presses(button);

    touches.Drag(Screen({0, 0}), Screen({0, 60}), 3);
    // Three steps over 60 units move the finger 20 at a time, so the first move already passes the
    // threshold. BeginDrag comes first, then Button loses its press with an Up and no Click, and
    // the same move also gives the first of three Drags. Exit waits for the finger to lift, as it
    // stays within the button.
    EXPECT_THAT(journal, ElementsAre("Button:Enter", "Button:Down", "List:Potential", "List:BeginDrag",
                                     "Button:Up", "List:Drag", "List:Drag", "List:Drag", "List:EndDrag",
                                     "Button:Exit"))
        << ::testing::PrintToString(journal);
    EXPECT_TRUE(drags->dragging);
    EXPECT_EQ(drags->beginPosition, Screen({0, 20})) << "the drag begins where the threshold was passed";
}

TEST_F(EventSystemTest, TheDragThresholdScalesWithTheScreenDensity) {
    struct Case {
        float dpi;
        float travel;
        bool drags;
    };
    // The limit grows with density: it lies between 9 and 11 pixels at 160 dpi, between 15 and 21
    // at 320, and below 6 at 80. A travel of 15 would be a drag at 160 dpi but is still a click at
    // 320.
    const Case cases[] = {{160, 9, false}, {160, 11, true}, {320, 15, false}, {320, 21, true}, {80, 6, true}};
    Node* list = Box(nullptr, "List", {0, 0}, {400, 400});
    Drags(list);
    Presses(list);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, " << c.travel << " px");
        Screen::SetDpi(c.dpi);
        // The list and its recorders serve every case, so entries of the previous case must go
        // before anything is counted.
        journal.clear();
        touches.Drag(Screen({0, 0}), Screen({c.travel, 0}), 1);
        // Comparing with exactly 1 also rejects a drag that begins twice.
        const bool dragged = std::count(journal.begin(), journal.end(), "List:BeginDrag") == 1;
        const bool clicked = std::count(journal.begin(), journal.end(), "List:Click") == 1;
        EXPECT_EQ(dragged, c.drags);
        EXPECT_EQ(clicked, !c.drags) << "a press clicks exactly when it did not drag";
    }
    Screen::SetDpi(160);
}

TEST_F(EventSystemTest, EnterAndExitFollowTheFingerAcrossNodes) {
    Node* panel = Box(nullptr, "Panel", {0, 0}, {400, 200});
    Presses(panel);
    Node* a = Box(panel, "A", {-100, 0});
    Node* b = Box(panel, "B", {100, 0});
    Presses(a);
    Presses(b);
    EventSystem::SetDragThresholdAt160Dpi(1000.0f);

    // A single step carries the finger straight from A onto B, with no stop on the bare panel
    // between them.
    touches.DragAndHold(Screen({-100, 0}), Screen({100, 0}), 1);
    // Enter runs from the innermost node outwards, A before Panel. On the move only the nodes that
    // differ are told, so the shared ancestor hears nothing.
    EXPECT_THAT(journal, ElementsAre("A:Enter", "Panel:Enter", "A:Down", "A:Exit", "B:Enter"))
        << "the panel holds both and is not left on the way";
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    ASSERT_NE(EventSystem::FindPointer(0), nullptr);
    EXPECT_EQ(EventSystem::FindPointer(0)->PointerEnter(), b);
    // The two nodes are tracked apart: the entered node follows the finger, while the pressed node
    // stays the one the finger went down on.
    EXPECT_EQ(EventSystem::FindPointer(0)->PointerPress(), a);

    journal.clear();
    touches.Up(0, Screen({100, 0}));
    touches.Step();
    // Up goes to the pressed node A, without a Click because the finger is over B. The exits then
    // run from the innermost node outwards.
    EXPECT_THAT(journal, ElementsAre("A:Up", "B:Exit", "Panel:Exit"));
    EXPECT_EQ(EventSystem::FindPointer(0), nullptr);
}

TEST_F(EventSystemTest, CanvasGroupsAndMasksGateRaycasts) {
    struct Case {
        const char* name;
        std::function<void(Node* overlay)> setup;
        Vec2 tap;
        const char* clicked;
    };
    const Case cases[] = {
        {"an overlay catches the tap", [](Node*) {}, {0, 0}, "Overlay"},
        {"a group that does not block raycasts lets it through",
         [](Node* overlay) { overlay->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, {0, 0}, "Under"},
        {"a disabled group gates nothing",
         [](Node* overlay) {
             auto* group = overlay->AddComponent<CanvasGroup>();
             group->SetBlocksRaycasts(false);
             // The group is first set to let raycasts through and then disabled. If its setting
             // still counted, the tap would reach Under.
             group->SetEnabled(false);
         },
         {0, 0}, "Overlay"},
        {"a group that is not interactable still blocks",
         [](Node* overlay) { overlay->AddComponent<CanvasGroup>()->SetInteractable(false); }, {0, 0}, "Overlay"},
        {"a mask clips its children's raycasts outside its rect",
         [](Node* overlay) {
             // The mask now spans -50 to 50 while its child was made 300 units high. A tap at y =
             // 80 is therefore on the child but outside the mask and falls to Under; at y = 40 it
             // is inside both.
             overlay->SetSizeDelta({100, 100});
             overlay->AddComponent<RectMask>();
         },
         {0, 80}, "Under"},
        {"inside the mask the child is hit",
         [](Node* overlay) {
             overlay->SetSizeDelta({100, 100});
             overlay->AddComponent<RectMask>();
         },
         {0, 40}, "Overlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Node* under = Box(nullptr, "Under", {0, 0}, {400, 400});
        Presses(under);
        Node* overlay = Box(nullptr, "Mask", {0, 0}, {400, 400});
        // The outer node must not catch taps itself. It only carries the group or mask under test,
        // and the child inside it is what gets hit.
        overlay->GetComponent<TestGraphic>()->SetRaycastTarget(false);
        Node* content = Box(overlay, "Overlay", {0, 0}, {300, 300});
        Presses(content);
        c.setup(overlay);
        touches.Tap(Screen(c.tap));
        // Only the click is compared, since enter, down and exit entries land in the journal too.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(c.clicked) + ":Click"), 1)
            << ::testing::PrintToString(journal);
        Node::DestroyImmediate(under);
        Node::DestroyImmediate(overlay);
    }
}

TEST_F(EventSystemTest, EachFingerIsItsOwnPointer) {
    Node* a = Box(nullptr, "A", {-100, 0});
    Node* b = Box(nullptr, "B", {100, 0});
    Presses(a);
    Presses(b);
    touches.Down(0, Screen({-100, 0}));
    touches.Down(1, Screen({100, 0}));
    touches.Step();
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(1));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(2));
    touches.Up(1, Screen({100, 0}));
    touches.Step();
    touches.Up(0, Screen({-100, 0}));
    touches.Step();
    // Fingers that land in the same frame are handled one after the other, so A's Enter and Down
    // stay together ahead of B's. Finger 1 lifts a frame earlier and gets its whole release first,
    // without disturbing the press on A.
    EXPECT_THAT(journal, ElementsAre("A:Enter", "A:Down", "B:Enter", "B:Down", "B:Up", "B:Click", "B:Exit",
                                     "A:Up", "A:Click", "A:Exit"));
}

TEST_F(EventSystemTest, QuickSecondTapOnTheSameObjectCountsTwoClicks) {
    Node* a = Box(nullptr, "A", {0, 0});
    PressRecorder* recorder = Presses(a);
    touches.Tap(Screen({0, 0}));
    EXPECT_EQ(recorder->lastClickCount, 1);
    touches.Tap(Screen({0, 0}));
    EXPECT_EQ(recorder->lastClickCount, 2);
    // Thirty idle frames are long enough for the count to start again at 1.
    scene.Step(30);
    touches.Tap(Screen({0, 0}));
    EXPECT_EQ(recorder->lastClickCount, 1);
}

TEST_F(EventSystemTest, APressedNodeDestroyedByItsHandlerEndsThePressQuietly) {
    Node* list = Box(nullptr, "List", {0, 0}, {400, 400});
    Drags(list);
    Node* button = Box(list, "Button", {0, 0});
    PressRecorder* recorder = Presses(button);
    recorder->onDown = [button](PointerEventData&) { Node::DestroyImmediate(button); };
    touches.Drag(Screen({0, 0}), Screen({0, 50}), 2);
    // After its own Down the button hears nothing more, neither Up nor Exit, because it no longer
    // exists. Two steps over 50 units move 25 at a time, so the drag begins on the first move and
    // both moves give a Drag.
    EXPECT_THAT(journal, ElementsAre("Button:Enter", "Button:Down", "List:Potential", "List:BeginDrag",
                                     "List:Drag", "List:Drag", "List:EndDrag"))
        << "the drag target, found before the press went away, still gets its drag";
}

TEST_F(EventSystemTest, AFingerThatVanishesFromInputIsReleasedWithoutAClick) {
    Node* list = Box(nullptr, "List", {0, 0}, {400, 400});
    Drags(list);
    Presses(Box(list, "Button", {0, 0}));
    // Each step moves 15 units, past the threshold at 160 dpi, so the finger is held in the middle
    // of a drag when the input is reset.
    touches.DragAndHold(Screen({0, 0}), Screen({0, 30}), 2);
    journal.clear();
    Input::Reset();  // as when the window is recreated under a held finger
    touches.Step();
    // No Up here: the button already got it when the drag began, and that entry was cleared from
    // the journal with the rest.
    EXPECT_THAT(journal, ElementsAre("List:EndDrag", "Button:Exit"));
    EXPECT_EQ(EventSystem::FindPointer(0), nullptr);

    journal.clear();
    touches.Down(0, Screen({0, 0}));
    touches.Step();
    Input::Reset();
    touches.Step();
    // This time no drag had begun, so the button still holds the press and must be given an Up,
    // but no Click.
    EXPECT_THAT(journal, ElementsAre("Button:Enter", "Button:Down", "List:Potential", "Button:Up", "Button:Exit"));
}

TEST_F(EventSystemTest, TheWheelScrollsWhatIsUnderTheCursor) {
    Node* list = Box(nullptr, "List", {0, 0}, {400, 400});
    DragRecorder* drags = Drags(list);
    Box(list, "Row", {0, 0}, {100, 100});
    // Row lies under the cursor but has no scroll handler, so the event climbs to List.
    touches.Wheel({0, -2}, Screen({0, 0}));
    touches.Step();
    touches.Wheel({0, 1}, Screen({300, 0}));  // outside: nobody hears it
    touches.Step();
    EXPECT_THAT(journal, ElementsAre("List:Scroll"));
    EXPECT_EQ(drags->scrollDelta, Vec2(0, -2));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(EventSystem::CursorPointerId) == false)
        << "the cursor never moved from the corner";
}

// --- Touch targets ------------------------------------------------------------------------------

TEST_F(EventSystemTest, ASmallGraphicIsHitAnywhereInItsFingerSizedTarget) {
    // A 10-pixel graphic with a 7 mm touch target (44 pixels at 160 dpi).
    const auto FingerBox = [this](const char* name, Vec2 center) {
        Node* node = Box(nullptr, name, center, {10, 10});
        node->GetComponent<Graphic>()->SetMinTouchSize(7.0f);
        return node;
    };
    Node* ground = Box(nullptr, "Ground", {0, 0}, {400, 400});
    Node* dot = FingerBox("Dot", {0, 0});
    struct Case {
        Vec2 point;
        Node* hit;
    };
    // 7 mm at 160 dpi is 7 / 25.4 * 160 = 44 pixels, so the target reaches 22 from the centre.
    // {-21, 21} still hits because the target is a square and not a circle; 23 is just outside.
    for (const Case& c : {Case{{0, 0}, dot}, Case{{20, 0}, dot}, Case{{-21, 21}, dot}, Case{{0, -23}, ground}}) {
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(EventSystem::Raycast(Screen(c.point)).node.Get(), c.hit);
    }
    // At twice the density the target reaches 44 pixels from the centre, so 40 now hits although
    // it would miss at 160 dpi.
    Screen::SetDpi(320);
    EXPECT_EQ(EventSystem::Raycast(Screen({40, 0})).node.Get(), dot) << "millimetres, whatever the density";
    Screen::SetDpi(160);
    std::vector<RaycastResult> all;
    // Dot is drawn only from -5 to 5, so a point at 20 is in its touch target but not on its
    // picture.
    EventSystem::RaycastAll(Screen({20, 0}), all);
    ASSERT_EQ(all.size(), 1u) << "RaycastAll lists what is drawn under the point";
    EXPECT_EQ(all[0].node.Get(), ground);
}

TEST_F(EventSystemTest, OverlappingTargetsGoToTheNearestDrawnRectAndAPlainGraphicAboveBlocksThem) {
    const auto FingerBox = [this](const char* name, Vec2 center) {
        Node* node = Box(nullptr, name, center, {10, 10});
        node->GetComponent<Graphic>()->SetMinTouchSize(7.0f);
        return node;
    };
    Node* left = FingerBox("Left", {-15, 0});
    Node* right = FingerBox("Right", {15, 0});  // drawn above Left
    // Left is drawn from -20 to -10 and Right from 10 to 20, and their targets overlap from -7 to
    // 7. At x = -3 the distances to the drawn edges are 7 and 13, so Left wins; at 0 both are 10
    // and draw order decides.
    EXPECT_EQ(EventSystem::Raycast(Screen({-3, 0})).node.Get(), left) << "nearer, though below";
    EXPECT_EQ(EventSystem::Raycast(Screen({3, 0})).node.Get(), right);
    EXPECT_EQ(EventSystem::Raycast(Screen({0, 0})).node.Get(), right) << "a tie goes to the upper one";
    Node* sheet = Box(nullptr, "Sheet", {0, 0}, {100, 100});  // a popup over both
    // The point is the very centre of Left, so a sheet drawn later blocks even a direct hit and
    // not just the margin.
    EXPECT_EQ(EventSystem::Raycast(Screen({-15, 0})).node.Get(), sheet);
}

TEST_F(EventSystemTest, ATappableNeighbourKeepsItsTapsFromATouchMarginWhileWhatTheTargetLiesOnGivesThemUp) {
    Node* button = Box(nullptr, "Button", {-40, 0}, {40, 40});  // plain, and it reacts
    // The recorder is what makes this box tappable. Panel below gets none and therefore gives way
    // to the margin of Dot.
    Presses(button);
    Box(nullptr, "Panel", {45, 0}, {50, 50});  // plain scenery
    Node* picture = Box(nullptr, "Picture", {0, 200}, {200, 100});
    Presses(picture);
    const auto fingerBox = [this](Node* parent, const char* name, Vec2 center) {
        Node* node = Box(parent, name, center, {10, 10});
        node->GetComponent<Graphic>()->SetMinTouchSize(7.0f);
        return node;
    };
    Node* dot = fingerBox(nullptr, "Dot", {0, 0});
    Node* item = fingerBox(picture, "Item", {0, 200});
    // Button ends at x = -20 and Dot's target at -22, so -21 lies in both.
    EXPECT_EQ(EventSystem::Raycast(Screen({-21, 0})).node.Get(), button) << "on the button, in the dot's margin";
    EXPECT_EQ(EventSystem::Raycast(Screen({-12, 0})).node.Get(), dot) << "off the button";
    EXPECT_EQ(EventSystem::Raycast(Screen({21, 0})).node.Get(), dot) << "over plain scenery";
    // Item is drawn up to y = 205 and its target reaches 222. Picture reacts to taps as well, but
    // it is Item's parent and so does not keep this one.
    EXPECT_EQ(EventSystem::Raycast(Screen({0, 215})).node.Get(), item) << "over the picture it lies on";
}

TEST(ScreenTest, ImplausibleDensitiesLeaveTheLastOneInPlace) {
    // Sets a known density first, so the check after the loop can tell that the rejected values
    // changed nothing.
    ASSERT_TRUE(Screen::SetDpi(160.0f));
    for (const float dpi : {0.0f, -96.0f, 5.0f, 20000.0f}) {
        EXPECT_FALSE(Screen::SetDpi(dpi)) << dpi;
    }
    EXPECT_FLOAT_EQ(Screen::Dpi(), 160.0f);
    EXPECT_TRUE(Screen::SetDpi(96.0f));
    // 96 dots per inch / 25.4 millimetres per inch = 3.78.
    EXPECT_NEAR(Screen::PixelsPerMillimetre(), 3.78f, 0.01f);
    Screen::SetDpi(160.0f);
}

}  // namespace
}  // namespace orvia
