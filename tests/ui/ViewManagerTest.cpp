/*
 * Runs a view manager through building its views from templates, opening one and closing it again.
 * The fixture resets the static state of UIManager and Pool around each test, and MakeManager
 * hands the templates to a fresh manager and steps a frame before the test looks at it. Views wait
 * inactive under the manager's pool object, move under the manager's own node while open, and
 * return when closed.
 */
#include "ui/ViewManager.h"

#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "tasks/TasksUtils.h"
#include "ui/Pool.h"
#include "ui/UIManager.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

// Views without animations, and a manager without a backdrop, as a second stack of views
// beside the popups would be.
class PanelView final : public View {};
// A second class is needed because the manager keeps one view per class and looks views up by
// class.
class OtherView final : public View {};

class PanelManager final : public ViewManager<View> {
public:
    // Init returns a task that nobody here awaits, so it is handed to AvoidUnobserved instead of
    // being dropped.
    void Awake() override { TasksUtils::AvoidUnobserved(Init()); }
};

LayoutTemplate Panel(const char* name) {
    return LayoutTemplate(name, [](Node& node) { node.AddComponent<PanelView>(); });
}

class ViewManagerTest : public ::testing::Test {
protected:
    // A 3:4 tablet, so the wide templates are chosen.
    ViewManagerTest() : app(768, 1024) {
        // Both hold static state, so anything left by an earlier test would show up here, for
        // example in the count of view managers.
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
    }
    // This body runs before the app member is destroyed, so the pool and the manager registry are
    // reset while the application still exists.
    ~ViewManagerTest() override {
        Pool::Reset();
        UIManager::ResetState();
    }

    // The views must be set before the frame is stepped, since the tests expect a fully
    // initialised manager on return. The returned pointer is not owned by the caller; the
    // component belongs to its node.
    PanelManager* MakeManager(std::vector<VariableViews<View>> views) {
        Node* node = app.SceneRoot()->CreateChild("Panels");
        node->AddComponent<Canvas>();
        auto* manager = node->AddComponent<PanelManager>();
        manager->SetPopups(std::move(views));
        app.StepFrames(1);
        return manager;
    }

    test::TestApplication app;
};

TEST_F(ViewManagerTest, BuildsOneViewPerClassFromTheTemplateTheScreenCallsFor) {
    LogCapture log;
    PanelManager* manager = MakeManager({
        VariableViews<View>(Panel("PanelDefault"), Panel("PanelTall"), Panel("PanelWide")),
        VariableViews<View>(Panel("PanelAgain")),
        VariableViews<View>(LayoutTemplate("NotAView", [](Node&) {})),
        VariableViews<View>(LayoutTemplate()),
        VariableViews<View>(LayoutTemplate("Other", [](Node& node) { node.AddComponent<OtherView>(); })),
    });
    ASSERT_TRUE(manager->IsInited());
    ASSERT_NE(manager->GetView<PanelView>(), nullptr);
    // 768 / 1024 is 0.75, which counts as a wide screen, so the third template wins over the
    // default and the tall one.
    EXPECT_EQ(manager->GetView<PanelView>()->GetNode()->Name(), "PanelWide");
    EXPECT_NE(manager->GetView<OtherView>(), nullptr);
    // Five entries go in and three drop out: PanelAgain repeats a class, NotAView has no view on
    // its root, and one entry has no template. That leaves PanelWide and Other.
    EXPECT_EQ(manager->PoolObject()->ChildCount(), 2u) << "the second panel and the broken entries are left out";
    EXPECT_TRUE(log.Contains("[ViewManager] Template PanelAgain is a second view of the same class"));
    EXPECT_TRUE(log.Contains("[ViewManager] Template NotAView has no View on its root"));
    EXPECT_TRUE(log.Contains("[ViewManager] A view entry of Views has no template"));
    EXPECT_EQ(manager->Blocker(), nullptr);
    EXPECT_EQ(UIManager::ViewManagers().size(), 1u);
}

TEST_F(ViewManagerTest, AnOpenedViewFillsTheManagerAndGoesBackToTheHolderWhenClosed) {
    PanelManager* manager = MakeManager({VariableViews<View>(Panel("Panel")), VariableViews<View>(
        LayoutTemplate("Other", [](Node& node) { node.AddComponent<OtherView>(); }))});
    Node* node = manager->GetView<PanelView>()->GetNode();
    // An odd size and scale are set first, so the checks after opening prove that the manager
    // stretches the view to itself and puts the scale back to 1.
    node->SetSizeDelta({10.0f, 20.0f});
    node->SetLocalScale(0.5f);

    Task<IViewFlow*> opened = manager->OpenView<PanelView>(false);
    EXPECT_TRUE(opened.IsCompleted()) << "a view without an animation opens at once";
    EXPECT_EQ(opened.Result(), nullptr) << "a plain view is no IViewFlow";
    EXPECT_EQ(node->Parent(), manager->GetNode());
    EXPECT_TRUE(node->ActiveSelf());
    EXPECT_EQ(node->Size(), manager->GetNode()->Size());
    EXPECT_EQ(node->LocalScale(), Vec2(1.0f));
    EXPECT_EQ(manager->Top(), manager->GetView<PanelView>());
    EXPECT_FALSE(manager->IsTransition());

    Task<> closed = manager->CloseView(manager->GetView<PanelView>());
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_FALSE(node->ActiveSelf());
    EXPECT_EQ(node->Parent(), manager->PoolObject());
    EXPECT_EQ(manager->Top(), nullptr);

    // Closing a view that is not open runs its close steps again all the same.
    int closeCompletes = 0;
    ScopedSubscription<View*> counting(View::CloseComplete(), [&](View*) { ++closeCompletes; });
    Task<> again = manager->CloseView(manager->GetView<OtherView>());
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_EQ(closeCompletes, 1);
}

}  // namespace
}  // namespace orvia
