/*
 * Tests the scrolling grid of level buttons: the columns it fits into a width, where it opens, how
 * it treats taps and resizing, and whether its pooled buttons keep up with fast flings. Initialize
 * hands the list its levels and gives it a grid; the tests then move it with touches or
 * SetVelocity, step frames, and read the result from the grid's cells. A grid pointer has to be
 * fetched anew once the list is initialised again or refitted. Taps are observed through the
 * static openers of LevelButton, which the fixture sets and removes.
 */
#include "mainscreen/LevelsScrollView.h"

#include "content/Level.h"
#include "engine/core/Node.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelListTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/WorkerGate.h"
#include "ui/Pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia {
namespace {

using testing::GridCheck;
using testing::LevelScene;

// Two columns fill a 1080-wide viewport exactly: 36 + 489 + 30 + 489 + 36 = 1080. Fitting
// therefore leaves them alone at the fixture's width, and the tests can count on two levels per
// row.
LayoutSettings MainScreenSettings() {
    LayoutSettings settings;
    settings.Padding.Left = 36.0f;
    settings.Padding.Right = 36.0f;
    settings.Padding.Space = {30.0f, 30.0f};
    settings.Columns = 2;
    settings.CellSize = {489.0f, 380.0f};
    return settings;
}

TEST(LevelsScrollViewColumns, TheColumnsThatFitTheViewportRoundAnExactHalfToEven) {
    struct Case {
        const char* name;
        float viewportWidth;
        float margin;  // left and right
        float gap;
        int columns;  // before
        Vec2 cell;    // before
        int fittedColumns;
        Vec2 fittedCell;
    };
    // The free width divided by the cell width is rounded: 1000 / 400 = 2.5 goes down to 2 and
    // 1400 / 400 = 3.5 up to 4, both even. The cells then stretch to fill the row and the height
    // follows: 1000 / 2 = 500 wide, 300 * 500 / 400 = 375 high. In the last case 100 / 400 rounds
    // to 0, so the count is held at 1.
    const Case cases[] = {
        {"2.5 cell widths: 2 columns", 1000, 0, 0, 2, {400, 300}, 2, {500, 375}},
        {"3.5 cell widths: 4 columns", 1400, 0, 0, 2, {400, 300}, 4, {350, 262.5f}},
        {"2.4 cell widths: 2 columns", 960, 0, 0, 2, {400, 300}, 2, {480, 360}},
        {"2.6 cell widths: 3 columns", 1040, 0, 0, 2, {400, 300}, 3, {346.6667f, 260}},
        {"the main screen's grid stays as it is", 1080, 36, 30, 2, {489, 380}, 2, {489, 380}},
        // The free width is taken with the columns stored (978 / 300 = 3.26); the three cells then
        // share the row between three margins' worth of gaps, so the last one ends at the margin.
        {"margins and gaps", 1080, 36, 30, 2, {300, 200}, 3, {316, 210.6667f}},
        {"narrower than half a cell: still one column", 100, 0, 0, 2, {400, 300}, 1, {100, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSettings settings;
        settings.Padding.Left = settings.Padding.Right = c.margin;
        // The row gap of 17 differs from the column gaps used here, so mixing up the two axes
        // would show; fitting must leave it as it was.
        settings.Padding.Space = {c.gap, 17.0f};
        settings.Columns = c.columns;
        settings.CellSize = c.cell;
        LevelsScrollView::FitColumns(settings, c.viewportWidth);
        EXPECT_EQ(settings.Columns, c.fittedColumns);
        EXPECT_NEAR(settings.CellSize.x, c.fittedCell.x, 1e-3f);
        EXPECT_NEAR(settings.CellSize.y, c.fittedCell.y, 1e-3f) << "the cell keeps its shape";
        const float row = c.margin * 2 + settings.CellSize.x * settings.Columns + c.gap * (settings.Columns - 1);
        EXPECT_NEAR(row, c.viewportWidth, 1e-2f) << "a row fills the viewport";
        EXPECT_EQ(settings.Padding.Space.y, 17.0f);

        // Fitted values fit: a second initialisation keeps them.
        const LayoutSettings fitted = settings;
        // In the margins case the free width is now 1080 - 72 - 2 * 30 = 948, and 948 / 316 gives
        // the same three columns.
        LevelsScrollView::FitColumns(settings, c.viewportWidth);
        EXPECT_EQ(settings.Columns, fitted.Columns);
        EXPECT_NEAR(settings.CellSize.x, fitted.CellSize.x, 1e-3f);
    }
}

class LevelsScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The openers are static and capture this fixture, so TearDown has to remove them before
        // the fixture goes.
        LevelButton::SetLevelOpener([this](const std::shared_ptr<Level>& level) { opened.push_back(level); });
        LevelButton::SetLevelInfoOpener([this](const std::shared_ptr<Level>& level) { informed.push_back(level); });
        // No preview can be had: the buttons keep trying without a server to ask.
        scene.Server().SetRefusing(true);
        Node* node = scene.AddNode("Levels", {1080.0f, 1400.0f}, {0.0f, -200.0f});
        list = LevelsScrollView::Build(*node);
        list->SetLayoutSettings(MainScreenSettings());
        scene.App().StepFrames(1);
    }

    void TearDown() override {
        // The buttons are handed back while the scene and its pool still exist; the scene's
        // destructor resets the pool later.
        list->Clear();
        LevelButton::SetLevelOpener(nullptr);
        LevelButton::SetLevelInfoOpener(nullptr);
    }

    // The button showing a level, when one does.
    LevelButton* ButtonOf(const std::shared_ptr<Level>& level) const {
        const LevelsScrollView::Grid* grid = list->GetGrid();
        for (int i = 0; grid && i < grid->PoolSize(); ++i) {
            if (grid->Cell(i)->Data() == level) {
                return grid->Cell(i);
            }
        }
        return nullptr;
    }

    static Vec2 CenterOf(const LevelButton& button) { return LevelScene::ScreenCenterOf(*button.GetNode()); }

    // A button that stands wholly inside the viewport.
    LevelButton* VisibleButton() const {
        // Cells may stand partly or wholly outside the view, so the first one will not do. Only
        // vertical edges are compared, since the columns span the viewport's width. The list must
        // already have a grid.
        const Rect view = list->GetNode()->WorldRect();
        const LevelsScrollView::Grid* grid = list->GetGrid();
        for (int i = 0; i < grid->PoolSize(); ++i) {
            const Rect cell = grid->Cell(i)->GetNode()->WorldRect();
            if (cell.y > view.y && cell.Max().y < view.Max().y) {
                return grid->Cell(i);
            }
        }
        return nullptr;
    }

    LevelScene scene;
    LevelsScrollView* list = nullptr;
    std::vector<std::shared_ptr<Level>> opened;
    std::vector<std::shared_ptr<Level>> informed;
};

TEST_F(LevelsScrollViewTest, TheListOpensAtTheRowOfTheDefaultLevelAndRemembersTheLevelTapped) {
    const auto levels = LevelScene::MakeLevels(100);
    EXPECT_EQ(list->LastSelectedItem(), 0);
    // With two columns, level 13 lies in row 13 / 2 = 6, whose first item is 6 * 2 = 12.
    list->Initialize(levels, 13);
    const LevelsScrollView::Grid* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(list->LayoutSettings().Columns, 2);
    EXPECT_EQ(grid->FirstItemIndex(), 12) << "the row of level 13 starts with level 12";
    EXPECT_EQ(grid->Cell(0)->Data(), levels[12]);
    scene.App().StepFrames(2);

    LevelButton* button = ButtonOf(levels[15]);
    ASSERT_NE(button, nullptr);
    scene.Touches().Tap(CenterOf(*button));
    EXPECT_EQ(list->LastSelectedItem(), 15);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], levels[15]) << "a new level opens";

    // A tap that names a level this list does not hold leaves no index.
    button->Click.Invoke(LevelScene::MakeLevel("elsewhere"));
    // The event is raised directly because no button of this list carries such a level; -1 keeps
    // the result apart from index 0, which is a real level.
    EXPECT_EQ(list->LastSelectedItem(), -1);

    // The buttons go back to the pool without their handlers.
    const int pool = grid->PoolSize();
    // The pool size is read first, since Clear leaves no grid to ask.
    list->Clear();
    EXPECT_EQ(list->RecyclingSystem(), nullptr);
    EXPECT_EQ(Pool::IdleCount<LevelButton>(), static_cast<std::size_t>(pool));
    EXPECT_EQ(button->Click.SubscriberCount(), 0u);
    EXPECT_EQ(button->Data(), nullptr);
}

