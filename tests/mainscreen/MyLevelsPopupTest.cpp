#include "mainscreen/MyLevelsPopup.h"

#include "content/Category.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/widgets/Text.h"
#include "level/LevelScreenView.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelInfoPopup.h"
#include "mainscreen/LevelListTestSupport.h"
#include "mainscreen/LevelsScrollView.h"
#include "save/DataStorage.h"
#include "support/TempFolder.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include "app/GameFlowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Localization::Texts;
using LevelList = DataMap::LevelList;

// The panel's half-second slide at 60 frames per second, and a couple of frames for the wait
// that follows it.
constexpr int AnimationFrames = 33;

std::vector<std::string> Names(const std::vector<std::shared_ptr<Level>>& levels) {
    std::vector<std::string> names;
    for (const auto& level : levels) {
        names.push_back(level->Name());
    }
    return names;
}

// The popup manager with the started-levels popup and the level information popup above a
// scene with the level grid's cells in the element pool, a data folder for progress files and a
// content server for the previews.
class MyLevelsPopupTest : public ::testing::Test {
protected:
    MyLevelsPopupTest() {
        testing::UseShippedTextsAndPool(resources);
        UIManager::ResetState();
        manager = PopupManager::Create({MyLevelsPopup::Template(), LevelInfoPopup::Template()});
        scene.App().StepFrames(1);
        popup = manager->GetView<MyLevelsPopup>();
    }

    ~MyLevelsPopupTest() override {
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
        Texts::Unload();
    }

    test::TestApplication& App() { return scene.App(); }

    IViewFlow* Open(std::shared_ptr<const LevelList> levels) {
        IViewFlow* flow = PopupManager::Open<MyLevelsPopup>(std::move(levels), true);
        App().StepFrames(AnimationFrames);
        return flow;
    }

    void Close() {
        PopupManager::Close(popup);
        App().StepFrames(AnimationFrames);
    }

    void Tap(const Node& node) { scene.Touches().Tap(orvia::Canvas::LocalToScreen(node, node.LocalRect().Center())); }

    void Tap(const std::string& path) {
        const Node* node = App().Find(path);
        ASSERT_NE(node, nullptr) << path;
        Tap(*node);
    }

    // A level started `minutesAgo` minutes before now (the progress records the wall clock),
    // with one item.
    std::shared_ptr<Level> StartedAt(const std::string& name, int minutesAgo) {
        auto level = testing::LevelScene::MakeLevel(name);
        App().Clock().AdvanceWall(-std::chrono::minutes(minutesAgo));
        level->ProgressState().Init({"kite"}, 1);
        App().Clock().AdvanceWall(std::chrono::minutes(minutesAgo));
        return level;
    }

    static std::shared_ptr<const LevelList> Set(LevelList levels) {
        return std::make_shared<const LevelList>(std::move(levels));
    }

    // The levels of the grid's cells, top to bottom and left to right.
    std::vector<std::string> CellsOnScreen() const {
        const LevelsScrollView::Grid* grid = popup->LevelBar()->GetGrid();
        std::vector<const LevelButton*> cells;
        for (int i = 0; grid && i < grid->PoolSize(); ++i) {
            cells.push_back(grid->Cell(i));
        }
        std::sort(cells.begin(), cells.end(), [](const LevelButton* a, const LevelButton* b) {
            const Rect ra = a->GetNode()->WorldRect();
            const Rect rb = b->GetNode()->WorldRect();
            return ra.y != rb.y ? ra.y > rb.y : ra.x < rb.x;
        });
        std::vector<std::string> names;
        for (const LevelButton* cell : cells) {
            names.push_back(cell->Data() ? cell->Data()->Name() : "-");
        }
        return names;
    }

    // The level buttons taken from the pool that still sit in the grid.
    int ButtonsInGrid() const {
        std::vector<LevelButton*> buttons;
        popup->LevelBar()->Content()->GetComponentsInChildren<LevelButton>(buttons);
        return static_cast<int>(buttons.size());
    }

    // Before the scene, so that it outlives the scene's application.
    testing::TempFolder resources;
    testing::LevelScene scene;
    PopupManager* manager = nullptr;
    MyLevelsPopup* popup = nullptr;
};

