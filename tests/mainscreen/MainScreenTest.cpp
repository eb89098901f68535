/*
 * Plays the started game through its main screen and checks which category and levels it lists,
 * what it remembers between openings, where taps lead and how it fits the window. A typical test
 * starts the game, switches the category by a tap or a call, pumps until the grid is filled and
 * compares level names with those of the catalogue. The helpers look the screen up through
 * UIManager on every call, so they go on working after the scene is replaced. The selected
 * category and level are static state of MainScreen, which the fixture therefore resets around
 * each test.
 */
#include "mainscreen/MainScreen.h"

#include "app/ExitPopup.h"
#include "content/Category.h"
#include "content/CategoryData.h"
#include "content/Level.h"
#include "level/LevelScreenView.h"
#include "level/ProgressIndicator.h"
#include "mainscreen/CategoryRoulette.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelInfoPopup.h"
#include "mainscreen/LevelsScrollView.h"
#include "mainscreen/MyLevelsPopup.h"
#include "mainscreen/NavigationBar.h"
#include "services/SettingsPopup.h"
#include "ui/MainScreenTransition.h"

#include "app/GameFlowSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

// The real game started against the demonstration content, up to its main screen.
class MainScreenTest : public ::testing::Test {
protected:
    // The flow member is built before this body runs and destroyed after the destructor's body, so
    // both resets happen while the game flow exists.
    MainScreenTest() { MainScreen::ResetState(); }
    ~MainScreenTest() override { MainScreen::ResetState(); }

    // Serves every level of the demonstration `copies` more times under other names (each copy
    // with a preview of its own, sharing the bundle), so that the categories outgrow the grid's
    // cells.
    void GrowCatalogue(int copies) {
        // The tests call this before StartGame, so that the game loads the grown configuration.
        const std::filesystem::path root = flow.ServerRoot();
        nlohmann::ordered_json config = nlohmann::ordered_json::parse(std::ifstream(root / "config.json"));
        for (auto& pack : config["Packs"]) {
            // The entries are added to a copy of the array, because appending to the one being
            // iterated would invalidate the loop's iterators. With two copies, a pack of levels A
            // and B becomes A, B, A1, A2, B1, B2.
            nlohmann::ordered_json levels = pack["Levels"];
            for (const auto& level : pack["Levels"]) {
                const std::filesystem::path preview = level["PreviewPath"].get<std::string>();
                for (int i = 1; i <= copies; ++i) {
                    std::filesystem::path copy = preview;
                    // For i = 1 a preview "tower.jpg" becomes "tower-copy1.jpg" in the same
                    // folder.
                    copy.replace_filename(preview.stem().string() + "-copy" + std::to_string(i) +
                                          preview.extension().string());
                    // Throws when the target exists already, so a second call on the same server
                    // root would fail here.
                    std::filesystem::copy_file(root / preview, root / copy);
                    nlohmann::ordered_json entry = level;
                    entry["PreviewPath"] = copy.generic_string();
                    levels.push_back(entry);
                }
            }
            pack["Levels"] = levels;
        }
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the game reads it.
        std::ofstream(root / "config.json") << config.dump(2);
    }

    // The id of the category, other than "all", that lists the most levels.
    static std::string LargestCategory() {
        // The strict comparison keeps the first of several equally large categories. The result is
        // an empty string when there is no category besides "all".
        std::shared_ptr<Category> largest;
        for (const std::shared_ptr<Category>& category : DataMap::Data()) {
            if (category->Id() != DataMap::AllCategoryName &&
                (!largest || category->Levels().size() > largest->Levels().size())) {
                largest = category;
            }
        }
        return largest ? largest->Id() : std::string();
    }

    void StartGame() {
        // A failed ASSERT in this helper leaves the helper, not the test that called it.
        flow.AcceptConsentBeforeStart();
        flow.Start();
        ASSERT_TRUE(flow.PumpUntilScene(MainScreen::SceneName));
        ASSERT_NE(Screen(), nullptr);
    }

    // Null while the opened scene is something else, such as the level screen. Grid() dereferences
    // the result, so it may be called only with the main screen open.
    static MainScreen* Screen() { return dynamic_cast<MainScreen*>(UIManager::OpenedScene()); }
    static LevelsScrollView::Grid* Grid() { return Screen()->LevelBar()->GetGrid(); }

    // Pumps until the screen's grid is filled.
    bool PumpUntilFilled() {
        // The grid is asked for as well, because filling can end without one, as it does for an
        // unknown category. Such a case needs a pump condition of its own, or this one would never
        // come true.
        return flow.Pump([] { return Screen() && !Screen()->IsFillingLevelBar() && Screen()->LevelBar()->GetGrid(); });
    }