TEST_F(LevelsScrollViewTest, ATapWhileTheGridGlidesOnlyStopsIt) {
    const auto levels = LevelScene::MakeLevels(200);
    list->Initialize(levels, 0);
    scene.App().StepFrames(2);
    int clicks = 0;
    for (int i = 0; i < list->GetGrid()->PoolSize(); ++i) {
        list->GetGrid()->Cell(i)->Click.Subscribe([&](const std::shared_ptr<Level>&) { ++clicks; });
    }
    const Vec2 center = LevelScene::ScreenCenterOf(*list->GetNode());
    // The offsets are pixels: on a 540 x 960 screen scaled from 1080 x 1920, this 300-pixel drag
    // covers 600 canvas units, well inside the 1400-unit viewport.
    scene.Touches().Drag(center + Vec2(0.0f, 150.0f), center - Vec2(0.0f, 150.0f), 4);
    scene.App().StepFrames(3);
    ASSERT_TRUE(list->IsGliding());

    LevelButton* moving = VisibleButton();
    ASSERT_NE(moving, nullptr);
    scene.Touches().Tap(CenterOf(*moving));
    EXPECT_EQ(clicks, 0) << "the finger caught a moving picture";
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(list->IsGliding()) << "and the grid stopped";

    scene.App().StepFrames(2);
    LevelButton* still = VisibleButton();
    ASSERT_NE(still, nullptr);
    scene.Touches().Tap(CenterOf(*still));
    EXPECT_EQ(clicks, 1) << "at rest a tap opens the level";
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LevelsScrollViewTest, AViewportThatChangesWidthRefitsItsColumnsFromTheRowItShowed) {
    const auto levels = LevelScene::MakeLevels(100);
    list->Initialize(levels, 20);
    scene.App().StepFrames(2);
    ASSERT_EQ(list->FirstVisibleItem(), 20);
    const int made = scene.levelButtonsMade;

    // The window became narrower: the grid is built again, one column wide.
    list->GetNode()->SetSizeDelta({720.0f, 1400.0f});
    scene.App().StepFrames(2);
    // With the two stored columns the free width is 720 - 72 - 30 = 618, and 618 / 489 = 1.26
    // rounds to one column. No gap is left then, so the cell is 720 - 72 = 648 wide and about
    // 503.6 high.
    EXPECT_EQ(list->LayoutSettings().Columns, 1);
    EXPECT_NEAR(list->LayoutSettings().CellSize.x, 720.0f - 72.0f, 1e-3f);
    EXPECT_NEAR(list->LayoutSettings().CellSize.y, 380.0f * 648.0f / 489.0f, 1e-2f);
    EXPECT_NEAR(list->Content()->Size().x, 720.0f, 1e-3f);
    const LevelsScrollView::Grid* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->FirstItemIndex(), 20) << "the level at the top stays at the top";
    std::unordered_map<const Level*, int> indexOf;
    for (int i = 0; i < 100; ++i) {
        indexOf[levels[static_cast<std::size_t>(i)].get()] = i;
    }
    // GridCheck covers columns, row heights and missing rows at the viewport's edges; at() throws
    // for a button whose level is not in the list.
    GridCheck<LevelButton, std::shared_ptr<Level>>{
        *grid, [&](const LevelButton& button) { return indexOf.at(button.Data().get()); }, 100}
        .Check(*list->GetNode(), "refitted");
    EXPECT_EQ(scene.levelButtonsMade, made) << "the buttons come back from the pool";
}