TEST_F(MyLevelsPopupTest, TheEmptyPictureShowsExactlyWhileNoLevelIsStarted) {
    const auto level = StartedAt("tower", 1);
    struct Case {
        const char* name;
        std::shared_ptr<const LevelList> levels;
        bool showsEmpty;
    };
    const Case cases[] = {
        {"none given", nullptr, true},
        {"empty set", Set({}), true},
        {"one level", Set({level}), false},
        {"empty again", Set({}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.levels);
        EXPECT_EQ(popup->Data(), c.levels);
        ASSERT_NE(popup->DefaultStateContainer(), nullptr);
        EXPECT_EQ(popup->DefaultStateContainer()->ActiveSelf(), c.showsEmpty);
        ASSERT_NE(popup->EmptyMessage(), nullptr);
        EXPECT_EQ(popup->EmptyMessage()->GetText(), Localization::Texts::Message_GalleryEmpty()) << "it says why";
        EXPECT_FALSE(popup->EmptyMessage()->GetText().empty());
        ASSERT_NE(popup->LevelsArea(), nullptr);
        EXPECT_TRUE(popup->LevelsArea()->ActiveInHierarchy());
        // The grid shows the set: nothing for an empty one.
        EXPECT_EQ(popup->LevelBar()->DataSource().size(), c.levels ? c.levels->size() : 0u);
        EXPECT_EQ(ButtonsInGrid(), c.showsEmpty ? 0 : 1);
        Close();
    }
}

TEST_F(MyLevelsPopupTest, TheEmptyPanelEndsBelowItsWordsOnScreenAndItsCloseButtonClosesIt) {
    IViewFlow* flow = Open(nullptr);
    ASSERT_EQ(PopupManager::TopPopup(), popup);
    const Node* panel = popup->LevelsArea()->Parent()->Parent();
    const Rect screen{0.0f, 0.0f, 540.0f, 960.0f};
    const Vec2 top = orvia::Canvas::LocalToScreen(*panel, panel->LocalRect().Max());
    const Vec2 bottom = orvia::Canvas::LocalToScreen(*panel, panel->LocalRect().Min());
    EXPECT_LT(bottom.y - top.y, screen.height * 0.6f) << "no screen of white around the empty state";
    EXPECT_TRUE(screen.Contains(top));
    EXPECT_TRUE(screen.Contains(bottom));
    const Node* words = popup->EmptyMessage()->GetNode();
    EXPECT_LE(orvia::Canvas::LocalToScreen(*words, words->LocalRect().Min()).y, bottom.y) << "the words fit in";

    const Task<> closed = flow->WaitForClose();
    Tap("PopupManager/MyLevelsPopup/Frame/Close");
    App().StepFrames(AnimationFrames);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(MyLevelsPopupTest, TheLevelsAreListedTheMostRecentlyStartedFirst) {
    // Given in no particular order; "dock" and "pier" were started at the same moment and keep
    // the order they came in.
    const LevelList levels = {StartedAt("garden", 30), StartedAt("harbour", 2), StartedAt("dock", 10),
                              StartedAt("market", 45), StartedAt("pier", 10), StartedAt("tower", 1)};
    const std::vector<std::string> expected = {"tower", "harbour", "dock", "pier", "garden", "market"};
    EXPECT_EQ(Names(MyLevelsPopup::NewestFirst(levels)), expected);

    Open(Set(levels));
    EXPECT_EQ(Names(popup->LevelBar()->DataSource()), expected);
    // On screen: the one played last at the top left, then along the rows.
    const int columns = popup->LevelBar()->LayoutSettings().Columns;
    ASSERT_EQ(columns, 2) << "two cards a row in the panel";
    EXPECT_EQ(CellsOnScreen(), expected);
    const auto panelHeight = [this] { return popup->LevelsArea()->Parent()->Parent()->Size().y; };
    const float threeRows = panelHeight();
    Close();

    // The popup keeps the set it was given; the grid starts at the top again each time, and the
    // panel ends below its one row of cards.
    Open(Set({levels[0], levels[1]}));
    EXPECT_EQ(CellsOnScreen(), (std::vector<std::string>{"harbour", "garden"}));
    EXPECT_LT(panelHeight(), threeRows);
}

TEST_F(MyLevelsPopupTest, LevelsWhoseProgressWasNotReadYetAreReadFirstAndFallIntoPlace) {
    // Started in an earlier run: their progress files are on disk, but nothing of them is read
    // yet, as when the catalogue lists them from their files alone.
    const LevelList earlier = {StartedAt("garden", 30), StartedAt("harbour", 2), StartedAt("market", 45)};
    for (const auto& level : earlier) {
        ASSERT_TRUE(scene.Pump([&] { return std::filesystem::exists(DataStorage::LevelProgressPath(level->Name())); }));
    }
    LevelList unread;
    for (const auto& level : earlier) {
        unread.push_back(testing::LevelScene::MakeLevel(level->Name()));
    }
    // One of this run is known already.
    unread.insert(unread.begin(), StartedAt("tower", 20));

    PopupManager::Open<MyLevelsPopup>(Set(unread), true);
    ASSERT_TRUE(scene.Pump([&] { return popup->LevelBar()->GetGrid() && !popup->LevelBar()->DataSource().empty(); }));
    EXPECT_EQ(Names(popup->LevelBar()->DataSource()), (std::vector<std::string>{"harbour", "tower", "garden", "market"}));
    App().StepFrames(AnimationFrames);
    EXPECT_EQ(CellsOnScreen(), (std::vector<std::string>{"harbour", "tower", "garden", "market"}));
}

TEST_F(MyLevelsPopupTest, ThePanelSlidesInFromTheLeftAndBackOut) {
    Node* panel = popup->Container();
    ASSERT_EQ(panel, popup->GetNode()->Find("Frame"));
    const Node* node = popup->GetNode();

    const Task<> opened = popup->WaitForOpen();
    PopupManager::Open<MyLevelsPopup>(Set({StartedAt("tower", 1)}), true);
    const float width = node->Size().x;
    ASSERT_GT(width, 0.0f);
    EXPECT_EQ(popup->HiddenPosition(), Vec2(-width, 0.0f)) << "one screen width to the left";
    EXPECT_EQ(panel->AnchoredPosition(), popup->HiddenPosition());
    std::vector<float> xs{panel->AnchoredPosition().x};
    for (int frame = 0; frame < 40 && !opened.IsCompleted(); ++frame) {
        App().StepFrames(1);
        xs.push_back(panel->AnchoredPosition().x);
        ASSERT_FLOAT_EQ(node->LocalScale().x, 1.0f) << "the popup does not grow as well";
    }
    ASSERT_TRUE(opened.IsCompleted());
    EXPECT_GE(xs.size(), 31u) << "half a second";
    EXPECT_LE(xs.size(), 34u);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_FLOAT_EQ(xs.back(), 0.0f);
    // Sine ease-out: past the middle at half time.
    EXPECT_GT(xs[15], -0.5f * width);
    // While hidden the whole panel is off screen.
    const float panelWidth = panel->Size().x;
    EXPECT_LT(-width + 0.5f * panelWidth, -0.5f * width);

    const Task<> closed = popup->WaitForClose();
    PopupManager::Close(popup);
    App().StepFrames(15);
    // Sine ease-in: still short of the middle at half time, the cells still there.
    EXPECT_GT(panel->AnchoredPosition().x, -0.5f * width);
    EXPECT_LT(panel->AnchoredPosition().x, 0.0f);
    EXPECT_EQ(ButtonsInGrid(), 1);
    ASSERT_TRUE(App().RunUntil([&] { return closed.IsCompleted(); }, 40));
    EXPECT_EQ(panel->AnchoredPosition(), popup->HiddenPosition());
    EXPECT_EQ(ButtonsInGrid(), 0) << "the cells went back to the pool once closed";
}

TEST_F(MyLevelsPopupTest, ATapOnALevelOpensItsInformationAboveTheList) {
    LevelButton::SetLevelOpener([](const std::shared_ptr<Level>& level) { FAIL() << level->Name() << " opened directly"; });
    const LevelList levels = {StartedAt("harbour", 5), StartedAt("tower", 1)};
    Open(Set(levels));
    const LevelsScrollView::Grid* grid = popup->LevelBar()->GetGrid();
    ASSERT_NE(grid, nullptr);
    const LevelButton* harbour = nullptr;
    for (int i = 0; i < grid->PoolSize(); ++i) {
        if (grid->Cell(i)->Data() == levels[0]) {
            harbour = grid->Cell(i);
        }
    }
    ASSERT_NE(harbour, nullptr);
    Tap(*harbour->GetNode());
    App().StepFrames(AnimationFrames);
    auto* info = dynamic_cast<LevelInfoPopup*>(PopupManager::TopPopup());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Data(), levels[0]);
    ASSERT_EQ(manager->Stack().size(), 2u) << "the list stays open beneath";
    EXPECT_EQ(manager->Stack().front().Get(), popup);
    EXPECT_EQ(popup->LevelBar()->LastSelectedItem(), 1);

    // Closing the information returns to the list as it was.
    PopupManager::Close(info);
    App().StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), popup);
    EXPECT_EQ(CellsOnScreen(), (std::vector<std::string>{"tower", "harbour"}));
    LevelButton::SetLevelOpener(nullptr);
}

