#include "mainscreen/MyLevelsPopup.h"

#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int AnimationFrames = 19;

class MyLevelsPopupTest : public ::testing::Test {
protected:
    MyLevelsPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({MyLevelsPopup::Template()});
        app.StepFrames(1);
        popup = manager->GetView<MyLevelsPopup>();
    }

    ~MyLevelsPopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
    }

    IViewFlow* Open(std::shared_ptr<const DataMap::LevelList> levels) {
        IViewFlow* flow = PopupManager::Open<MyLevelsPopup>(std::move(levels), true);
        app.StepFrames(AnimationFrames);
        return flow;
    }

    void Close() {
        PopupManager::Close(popup);
        app.StepFrames(AnimationFrames + 1);
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    MyLevelsPopup* popup = nullptr;
};

TEST_F(MyLevelsPopupTest, TheEmptyPictureShowsExactlyWhileNoLevelIsStarted) {
    auto level = std::make_shared<Level>(LevelConfig{{"city"}, "previews/tower.jpg", "levels/tower", 1},
                                         *GameConfig::ParseDate("2026-01-01"));
    struct Case {
        const char* name;
        std::shared_ptr<const DataMap::LevelList> levels;
        bool showsEmpty;
    };
    const Case cases[] = {
        {"none given", nullptr, true},
        {"empty set", std::make_shared<const DataMap::LevelList>(), true},
        {"one level", std::make_shared<const DataMap::LevelList>(DataMap::LevelList{level}), false},
        {"empty again", std::make_shared<const DataMap::LevelList>(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.levels);
        EXPECT_EQ(popup->Data(), c.levels);
        ASSERT_NE(popup->DefaultStateContainer(), nullptr);
        EXPECT_EQ(popup->DefaultStateContainer()->ActiveSelf(), c.showsEmpty);
        ASSERT_NE(popup->LevelsArea(), nullptr);
        EXPECT_TRUE(popup->LevelsArea()->ActiveInHierarchy());
        Close();
    }
}

TEST_F(MyLevelsPopupTest, ThePanelTakesMostOfTheScreenAndItsCloseButtonClosesIt) {
    IViewFlow* flow = Open(nullptr);
    ASSERT_EQ(PopupManager::TopPopup(), popup);
    const Node* area = popup->LevelsArea();
    const Rect screen{0.0f, 0.0f, 540.0f, 960.0f};
    const Vec2 top = Canvas::LocalToScreen(*area, area->LocalRect().Max());
    const Vec2 bottom = Canvas::LocalToScreen(*area, area->LocalRect().Min());
    EXPECT_GT(bottom.y - top.y, screen.height * 0.5f) << "room for several rows of levels";
    EXPECT_TRUE(screen.Contains(top));
    EXPECT_TRUE(screen.Contains(bottom));

    const Task<> closed = flow->WaitForClose();
    Tap("PopupManager/MyLevelsPopup/Frame/Close");
    app.StepFrames(AnimationFrames + 1);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

}  // namespace
}  // namespace orvia