    // Goes back to the main screen the way the level screen's back button does.
    void ReopenMain() {
        UIManager::OpenScene(MainScreen::SceneName, std::make_shared<MainScreenTransition>());
        ASSERT_TRUE(flow.PumpUntilScene(MainScreen::SceneName));
    }

    void TapTab(const std::string& id) {
        Node* tab = flow.App().Find("Canvas/Categories/Content/Category " + id);
        ASSERT_NE(tab, nullptr) << id;
        flow.TapNode(tab);
    }

    // The names of the levels the grid lists.
    static std::vector<std::string> Shown() {
        std::vector<std::string> names;
        // Read from the data source rather than from the cells, so levels scrolled out of view are
        // included.
        for (const std::shared_ptr<Level>& level : Screen()->LevelBar()->DataSource()) {
            names.push_back(level->Name());
        }
        return names;
    }

    // The catalogue's levels of a category, without the finished ones when asked.
    static std::vector<std::string> LevelsOf(const std::string& id, bool withoutFinished = false) {
        std::vector<std::string> names;
        // The category is dereferenced unchecked, so the id has to be one the catalogue knows.
        for (const std::shared_ptr<Level>& level : DataMap::GetCategory(id)->Levels()) {
            if (!withoutFinished || !level->Progress().IsComplete()) {
                names.push_back(level->Name());
            }
        }
        return names;
    }

    // The cell bound to the index-th level of the grid's list, when it has one.
    static LevelButton* CellOf(int index) {
        // The cells are searched by the level they are bound to, since a cell's place in the pool
        // need not be its level's place in the list. Levels are compared by pointer. An index
        // outside the list throws, and a level without a cell gives null.
        const std::shared_ptr<Level>& level = Screen()->LevelBar()->DataSource().at(static_cast<std::size_t>(index));
        LevelsScrollView::Grid* grid = Grid();
        for (int i = 0; i < grid->PoolSize(); ++i) {
            if (grid->Cell(i)->Data() == level) {
                return grid->Cell(i);
            }
        }
        return nullptr;
    }

    // Makes the level started, as its first load does, with one item; found when asked.
    static void Start(Level& level, bool finished) {
        // "kite" is the level's only item, so finding it completes the level, while leaving it
        // unfound makes the level started but not finished.
        level.ProgressState().Init({"kite"}, level.ContentVersion());
        if (finished) {
            level.Progress().SetItem("kite", true);
        }
    }

    GameFlow flow;
};

TEST_F(MainScreenTest, TheFirstOpeningShowsEveryCategoryWithAllSelectedAndItsListFromTheTop) {
    StartGame();
    MainScreen* screen = Screen();
    std::vector<std::string> ids;
    for (const std::shared_ptr<Category>& category : DataMap::Data()) {
        ids.push_back(category->Id());
    }
    // Compares the order too: the tabs stand as the catalogue lists its categories.
    EXPECT_EQ(screen->NavigationBar()->Categories(), ids);
    EXPECT_EQ(ids.front(), "all");
    EXPECT_EQ(screen->NavigationBar()->Current(), "all");
    EXPECT_EQ(MainScreen::LastSelectedCategory(), "all");
    // Uncovered with its grid in place: nothing was pumped since the switch ended.
    ASSERT_NE(Grid(), nullptr);
    EXPECT_FALSE(screen->IsFillingLevelBar());
    EXPECT_EQ(Shown(), LevelsOf("all"));
    EXPECT_EQ(Grid()->FirstItemIndex(), 0);
    EXPECT_EQ(screen->CategoryRoulette()->Items().Count(), static_cast<int>(DataMap::Banners().size()));
    EXPECT_EQ(screen->CategoryRoulette()->SnapScroll()->Containers().Count(), 3) << "the carousel is arranged";
}

