/*
 * Takes the pool through its whole cycle: Init reads the entries of UI/Pool.json, pairs them by
 * name with templates registered in code and makes the start-up copies. Get hands out an idle
 * element or builds a copy under the given parent, and Release cleans the element up and parks it
 * under a hidden root for a later Get. The pool is static state, so the fixture points it at a
 * temporary folder, resets it and registers its templates before a test calls Init.
 */
#include "ui/Pool.h"

#include "app/GameScenes.h"

#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/core/SceneManager.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "ui/Blocker.h"
#include "ui/Element.h"
#include "ui/IReceiveble.h"
#include "ui/IReleasable.h"
#include "ui/LoadingBlocker.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace orvia {
namespace {

// A pooled element that counts how it is handed around and cleans itself up when released.
class TestItem final : public Element, public virtual IReceiveble, public virtual IReleasable {
public:
    // The counters tell a real hand-over from an ignored one: releasing an idle item again must
    // leave this pair unchanged.
    int received = 0;
    int released = 0;
    std::string label;

    void OnReceive() override { ++received; }
    // Undoes only the label and the scale. The position is not touched here, yet it reads zero
    // after a release, so that part is the pool's work.
    void OnRelease() override {
        ++released;
        label.clear();
        GetNode()->SetLocalScale(1.0f);
    }
};

// Elements whose templates go wrong in the ways the pool reports.
class BrokenItem final : public Element {};
class ForgetfulItem final : public Element {};
// Has a registered template but no entry in the asset, which is enough for Get to fail.
class UnlistedItem final : public Element {};

// Counts template runs, so a test can tell a new copy from a reused one. It is global and
// therefore zeroed by the fixture.
int builtItems = 0;

void BuildTestItem(Node& node) {
    ++builtItems;
    node.AddComponent<TestItem>();
}

class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        builtItems = 0;
        // Has to be written before Init reads it. With counts of 0 Init builds no items, so
        // builtItems counts only what Get builds. NoSuchTemplate is there for the error that Init
        // logs.
        testing::WriteText(resources / "UI/Pool.json", R"({
            "_objects": [
                { "Element": "TestItem", "PrePoolCount": 0 },
                { "Element": "BrokenItem", "PrePoolCount": 0 },
                { "Element": "ForgetfulItem", "PrePoolCount": 0 },
                { "Element": "NoSuchTemplate", "PrePoolCount": 3 }
            ]
        })");
        Paths::SetResourcesDir(resources.Path());
        Pool::Reset();
        Pool::RegisterTemplate<TestItem>("TestItem", &BuildTestItem);
        Pool::RegisterTemplate<BrokenItem>("BrokenItem", [](Node&) { throw std::runtime_error("no artwork"); });
        Pool::RegisterTemplate<ForgetfulItem>("ForgetfulItem", [](Node&) {});
        Pool::RegisterTemplate<UnlistedItem>("UnlistedItem", [](Node& node) { node.AddComponent<UnlistedItem>(); });
    }

    ~PoolTest() override {
        // The destructor body runs before the members go, so the pool is reset while the
        // application and its nodes still exist, and the folder setting is dropped before the
        // temporary folder.
        Pool::Reset();
        Paths::SetResourcesDir({});
    }

    testing::TempFolder resources;
    test::TestApplication app;
};