TEST_F(LevelsScrollViewTest, FlingsThroughTenThousandLevelsKeepTheButtonsAndBindEachToItsLevel) {
    const int count = 10000;
    const auto levels = LevelScene::MakeLevels(count);
    std::unordered_map<const Level*, int> indexOf;
    for (int i = 0; i < count; ++i) {
        indexOf[levels[static_cast<std::size_t>(i)].get()] = i;
    }
    list->Initialize(levels, 0);
    scene.App().StepFrames(1);
    const LevelsScrollView::Grid* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    const int made = scene.levelButtonsMade;
    EXPECT_EQ(made, grid->PoolSize());
    EXPECT_GE(made, RecyclingSystem::MinPoolSize);
    const GridCheck<LevelButton, std::shared_ptr<Level>> check{
        *grid,
        [&](const LevelButton& button) {
            const auto found = indexOf.find(button.Data().get());
            // An unknown or missing level becomes -1, which GridCheck reports as a failure instead
            // of an exception ending the test.
            return found == indexOf.end() ? -1 : found->second;
        },
        count};

    // Setting the speed before each frame keeps the glide from slowing. The 4000 frames bound a
    // glide that never arrives, and the return after a failure avoids repeating it for every later
    // frame. ASSERT_TRUE leaves only this lambda, not the test.
    const auto glide = [&](float speed, const std::function<bool()>& done, const char* when) {
        for (int frame = 0; frame < 4000 && !done(); ++frame) {
            list->SetVelocity({0.0f, speed});
            scene.App().StepFrames(1);
            check.Check(*list->GetNode(), when);
            if (HasFailure()) {
                return;
            }
        }
        ASSERT_TRUE(done()) << when;
    };
    // The 5000 rows span 5000 * 380 + 4999 * 30 = 2049970 units. An item count of 10000 means that
    // the last level has been bound.
    glide(180000.0f, [&] { return grid->CurrentItemCount() == count; }, "down to the end");
    glide(-180000.0f, [&] { return grid->FirstItemIndex() == 0; }, "up to the start");
    EXPECT_EQ(scene.levelButtonsMade, made) << "no button was made after the first fill";
}