TEST_F(MainScreenTest, TabsAndBannersSwitchTheCategoryAndTheChoiceOutlivesTheScene) {
    StartGame();
    TapTab("city");
    ASSERT_TRUE(PumpUntilFilled());
    EXPECT_EQ(Screen()->NavigationBar()->Current(), "city");
    EXPECT_EQ(MainScreen::LastSelectedCategory(), "city");
    EXPECT_EQ(Shown(), LevelsOf("city"));

    // The selected tab takes no tap, and the list is not filled again.
    const LevelsScrollView::Grid* grid = Grid();
    // The three frames give a wrongly started fill time to show itself, and the unchanged grid
    // pointer proves that the grid was not built anew.
    TapTab("city");
    flow.App().StepFrames(3);
    EXPECT_FALSE(Screen()->IsFillingLevelBar());
    EXPECT_EQ(Grid(), grid);

    // A tap on the banner in the middle switches to its category.
    CategoryContainer* banner = Screen()->CategoryRoulette()->SnapScroll()->Current();
    ASSERT_NE(banner, nullptr);
    const std::string bannerCategory = banner->Data()->Id();
    // The banner has to lead away from the category already shown, or the tap below would prove
    // nothing.
    ASSERT_NE(bannerCategory, "city");
    flow.TapNode(banner->GetNode());
    ASSERT_TRUE(PumpUntilFilled());
    EXPECT_EQ(Screen()->NavigationBar()->Current(), bannerCategory);
    EXPECT_EQ(Shown(), LevelsOf(bannerCategory));

    // Of two switches in one frame the later one is shown, whichever fill ends last.
    Screen()->ChangeCategory("animals");
    Screen()->ChangeCategory("city");
    ASSERT_TRUE(PumpUntilFilled());
    // Frames beyond the end of the fill, in which a late result for "animals" could still replace
    // the list.
    flow.App().StepFrames(5);
    EXPECT_EQ(Shown(), LevelsOf("city"));

    ReopenMain();
    EXPECT_EQ(Screen()->NavigationBar()->Current(), "city");
    EXPECT_EQ(Shown(), LevelsOf("city"));
}

TEST_F(MainScreenTest, AnUnknownCategoryLeavesTheListEmptyAndTheNextOpeningFallsBackToTheFirstTab) {
    StartGame();
    // Created before the switch, so that the message logged during it is caught.
    LogCapture log;
    Screen()->ChangeCategory("space");
    // PumpUntilFilled would not do here, as it also waits for a grid and this category gets none.
    ASSERT_TRUE(flow.Pump([] { return !Screen()->IsFillingLevelBar(); }));
    EXPECT_EQ(Screen()->LevelBar()->GetGrid(), nullptr);
    EXPECT_TRUE(log.Contains("No category \"space\""));
    EXPECT_EQ(Screen()->NavigationBar()->Current(), "all") << "no tab shows it";

    ReopenMain();
    EXPECT_EQ(MainScreen::LastSelectedCategory(), "all");
    EXPECT_EQ(Screen()->NavigationBar()->Current(), "all");
    EXPECT_EQ(Shown(), LevelsOf("all"));
}

TEST_F(MainScreenTest, HidingFinishedLevelsRefillsTheShownCategoryAtOnce) {
    // Even a category of a single level then has three, enough for the finished one at index 1 and
    // the started one at index 2.
    GrowCatalogue(2);
    StartGame();
    const std::string shown = LargestCategory();
    TapTab(shown);
    ASSERT_TRUE(PumpUntilFilled());
    const std::vector<std::string> listed = LevelsOf(shown);
    ASSERT_GE(listed.size(), 3u);
    Start(*DataMap::GetCategory(shown)->Levels()[1], true);
    Start(*DataMap::GetCategory(shown)->Levels()[2], false);

    PlayerGlobalSettings::HidePassedLevels().SetValue(true);
    // Checked before any frame is pumped: the change of the setting itself has to start the fill.
    EXPECT_TRUE(Screen()->IsFillingLevelBar());
    ASSERT_TRUE(PumpUntilFilled());
    std::vector<std::string> expected = listed;
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(Shown(), expected) << "only the finished level is gone, a started one stays";
    EXPECT_EQ(Screen()->NavigationBar()->Current(), shown);

    PlayerGlobalSettings::HidePassedLevels().SetValue(false);
    ASSERT_TRUE(PumpUntilFilled());
    EXPECT_EQ(Shown(), listed);
}