TEST_F(PoolTest, AnEmptyStackMakesACopyAndAReleasedElementIsTakenAgain) {
    Pool::Init();
    Node* parent = app.SceneRoot()->CreateChild("List");
    parent->CreateChild("Header");
    TestItem* item = Pool::Get<TestItem>(parent);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(builtItems, 1);
    EXPECT_EQ(item->GetNode()->Parent(), parent);
    EXPECT_EQ(item->GetNode()->SiblingIndex(), 1) << "it becomes the last child";
    EXPECT_TRUE(item->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(item->received, 1);

    Pool::Release(item);
    EXPECT_EQ(item->released, 1);
    EXPECT_EQ(item->GetNode()->Parent(), Pool::Root());
    EXPECT_EQ(Pool::IdleCount<TestItem>(), 1u);
    EXPECT_EQ(Pool::Get<TestItem>(parent), item);
    EXPECT_EQ(builtItems, 1) << "no second copy";
    EXPECT_EQ(item->received, 2);
}

TEST_F(PoolTest, TheLastReleasedElementIsTheFirstTaken) {
    Pool::Init();
    Node* parent = app.SceneRoot()->CreateChild("List");
    TestItem* a = Pool::Get<TestItem>(parent);
    TestItem* b = Pool::Get<TestItem>(parent);
    ASSERT_NE(a, b);
    Pool::Release(a);
    Pool::Release(b);
    EXPECT_EQ(Pool::Get<TestItem>(parent), b);
    EXPECT_EQ(Pool::Get<TestItem>(parent), a);
    EXPECT_EQ(builtItems, 2);
}

TEST_F(PoolTest, AReleasedElementIsResetAndParkedUnderTheHiddenHolder) {
    Pool::Init();
    Node* parent = app.SceneRoot()->CreateChild("List");
    TestItem* item = Pool::Get<TestItem>(parent);
    item->label = "Lamp";
    item->GetNode()->SetLocalScale(1.7f);
    item->GetNode()->SetAnchoredPosition({120.0f, -40.0f});
    // Releases through the node instead of the element; the pool finds the pooled element on it
    // and treats it the same way.
    Pool::Release(item->GetNode());
    EXPECT_TRUE(item->label.empty());
    EXPECT_FLOAT_EQ(item->GetNode()->LocalScale().x, 1.0f);
    EXPECT_EQ(item->GetNode()->LocalPosition(), Vec2(0.0f));
    // Hidden by the holder, not deactivated itself: under an active parent it shows at once.
    EXPECT_TRUE(item->GetNode()->ActiveSelf());
    EXPECT_FALSE(item->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(Pool::Root()->Name(), "Pool");
    EXPECT_FALSE(Pool::Root()->ActiveSelf());
    EXPECT_EQ(Pool::Root()->Parent(), app.PersistentRoot());

    // A second release of an idle element changes nothing (it must not be handed out twice).
    Pool::Release(item);
    EXPECT_EQ(item->released, 1);
    EXPECT_EQ(Pool::IdleCount<TestItem>(), 1u);
}

TEST_F(PoolTest, ReleasingSomethingThatIsNotPooledDoesNothing) {
    Pool::Init();
    Node* parent = app.SceneRoot()->CreateChild("List");
    Node* plain = parent->CreateChild("Plain");
    Pool::Release(plain);
    // A null node is ignored, like a node that holds no pooled element.
    Pool::Release(static_cast<Node*>(nullptr));
    EXPECT_EQ(plain->Parent(), parent);
    EXPECT_EQ(Pool::Root()->ChildCount(), 0u);
}

TEST_F(PoolTest, AnElementLeftInASceneDiesWithItAndIsForgotten) {
    SceneManager::Register("Other", [](Node&) {});
    Pool::Init();
    TestItem* kept = Pool::Get<TestItem>(app.SceneRoot());
    Pool::Release(kept);
    // Takes the kept element back off the stack, so left and kept are the same item, and the next
    // Get has to build a second one. The Handle can still be asked after the scene load has
    // destroyed the item, when a raw pointer would dangle.
    Handle<TestItem> left(Pool::Get<TestItem>(app.SceneRoot()));
    TestItem* idle = Pool::Get<TestItem>(app.SceneRoot());
    Pool::Release(idle);
    SceneManager::LoadScene("Other");
    EXPECT_FALSE(left.IsAlive());
    EXPECT_EQ(Pool::IdleCount<TestItem>(), 1u) << "idle elements survive the scene load";
    EXPECT_EQ(Pool::Get<TestItem>(app.SceneRoot()), idle);
    // The stack is empty again and the item lost with the scene is not offered, so a third copy is
    // built: one for kept, one for idle and this one.
    TestItem* fresh = Pool::Get<TestItem>(app.SceneRoot());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(builtItems, 3);
}

TEST_F(PoolTest, FailuresAreLoggedAndGiveNothing) {
    struct Case {
        const char* name;
        // Each Get returns a different pointer type; casting to void* lets one table hold them
        // all.
        std::function<void*()> get;
        const char* message;
    };
    const Case cases[] = {
        {"class without a template in the asset", [] { return static_cast<void*>(Pool::Get<UnlistedItem>(nullptr)); },
         "[Pool] Missing reference on object UnlistedItem"},
        {"template that forgets its component", [] { return static_cast<void*>(Pool::Get<ForgetfulItem>(nullptr)); },
         "[Pool] Script ForgetfulItem not associated on object ForgetfulItem"},
        {"template that fails to build", [] { return static_cast<void*>(Pool::Get<BrokenItem>(nullptr)); },
         "[Pool] Can't create element BrokenItem"},
    };
    LogCapture init;
    Pool::Init();
    EXPECT_TRUE(init.Contains("[Pool] No template is registered for element NoSuchTemplate"));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Opened anew for each row, so an expected message cannot come from Init or an earlier
        // row.
        LogCapture log;
        EXPECT_EQ(row.get(), nullptr);
        EXPECT_TRUE(log.Contains(row.message));
    }
    EXPECT_EQ(Pool::Root()->ChildCount(), 0u) << "failed copies leave nothing behind";
}

TEST_F(PoolTest, StartUpCopiesFollowTheAssetAndAFailingEntryStopsEarly) {
    testing::WriteText(resources / "UI/Pool.json", R"({
        "_objects": [
            { "Element": "TestItem", "PrePoolCount": 3 },
            { "Element": "BrokenItem", "PrePoolCount": 4 },
            { "Element": "TestItem", "PrePoolCount": 2 }
        ]
    })");
    // Reset leaves the registered templates in place: none is registered again here, yet Init can
    // build from them.
    Pool::Reset();
    LogCapture log;
    Pool::Init();
    // The second TestItem entry replaces the first and empties its stack.
    EXPECT_EQ(Pool::IdleCount<TestItem>(), 2u);
    // 3 copies for the first entry and 2 for its replacement. The BrokenItem template throws and
    // never touches the counter.
    EXPECT_EQ(builtItems, 5);
    EXPECT_EQ(Pool::IdleCount<BrokenItem>(), 0u);
    // One failed copy logs two errors, so trying all 4 would log eight.
    EXPECT_EQ(log.Messages(spdlog::level::err).size(), 2u) << "one failed copy and its exception, then the entry stops";
    const int before = builtItems;
    ASSERT_NE(Pool::Get<TestItem>(app.SceneRoot()), nullptr);
    EXPECT_EQ(builtItems, before) << "taken from the start-up copies";
}

