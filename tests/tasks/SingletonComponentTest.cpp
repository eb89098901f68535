/*
 * Checks how a component class with one instance per process is found, created, adopted or refused
 * through Instance() and SetInstance(). The tests place components under SceneManager::SceneRoot()
 * or leave the scene without one, then compare the pointer they get back and the node that carries
 * it. The fixture supplies the captured log and a loop whose Frame() is run before destroyed nodes
 * are counted.
 */
#include "tasks/SingletonComponent.h"

#include "engine/core/SceneManager.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

namespace orvia {

// A process-wide service component, as the attribution analytics component is.
class AttributionService : public SingletonComponent<AttributionService> {
public:
    int value = 0;
};

namespace {

using test::TaskTestLoop;

class SingletonComponentTest : public ::testing::Test {
protected:
    LogCapture log;
    TaskTestLoop loop;
};

TEST_F(SingletonComponentTest, IsCreatedOnAPersistentNodeNamedAfterTheClass) {
    AttributionService* service = AttributionService::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetNode()->Name(), "AttributionService");
    EXPECT_EQ(service->GetNode()->Parent(), SceneManager::PersistentRoot());
    EXPECT_EQ(AttributionService::Instance(), service);
}

TEST_F(SingletonComponentTest, OneFoundInTheSceneIsRegisteredAndRenamed) {
    Node* holder = SceneManager::SceneRoot()->CreateChild("Analytics");
    AttributionService* placed = holder->AddComponent<AttributionService>();
    EXPECT_EQ(AttributionService::Instance(), placed);
    // Adoption changes the node itself: "Analytics" is replaced by the class name, and no error is
    // logged because one placed component is allowed.
    EXPECT_EQ(holder->Name(), "AttributionService");
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty());
}

TEST_F(SingletonComponentTest, DuplicatesAreAllDestroyedAndReplaced) {
    AttributionService* a = SceneManager::SceneRoot()->CreateChild("A")->AddComponent<AttributionService>();
    AttributionService* b = SceneManager::SceneRoot()->CreateChild("B")->AddComponent<AttributionService>();
    AttributionService* service = AttributionService::Instance();
    ASSERT_NE(service, nullptr);
    // From here a and b are compared as addresses only, never dereferenced, since their nodes are
    // to be destroyed.
    EXPECT_NE(service, a);
    EXPECT_NE(service, b);
    EXPECT_EQ(log.Messages(spdlog::level::err),
              std::vector<std::string>{
                  "You have more than one AttributionService in the scene. You only need 1, it's a singleton!"});
    // The child count is read after a frame, and the replacement has to outlive that same frame.
    loop.Frame();
    EXPECT_EQ(SceneManager::SceneRoot()->ChildCount(), 0u);
    EXPECT_EQ(AttributionService::Instance(), service);
}

TEST_F(SingletonComponentTest, ASecondSelfRegistrationRemovesTheNewcomer) {
    AttributionService* first = SceneManager::SceneRoot()->CreateChild("First")->AddComponent<AttributionService>();
    AttributionService::SetInstance(first);
    EXPECT_EQ(first->GetNode()->Parent(), SceneManager::PersistentRoot()) << "kept across scene loads";

    Node* secondNode = SceneManager::SceneRoot()->CreateChild("Second");
    AttributionService* second = secondNode->AddComponent<AttributionService>();
    AttributionService::SetInstance(second);
    // No frame has run yet, so the node still exists and can be asked whether it is marked for
    // destruction.
    EXPECT_TRUE(secondNode->IsDestroying());
    EXPECT_EQ(AttributionService::Instance(), first);
}

TEST_F(SingletonComponentTest, NoNewInstanceWhileTheApplicationCloses) {
    // Losing the MainThreadHelper's node is what counts as closing here; Instance() must then
    // answer null instead of creating a service.
    Node::DestroyImmediate(MainThreadHelper::Instance()->GetNode());
    EXPECT_EQ(AttributionService::Instance(), nullptr);
}

}  // namespace
}  // namespace orvia
