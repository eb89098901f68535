/*
 * Builds small node trees under the shared scene root and checks layout, world transforms,
 * reparenting, lookup, component lifecycle and scene loading. A recording component appends its
 * calls to the fixture's journal, so a test can compare their exact order. The tests themselves
 * run the update, the rect-change pass and the flush of destroyed nodes, which lets them look at
 * the state between those phases. The tree belongs to SceneManager, which is reset after each
 * test.
 */
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

// Records the lifecycle calls it receives, in order, into a shared journal.
class Recorder : public Component {
public:
    // The journal is borrowed and must outlive the component; the tag tells recorders apart when
    // they share one.
    explicit Recorder(std::vector<std::string>* journal, std::string tag = "c")
        : _journal(journal), _tag(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnRectTransformDimensionsChange() override { Note("Resized"); }

private:
    void Note(const char* what) { _journal->push_back(_tag + ":" + what); }
    std::vector<std::string>* _journal;
    std::string _tag;
};

class NodeTest : public ::testing::Test {
protected:
    void TearDown() override { SceneManager::Reset(); }
    Node* Root() { return SceneManager::SceneRoot(); }
    // Outlives the scene, whose components still write into it while TearDown frees them.
    std::vector<std::string> journal;
};

TEST_F(NodeTest, RectFollowsAnchorsPivotAndSizeDelta) {
    Node* parent = Root()->CreateChild("Parent");
    parent->SetSizeDelta({400, 200});
    Node* child = parent->CreateChild("Child");

    // The rect is measured from the child's own pivot, the local position from the parent's pivot,
    // which here is its centre.
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect rect;
        Vec2 localPosition;
    };
    const Case cases[] = {
        // Centered fixed size.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20}},
        // Stretched with a margin of 10 on every side.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-190, -90, 380, 180}, {0, 0}},
        // Top-left corner, pivot top-left.
        {{0, 1}, {0, 1}, {0, 1}, {5, -5}, {30, 30}, {0, -30, 30, 30}, {-195, 95}},
        // Stretched horizontally along the bottom edge.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 40}, {-200, 0, 400, 40}, {0, -100}},
    };
    // The size is the anchors' span of the parent plus the size delta: stretched over 400 x 200
    // with -20 gives 380 x 180, and a centred pivot starts the rect at -190, -90. The position is
    // the anchor point plus the offset: the top-left corner (-200, 100) with (5, -5) gives (-195,
    // 95).
    for (const Case& c : cases) {
        child->SetAnchors(c.anchorMin, c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetAnchoredPosition(c.anchored);
        child->SetSizeDelta(c.sizeDelta);
        EXPECT_EQ(child->LocalRect(), c.rect);
        EXPECT_EQ(child->LocalPosition(), c.localPosition);
    }
}

TEST_F(NodeTest, WorldTransformComposesScaleRotationAndParentChanges) {
    Node* parent = Root()->CreateChild("Parent");
    parent->SetAnchoredPosition({100, 0});
    parent->SetLocalScale(2.0f);
    Node* child = parent->CreateChild("Child");
    child->SetAnchoredPosition({10, 0});
    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120.
    EXPECT_NEAR(child->WorldPosition().x, 120.0f, 1e-4);

    parent->SetRotation(90.0f);
    // A quarter turn anticlockwise takes the scaled offset (20, 0) to (0, 20), so the child lands
    // at (100, 20).
    EXPECT_NEAR(child->WorldPosition().x, 100.0f, 1e-4);
    EXPECT_NEAR(child->WorldPosition().y, 20.0f, 1e-4);

    // Moving the parent again must reach the cached child.
    parent->SetAnchoredPosition({0, 0});
    EXPECT_NEAR(child->WorldPosition().y, 20.0f, 1e-4);
    EXPECT_NEAR(child->WorldPosition().x, 0.0f, 1e-4);

    // The setter has to work back through the parent's scale and rotation for the same point to be
    // read again.
    child->SetWorldPosition({-40, 60});
    EXPECT_NEAR(child->WorldPosition().x, -40.0f, 1e-4);
    EXPECT_NEAR(child->WorldPosition().y, 60.0f, 1e-4);
}

TEST_F(NodeTest, ReparentKeepsWorldPlacementOrLocalValues) {
    Node* a = Root()->CreateChild("A");
    a->SetAnchoredPosition({100, 50});
    a->SetLocalScale(2.0f);
    Node* b = Root()->CreateChild("B");
    b->SetAnchoredPosition({-30, 0});
    Node* item = a->CreateChild("Item");
    item->SetAnchoredPosition({10, 10});
    // That is (100 + 2 * 10, 50 + 2 * 10) = (120, 70).
    const Vec2 world = item->WorldPosition();

    item->SetParent(b, ReparentMode::KeepWorld);
    EXPECT_EQ(item->Parent(), b);
    EXPECT_NEAR(item->WorldPosition().x, world.x, 1e-3);
    EXPECT_NEAR(item->WorldPosition().y, world.y, 1e-3);
    // B has no scale of its own, so the item takes on A's factor of 2 to keep its size.
    EXPECT_NEAR(item->LossyScale().x, 2.0f, 1e-4);

    const Vec2 local = item->AnchoredPosition();
    item->SetParent(a, ReparentMode::KeepLocal);
    EXPECT_EQ(item->AnchoredPosition(), local);
    // Under B the offset became (150, 70), as B lies at (-30, 0). Kept unchanged under A it puts
    // the item at x = 100 + 2 * 150 = 400, so this mode does move it on screen.
    EXPECT_NEAR(item->WorldPosition().x, 100 + 2 * local.x, 1e-3);

    // A node can't be moved into its own subtree.
    a->SetParent(item);
    EXPECT_EQ(a->Parent(), Root());
}

TEST_F(NodeTest, SiblingOrderAndPathLookup) {
    Node* popup = Root()->CreateChild("Popup");
    Node* buttons = popup->CreateChild("Buttons");
    Node* ok = buttons->CreateChild("Ok");
    Node* close = buttons->CreateChild("Close");
    EXPECT_EQ(Root()->Find("Popup/Buttons/Close"), close);
    EXPECT_EQ(Root()->Find("Popup/Missing"), nullptr);
    // The path leaves out the root, so it can be given back to the root's Find.
    EXPECT_EQ(close->Path(), "Popup/Buttons/Close");
    // This looks by name alone and below the direct children: Ok is a grandchild of Popup.
    EXPECT_EQ(popup->FindInChildren("Ok"), ok);

    close->SetAsFirstSibling();
    EXPECT_EQ(buttons->Child(0), close);
    EXPECT_EQ(ok->SiblingIndex(), 1);
    close->SetAsLastSibling();
    EXPECT_EQ(buttons->Child(1), close);
}

TEST_F(NodeTest, ComponentLifecycleFollowsActivityAndDestruction) {
    auto detached = std::make_unique<Node>("Detached");
    detached->AddComponent<Recorder>(&journal);
    // Nothing runs until the node joins an active tree.
    EXPECT_TRUE(journal.empty());

    // The tree takes ownership here; the returned pointer is only for use while the node lives.
    Node* node = Root()->AddChild(std::move(detached));
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    journal.clear();

    Root()->RunUpdate();
    Root()->RunUpdate();
    // Start waits for the first update and runs once, just before it.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Start", "c:Update", "c:Update"}));
    journal.clear();

    node->SetActive(false);
    Root()->RunUpdate();
    node->SetActive(true);
    // The update in between leaves no trace, and enabling again repeats neither Awake nor Start.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable", "c:OnEnable"}));
    journal.clear();

    // Destruction waits for the end of the frame; handles see the node until then.
    Handle<Node> handle(node);
    Node::Destroy(node);
    EXPECT_TRUE(handle);
    // From here on the raw pointer dangles, and only the handle can still be asked. A node
    // destroyed while active is disabled first.
    Node::FlushDestroyed();
    EXPECT_FALSE(handle);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy"}));
}

TEST_F(NodeTest, AWhileAliveCallbackReachesItsObjectOnlyWhileItLives) {
    Node* node = Root()->CreateChild("Owner");
    auto* recorder = node->AddComponent<Recorder>(&journal, "r");
    // Drops the Awake and OnEnable that adding to an active tree has just recorded.
    journal.clear();
    // Works with a function that takes the object first or with a member function; further
    // arguments are passed through.
    const auto rename = WhileAlive(node, [](Node& owner, const std::string& name) { owner.SetName(name); });
    const auto update = WhileAlive(recorder, &Recorder::Update);
    rename(std::string("Renamed"));
    update();
    EXPECT_EQ(node->Name(), "Renamed");
    EXPECT_EQ(journal, std::vector<std::string>{"r:Update"});

    Node::Destroy(node);
    Node::FlushDestroyed();
    journal.clear();
    rename(std::string("Gone"));
    update();
    EXPECT_TRUE(journal.empty()) << "a destroyed object is not called";
}

TEST_F(NodeTest, InactiveParentDisablesSubtree) {
    Node* parent = Root()->CreateChild("Parent");
    Node* child = parent->CreateChild("Child");
    child->AddComponent<Recorder>(&journal);
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child keeps its own flag while the parent is off, which is why turning the parent on
    // brings it back without a call on the child.
    EXPECT_TRUE(child->ActiveSelf());
    Root()->RunUpdate();
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake", "c:OnEnable", "c:OnDisable", "c:OnEnable"}));
}

TEST_F(NodeTest, SizeChangesAreReportedOnceInTheLayoutPass) {
    Node* parent = Root()->CreateChild("Parent");
    parent->SetSizeDelta({100, 100});
    Node* child = parent->CreateChild("Child");
    child->StretchToParent();
    child->AddComponent<Recorder>(&journal, "child");
    // Uses up the changes that building the tree caused, so that they are not counted below.
    Node::ProcessRectChanges();
    journal.clear();

    // Two changes before one pass give one report. The child hears of them because it is stretched
    // to its parent.
    parent->SetSizeDelta({200, 100});
    parent->SetSizeDelta({300, 100});
    Node::ProcessRectChanges();
    EXPECT_EQ(journal, (std::vector<std::string>{"child:Resized"}));
    journal.clear();
    parent->SetAnchoredPosition({5, 5});  // moved, not resized
    Node::ProcessRectChanges();
    EXPECT_TRUE(journal.empty());
}

TEST_F(NodeTest, SceneLoadKeepsPersistentNodes) {
    SceneManager::Register("First", [&](Node& root) {
        root.CreateChild("Local")->AddComponent<Recorder>(&journal, "local");
        Node* keep = root.CreateChild("Keep");
        Node::DontDestroyOnLoad(keep);
    });
    SceneManager::Register("Second", [&](Node& root) { root.CreateChild("Other"); });
    ASSERT_TRUE(SceneManager::LoadScene("First"));
    EXPECT_NE(SceneManager::PersistentRoot()->Find("Keep"), nullptr);

    // The call only queues the load; it takes two advances to finish.
    auto operation = SceneManager::LoadSceneAsync("Second");
    EXPECT_FALSE(operation->IsDone());
    SceneManager::Advance();
    EXPECT_FALSE(operation->IsDone());
    SceneManager::Advance();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(operation->Succeeded());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_NE(SceneManager::SceneRoot()->Find("Other"), nullptr);
    EXPECT_EQ(SceneManager::SceneRoot()->Find("Local"), nullptr);
    EXPECT_NE(SceneManager::PersistentRoot()->Find("Keep"), nullptr);
    // The old scene's component is destroyed during the switch, and nothing is recorded after
    // that.
    EXPECT_EQ(journal.back(), "local:OnDestroy");

    // An unknown name still gives an operation to ask, one that has failed.
    EXPECT_FALSE(SceneManager::LoadSceneAsync("Nowhere")->Succeeded());
}

}  // namespace
}  // namespace orvia