TEST_F(LevelsScrollViewTest, FlingingAllocatesNothingOverLevelsShownBeforeOrNew) {
    if (!testing::CountsAllocations()) {
        GTEST_SKIP() << "the sanitizers bring their own operator new";
    }
    // Previews in the cache, as they are once the player has seen a category.
    const int count = 80;
    const std::vector<std::uint8_t> jpeg = Surface::Create(160, 100, {90, 140, 200, 255}).EncodeJpg(85);
    const auto makeCached = [&](const std::string& prefix) {
        auto levels = LevelScene::MakeLevels(count, prefix);
        for (const auto& level : levels) {
            const std::filesystem::path cached = level->PreviewLocalPath();
            std::filesystem::create_directories(cached.parent_path());
            std::ofstream(cached, std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        }
        return levels;
    };
    const LevelsScrollView::Grid* grid = nullptr;
    // Kept as a std::function because Pump takes one by reference: a bare lambda would be
    // converted at each call, inside the counted stretch, where a conversion may allocate. The
    // grid pointer is captured by reference and may still be null here.
    const std::function<bool()> settled = [&grid] {
        for (int i = 0; i < grid->PoolSize(); ++i) {
            if (grid->Cell(i)->IsLoading()) {
                return false;
            }
        }
        return true;
    };
    const std::function<bool()> atEnd = [&grid, count] { return grid->CurrentItemCount() == count; };
    const std::function<bool()> atStart = [&grid] { return grid->FirstItemIndex() == 0; };
    enum class Loads { Finish, Overtaken };
    // Frames of a glide at `speed` until `done`; the heap allocations made meanwhile are added to
    // `allocations`. With Loads::Finish the loads a frame started finish before the next frame
    // (so that as many run at once on every pass); with Loads::Overtaken the workers are held
    // until the glide ends, so that every button is rebound while its load still runs (and the
    // load is cancelled); the loads finish after it.
    const auto glide = [&](float speed, Loads loads, const std::function<bool()>& done, long long& allocations) {
        // The gate is set up before the count starts and released after it is read, so neither it
        // nor the loads it lets finish enter the total.
        std::optional<testing::WorkerGate> held;
        if (loads == Loads::Overtaken) {
            held.emplace();
        }
        const long long before = testing::AllocationCount();
        bool ok = true;
        for (int step = 0; step < 2000 && !done() && ok; ++step) {
            list->SetVelocity({0.0f, speed});
            scene.App().StepFrames(1);
            // Zeroed so that the frames Pump steps while waiting for the loads do not carry the
            // grid further.
            list->SetVelocity({0.0f, 0.0f});
            // Loads cannot finish while the workers are held, so the overtaken mode does not wait
            // here; Pump would run into its time guard.
            ok = loads == Loads::Overtaken || scene.Pump(settled);
        }
        allocations += testing::AllocationCount() - before;
        held.reset();
        return ok && done() && scene.Pump(settled);
    };
    // Warm-up passes may allocate; their total goes here and is not checked, unlike that of the
    // measured passes.
    long long warmUpAllocations = 0;
    const auto flingThrough = [&](float speed, Loads loads) {
        return glide(speed, loads, atEnd, warmUpAllocations) && glide(-speed, loads, atStart, warmUpAllocations);
    };

    struct Case {
        const char* name;
        // The fling goes over the levels the warm-up went over, or over levels never shown
        // (whose files and badges are set up for the first time while it runs).
        bool overLevelsShownBefore;
    };
    for (const Case& c : {Case{"levels shown before", true}, Case{"levels never shown", false}}) {
        SCOPED_TRACE(c.name);
        const auto warmUp = makeCached(c.overLevelsShownBefore ? "seen" : "warm");
        list->Initialize(warmUp, 0);
        grid = list->GetGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(scene.Pump(settled));
        // The first passes go faster than below, so that more loads run at once than later.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(flingThrough(24000.0f, Loads::Finish));
        }
        // A pass with held workers belongs to the warm-up too, so that cancelling loads has been
        // exercised before it is measured.
        ASSERT_TRUE(flingThrough(60000.0f, Loads::Overtaken));

        std::vector<std::shared_ptr<Level>> fresh;
        if (!c.overLevelsShownBefore) {
            fresh = makeCached("new");
            // Initialize brings another grid, so the pointer is read again; the predicates follow
            // it because they captured it by reference.
            list->Initialize(fresh, 0);
            grid = list->GetGrid();
            ASSERT_TRUE(scene.Pump(settled));
        }

        // Down with every load finishing, back up with every button rebound mid-load.
        long long made = 0;
        // Warm-up and Initialize both leave the list at level 0, so either case sets off from
        // there; the way down and the way up add to the same total.
        ASSERT_TRUE(glide(12000.0f, Loads::Finish, atEnd, made));
        ASSERT_TRUE(glide(-60000.0f, Loads::Overtaken, atStart, made));
        EXPECT_EQ(made, 0) << "allocations while the grid was flung over " << c.name;
    }
}

}  // namespace
}  // namespace orvia