TEST_F(MainScreenTest, TheSettingsBadgeGoesForGoodOnceTheSettingsAreOpenedAndTheOtherButtonListsStartedLevels) {
    StartGame();
    // The badge depends on this flag, so the test is meaningful only if the settings have not been
    // opened yet.
    ASSERT_FALSE(PlayerGlobalSettings::SettingsCTAShown().Value());
    Node* badge = Screen()->CtaBadge()->GetNode();
    EXPECT_TRUE(badge->ActiveInHierarchy());

    flow.TapNode(Screen()->SettingsButton()->GetNode());
    EXPECT_FALSE(badge->ActiveInHierarchy()) << "the badge goes the moment the button is pressed";
    EXPECT_TRUE(PlayerGlobalSettings::SettingsCTAShown().Value());
    ASSERT_TRUE(flow.PumpUntilPopup<SettingsPopup>());
    flow.CloseTopPopup();

    ReopenMain();
    // The reopened screen has a badge of its own, so it must have taken its state from the stored
    // setting.
    EXPECT_FALSE(Screen()->CtaBadge()->GetNode()->ActiveInHierarchy());

    Start(*DataMap::GetCategory("all")->Levels()[0], false);
    flow.TapNode(Screen()->SavedGamesButton()->GetNode());
    ASSERT_TRUE(flow.PumpUntilPopup<MyLevelsPopup>());
    auto* popup = dynamic_cast<MyLevelsPopup*>(PopupManager::TopPopup());
    EXPECT_EQ(popup->Data(), DataMap::StartedLevels());
    // Two null pointers would have passed the comparison above, and the size is read through this
    // one next.
    ASSERT_NE(popup->Data(), nullptr);
    EXPECT_EQ(popup->Data()->size(), 1u);
}

TEST_F(MainScreenTest, TheBackActionAsksWhetherToLeave) {
    StartGame();
    // Escape stands for the back action here, pressed and released as a full key stroke.
    flow.Touches().KeyDown(SDLK_ESCAPE);
    flow.Touches().KeyUp(SDLK_ESCAPE);
    ASSERT_TRUE(flow.PumpUntilPopup<ExitPopup>());
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
}

TEST_F(MainScreenTest, AStartedLevelOpensItsInformationAndANewOneTheLevelScene) {
    StartGame();
    // Index 1 is made a started level and index 0 stays new, so both outcomes of a tap are seen on
    // one list.
    const std::shared_ptr<Level> started = Screen()->LevelBar()->DataSource().at(1);
    Start(*started, false);
    LevelButton* cell = CellOf(1);
    ASSERT_NE(cell, nullptr);
    flow.TapNode(cell->GetNode());
    ASSERT_TRUE(flow.PumpUntilPopup<LevelInfoPopup>());
    EXPECT_EQ(dynamic_cast<LevelInfoPopup*>(PopupManager::TopPopup())->Data(), started);
    EXPECT_FALSE(UIManager::IsTransition());
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
    // The popup lies above the grid, so it is closed before the next cell is tapped.
    flow.CloseTopPopup();

    // Held by value, so the level can still be compared once the main screen and its list are
    // gone.
    const std::shared_ptr<Level> fresh = Screen()->LevelBar()->DataSource().at(0);
    ASSERT_FALSE(fresh->Progress().IsInited());
    flow.TapNode(CellOf(0)->GetNode());
    EXPECT_TRUE(UIManager::IsTransition());
    ASSERT_TRUE(flow.PumpUntilScene(LevelScreenView::SceneName));
    EXPECT_EQ(dynamic_cast<LevelScreenView*>(UIManager::OpenedScene())->Data(), fresh);
}

TEST_F(MainScreenTest, ReturningFromALevelShowsItsTabAtItsRowWithItsProgress) {
    // Each level is then listed eight times over, to make the largest category long enough to
    // scroll.
    GrowCatalogue(7);
    StartGame();
    const std::string category = LargestCategory();
    TapTab(category);
    ASSERT_TRUE(PumpUntilFilled());
    const int columns = Grid()->LayoutSettings().Columns;
    ASSERT_GE(columns, 2);
    // The first cell of the second row: far enough to tell its row from the top.
    const int index = columns;
    const std::shared_ptr<Level> level = Screen()->LevelBar()->DataSource().at(static_cast<std::size_t>(index));
    // At least a full pool of levels has to follow from this index on, so that the list can scroll
    // until the level's row is its first. With 3 columns and a pool of 15 cells that takes 18
    // levels.
    ASSERT_GE(static_cast<int>(LevelsOf(category).size()), Grid()->PoolSize() + index) << "the list outgrows its cells";
    flow.TapNode(CellOf(index)->GetNode());
    ASSERT_TRUE(flow.PumpUntilScene(LevelScreenView::SceneName));
    EXPECT_EQ(MainScreen::LastSelectedLevel(), index);

    auto* levelScreen = dynamic_cast<LevelScreenView*>(UIManager::OpenedScene());
    flow.TapNode(levelScreen->BackButton()->GetNode());
    ASSERT_TRUE(flow.PumpUntilScene(MainScreen::SceneName));
    // Checked as the screen was uncovered, without a frame more.
    EXPECT_EQ(Screen()->NavigationBar()->Current(), category);
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(Grid()->FirstItemIndex(), index) << "the list opens at the row of that level";
    LevelButton* cell = CellOf(index);
    ASSERT_NE(cell, nullptr);
    // Compared by address: the cell shows the level's own progress object, not an equal one.
    EXPECT_EQ(cell->Indicator()->Data(), &level->Progress());
    // The test never called Start on this level, so opening it in the level screen is what
    // initialised its progress.
    EXPECT_TRUE(level->Progress().IsInited());
    EXPECT_TRUE(cell->Indicator()->Container()->ActiveInHierarchy()) << "a started level shows its progress";

    TapTab("all");
    ASSERT_TRUE(PumpUntilFilled());
    EXPECT_EQ(Grid()->FirstItemIndex(), 0) << "another category starts at its top";
    // Switching the category also forgets the remembered level, whose index belonged to the other
    // list.
    EXPECT_EQ(MainScreen::LastSelectedLevel(), 0);
}