TEST_F(PoolTest, AMissingAssetGivesAnEmptyPool) {
    // The folder does not exist, so Init finds no asset. Registered templates alone hand nothing
    // out: the Get below fails for want of an entry.
    Paths::SetResourcesDir(resources / "nowhere");
    Pool::Reset();
    LogCapture log;
    Pool::Init();
    EXPECT_TRUE(Pool::Instance().Objects().empty());
    EXPECT_TRUE(log.Contains("Created new Pool"));
    EXPECT_EQ(Pool::Get<TestItem>(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("[Pool] Missing reference on object TestItem"));
}

// Runs without the fixture, so the resources folder is not redirected and the game's own
// registrations are used. It therefore resets the pool itself, before registering and again at the
// end, to leave no elements for other tests.
TEST(PoolAssetTest, TheShippedAssetNamesOnlyTemplatesTheGameRegisters) {
    test::TestApplication app;
    Pool::Reset();
    GameScenes::RegisterPoolTemplates();
    LogCapture log;
    Pool::Init();
    EXPECT_EQ(Pool::IdleCount<Blocker>(), 2u);
    // One for a scene switch and one for the loading scene's own indicator.
    EXPECT_EQ(Pool::IdleCount<LoadingBlocker>(), 2u);
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty());
    EXPECT_TRUE(log.Messages(spdlog::level::warn).empty());
    Pool::Reset();
}

}  // namespace
}  // namespace orvia