// The real game against the demonstration content: two levels started one after the other, the
// list opened as the main screen's button opens it, the older level tapped and started over.
TEST(MyLevelsPopupGameTest, TheOlderLevelTappedInTheListStartsOverInTheLevelScreen) {
    test::GameFlow flow;
    flow.AcceptConsentBeforeStart();
    flow.Start();
    ASSERT_TRUE(flow.PumpUntilScene("Main"));
    const std::vector<std::shared_ptr<Level>>& all = DataMap::GetCategory(DataMap::AllCategoryName)->Levels();
    ASSERT_GE(all.size(), 2u);
    const std::shared_ptr<Level> older = all[0];
    const std::shared_ptr<Level> newer = all[1];
    for (const auto& level : {older, newer}) {
        ASSERT_TRUE(flow.Pump([&] { return !level->Progress().IsInited() || level->ProgressState().HasData(); }));
        level->ProgressState().Init({"kite", "lamp"}, level->ContentVersion());
        flow.App().Clock().AdvanceWall(std::chrono::minutes(3));
    }
    older->Progress().SetItem("kite", true);
    ASSERT_EQ(DataMap::StartedLevelsCount(), 2);

    PopupManager::Open<MyLevelsPopup>(DataMap::StartedLevels(), true);
    ASSERT_TRUE(flow.PumpUntilPopup<MyLevelsPopup>());
    auto* list = dynamic_cast<MyLevelsPopup*>(PopupManager::TopPopup());
    ASSERT_EQ(list->LevelBar()->DataSource(), (std::vector{newer, older})) << "the one started last first";
    const LevelsScrollView::Grid* grid = list->LevelBar()->GetGrid();
    ASSERT_NE(grid, nullptr);
    const LevelButton* cell = nullptr;
    for (int i = 0; i < grid->PoolSize(); ++i) {
        if (grid->Cell(i)->Data() == older) {
            cell = grid->Cell(i);
        }
    }
    ASSERT_NE(cell, nullptr);
    flow.TapNode(cell->GetNode());
    ASSERT_TRUE(flow.PumpUntilPopup<LevelInfoPopup>());
    auto* info = dynamic_cast<LevelInfoPopup*>(PopupManager::TopPopup());
    EXPECT_EQ(info->Data(), older);
    EXPECT_TRUE(info->PlayButton()->GetNode()->ActiveInHierarchy());
    EXPECT_TRUE(info->RestartButton()->GetNode()->ActiveInHierarchy());
    ASSERT_TRUE(flow.Pump([&] { return info->Preview()->Enabled(); })) << "the level's picture";

    flow.TapNode(info->RestartButton()->GetNode());
    EXPECT_EQ(older->Progress().FoundedCount(), 0) << "reset at the tap";
    ASSERT_TRUE(flow.PumpUntilScene(LevelScreenView::SceneName));
    EXPECT_EQ(dynamic_cast<LevelScreenView*>(UIManager::OpenedScene())->Data(), older);
    EXPECT_EQ(older->Progress().FoundedCount(), 0);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "both popups closed by the switch";
    ASSERT_TRUE(flow.Pump([&] { return !PopupManager::IsBlocked(); }));
    EXPECT_EQ(older->Preview().Holders(), 0) << "the popups gave the picture back";
}

}  // namespace
}  // namespace orvia