// The main screen in windows of every shape: phones keep two big cells a row, tablets and
// landscape windows get smaller cells and more columns; in landscape the header stands at the top
// of the left column and the tabs at its foot, with the carousel between them.
struct ShapeCase {
    const char* name;
    int width;
    int height;
    // The cells expected in a row of the grid once the window has this size.
    int columns;
    bool isLandscape;
};

class MainScreenShapeTest : public MainScreenTest, public ::testing::WithParamInterface<ShapeCase> {
protected:
    // Puts the window size back for the tests that follow. The name is qualified because the
    // fixture's own Screen() hides the class.
    ~MainScreenShapeTest() override { orvia::Screen::SetSize(_width, _height); }

private:
    // Read after the base fixture has been constructed, so these are the sizes in force once the
    // game flow exists.
    int _width = orvia::Screen::Width();
    int _height = orvia::Screen::Height();
};

TEST_P(MainScreenShapeTest, TheGridAndTheColumnFitTheWindowsShape) {
    const ShapeCase& shape = GetParam();
    StartGame();
    // The size changes after the game has started, so the screen already open has to rearrange
    // itself.
    orvia::Screen::SetSize(shape.width, shape.height);
    orvia::Screen::SetSafeArea({0.0f, 0.0f, static_cast<float>(shape.width), static_cast<float>(shape.height)});
    // These frames let the screen notice the new size and begin any refill. The pump then waits
    // for that to end, and the frames after it let the layout settle.
    flow.App().StepFrames(3);
    ASSERT_TRUE(PumpUntilFilled());
    flow.App().StepFrames(3);
    EXPECT_EQ(Grid()->LayoutSettings().Columns, shape.columns);

    if (!shape.isLandscape) {
        return;
    }
    // Screen rows (y down) of a section's top and bottom edges.
    const auto top = [&](const char* path) {
        // A node's own y axis points up, so Max is the upper corner and Min, used below, the lower
        // one, while the converted y grows downwards.
        const Node* node = flow.App().Find(path);
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Max()).y : -1.0f;
    };
    const auto bottom = [&](const char* path) {
        const Node* node = flow.App().Find(path);
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Min()).y : -1.0f;
    };
    EXPECT_NEAR(top("Canvas/Header"), 0.0f, 1.0f) << "the header at the top of the column";
    EXPECT_NEAR(bottom("Canvas/Categories"), static_cast<float>(shape.height), 1.0f) << "the tabs at its foot";
    // Both gaps run downwards from one section's bottom to the next one's top. With a header
    // ending at 100, tabs starting at 500 and a carousel 200 high, 200 rows are left over, 100
    // above and 100 below.
    const float above = top("Canvas/Roulette") - bottom("Canvas/Header");
    const float below = top("Canvas/Categories") - bottom("Canvas/Roulette");
    // A negative gap would mean that the carousel overlaps the header; the equality below extends
    // this to the tabs.
    EXPECT_GE(above, 0.0f);
    EXPECT_NEAR(above, below, 1.0f) << "the carousel in the middle of what lies between";
}

// The tablet goes from three columns to two when turned to landscape, where the grid shares the
// width with the left column.
INSTANTIATE_TEST_SUITE_P(Shapes, MainScreenShapeTest,
                         ::testing::Values(ShapeCase{"Phone", 540, 960, 2, false},
                                           ShapeCase{"TabletPortrait", 768, 1024, 3, false},
                                           ShapeCase{"DesktopLandscape", 1280, 720, 3, true},
                                           ShapeCase{"TabletLandscape", 1024, 768, 2, true}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia::test
