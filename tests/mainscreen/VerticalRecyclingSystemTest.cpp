#include "mainscreen/VerticalRecyclingSystem.h"

#include "engine/core/Node.h"
#include "mainscreen/LevelListTestSupport.h"
#include "ui/Pool.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::GridCheck;
using testing::NumberCell;
using testing::NumberGrid;
using testing::Numbers;
using Grid = VerticalRecyclingSystem<NumberCell, int>;

// Rows of three cells 300 x 250 with gaps of 20 and 30 on a viewport 1000 x 1200: eight rows
// (2000 units) cover 1.5 viewports, so the pool is 24 cells and a row is 280 units apart.
LayoutSettings Rows(int columns, Vec2 cell, Vec2 space = {20.0f, 30.0f}) {
    LayoutSettings settings;
    settings.Padding.Left = 20.0f;
    settings.Padding.Right = 20.0f;
    settings.Padding.Space = space;
    settings.Columns = columns;
    settings.CellSize = cell;
    return settings;
}

class VerticalRecyclingSystemTest : public ::testing::Test {
protected:
    // A bare viewport with its content, laid out, for a grid made by hand.
    Node* MakeViewport(Vec2 size) {
        Node* viewport = scene.AddNode("Viewport" + std::to_string(++viewports), size);
        Node* content = viewport->CreateChild("Content");
        content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({0.0f, 0.0f});
        scene.App().StepFrames(1);
        return viewport;
    }

    static Node* ContentOf(Node* viewport) { return viewport->Find("Content"); }

    static int ItemOf(const NumberCell& cell) { return cell.value; }

    // World rects of the cells by the item they show.
    static std::map<int, Rect> RectsByItem(const Grid& grid) {
        std::map<int, Rect> rects;
        for (int i = 0; i < grid.PoolSize(); ++i) {
            const NumberCell* cell = grid.Cell(i);
            rects[cell->value] = cell->GetNode()->WorldRect();
        }
        return rects;
    }

    static void ExpectSameRect(const Rect& a, const Rect& b, const std::string& what) {
        EXPECT_NEAR(a.x, b.x, 0.01f) << what;
        EXPECT_NEAR(a.y, b.y, 0.01f) << what;
        EXPECT_NEAR(a.width, b.width, 0.01f) << what;
        EXPECT_NEAR(a.height, b.height, 0.01f) << what;
    }

    testing::ListScene scene;
    int viewports = 0;
};

TEST_F(VerticalRecyclingSystemTest, ThePoolCoversOneAndAHalfViewportsWithAtLeastTenCells) {
    struct Case {
        const char* name;
        Vec2 viewport;
        LayoutSettings settings;
        int items;
        int pool;
    };
    const Case cases[] = {
        {"rows of three short cells: eight rows", {1000, 1200}, Rows(3, {300, 250}), 10000, 24},
        {"tall cells: the tenth cell starts a fourth row", {1000, 1000}, Rows(3, {300, 700}), 10000, 10},
        {"a list shorter than the minimum: one cell per item", {1000, 1200}, Rows(3, {300, 250}), 7, 7},
        {"a list shorter than the pool", {1000, 1200}, Rows(3, {300, 250}), 15, 15},
        {"no items: no cells", {1000, 1200}, Rows(3, {300, 250}), 0, 0},
        // Two rows of five would cover 1.5 viewports, but with the top row about to leave, the
        // second alone could not reach the viewport's bottom: a third row is made.
        {"a wide row of tall cells takes a row more", {1000, 1200}, Rows(5, {180, 900}), 10000, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSettings settings = c.settings;
        Node* viewport = MakeViewport(c.viewport);
        Node* content = ContentOf(viewport);
        Grid grid(settings, viewport, content, Numbers(c.items), 0);
        ASSERT_EQ(grid.PoolSize(), c.pool);

        const int rows = (c.pool + settings.Columns - 1) / settings.Columns;
        const float height = rows > 0 ? rows * settings.CellSize.y + (rows - 1) * settings.Padding.Space.y : 0.0f;
        EXPECT_NEAR(content->Size().y, height, 0.01f) << "the content spans the rows of the pool";
        EXPECT_NEAR(content->Size().x, c.viewport.x, 0.01f) << "its width is kept";
        EXPECT_EQ(content->AnchorMin(), Vec2(0.5f, 1.0f));
        EXPECT_EQ(content->AnchorMax(), Vec2(0.5f, 1.0f));
        EXPECT_EQ(content->Pivot(), Vec2(0.5f, 1.0f));
        EXPECT_EQ(content->AnchoredPosition(), Vec2(0.0f));
        for (int i = 0; i < grid.PoolSize(); ++i) {
            const Node* cell = grid.Cell(i)->GetNode();
            EXPECT_EQ(grid.Cell(i)->value, i);
            EXPECT_EQ(cell->Parent(), content);
            EXPECT_EQ(cell->Pivot(), Vec2(0.0f, 1.0f));
            EXPECT_EQ(cell->Size(), settings.CellSize);
            EXPECT_NEAR(cell->AnchoredPosition().x, 20.0f + (settings.CellSize.x + 20.0f) * (i % settings.Columns), 0.01f);
            EXPECT_NEAR(cell->AnchoredPosition().y, -(settings.CellSize.y + 30.0f) * (i / settings.Columns), 0.01f);
        }
        EXPECT_EQ(grid.CurrentItemCount(), c.pool);
        EXPECT_EQ(grid.TopMostCellIndex(), 0);
        EXPECT_EQ(grid.BottomMostCellIndex(), c.pool - 1);
        if (c.pool > 0) {
            EXPECT_EQ(grid.BottomMostCellColumn(), (c.pool - 1) % settings.Columns);
        }

        const std::size_t idleBefore = Pool::IdleCount<NumberCell>();
        grid.Clear();
        EXPECT_EQ(grid.PoolSize(), 0);
        EXPECT_EQ(Pool::IdleCount<NumberCell>(), idleBefore + static_cast<std::size_t>(c.pool))
            << "every cell goes back to the element pool";
    }
}

TEST_F(VerticalRecyclingSystemTest, TheGridOpensAtTheRowOfTheDefaultElement) {
    struct Case {
        const char* name;
        int items;
        int defaultElement;
        int firstItem;
    };
    // 24 cells in rows of three.
    const Case cases[] = {
        {"the first element", 100, 0, 0},
        {"the middle of a row: the row's first element", 100, 7, 6},
        {"the end of a row", 100, 8, 6},
        {"below zero: the start", 100, -5, 0},
        // The last 24 items would start at 76, in the middle of a row: the pool starts at the row
        // before, so the first row stays full when the player scrolls back up.
        {"in the last screenful: far enough up to reach the end", 100, 90, 75},
        {"past the end", 100, 5000, 75},
        {"a list shorter than the pool starts at the top", 7, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutSettings settings = Rows(3, {300, 250});
        Node* viewport = MakeViewport({1000, 1200});
        Grid grid(settings, viewport, ContentOf(viewport), Numbers(c.items), c.defaultElement);
        EXPECT_EQ(grid.FirstItemIndex(), c.firstItem);
        EXPECT_EQ(grid.CurrentItemCount(), c.firstItem + grid.PoolSize());
        for (int i = 0; i < grid.PoolSize(); ++i) {
            EXPECT_EQ(grid.Cell(i)->value, c.firstItem + i);
        }
        GridCheck<NumberCell, int>{grid, ItemOf, c.items}.Check(*viewport, "opened");
        grid.Clear();
    }
}

TEST_F(VerticalRecyclingSystemTest, ARowThatLeavesTheTopGoesBelowTheBottomAndComesBackWithoutMovingAnything) {
    LayoutSettings settings = Rows(3, {300, 250});
    Node* viewport = MakeViewport({1000, 1200});
    Node* content = ContentOf(viewport);
    Grid grid(settings, viewport, content, Numbers(100), 0);
    ASSERT_EQ(grid.PoolSize(), 24);
    const float height = content->Size().y;

    // The top row's bottom edge is 250 below the viewport's top; it must be more than 240 (a
    // fifth of the viewport) above it, and the bottom row's top edge (1960 below) less than 240
    // below the viewport's bottom, before a row moves.
    content->SetAnchoredPosition({0.0f, 510.0f});
    EXPECT_EQ(grid.OnValueChangedListener({0.0f, 510.0f}), Vec2(0.0f)) << "not far enough yet";
    EXPECT_EQ(grid.FirstItemIndex(), 0);

    content->SetAnchoredPosition({0.0f, 530.0f});
    std::map<int, Rect> before = RectsByItem(grid);
    EXPECT_EQ(grid.OnValueChangedListener({0.0f, -20.0f}), Vec2(0.0f)) << "only a move up the screen recycles upwards";
    EXPECT_EQ(grid.FirstItemIndex(), 0);

    const Vec2 correction = grid.OnValueChangedListener({0.0f, 20.0f});
    EXPECT_NEAR(correction.y, -280.0f, 1e-3f) << "the content went down by one row and the drag with it";
    EXPECT_EQ(correction.x, 0.0f);
    EXPECT_EQ(grid.FirstItemIndex(), 3);
    EXPECT_EQ(grid.CurrentItemCount(), 27);
    EXPECT_NEAR(content->AnchoredPosition().y, 250.0f, 1e-3f);
    EXPECT_NEAR(content->Size().y, height, 1e-3f) << "a row off the top, a row on the bottom";
    std::map<int, Rect> after = RectsByItem(grid);
    for (int item = 3; item < 24; ++item) {
        ExpectSameRect(after[item], before[item], "item " + std::to_string(item) + " stays where it was");
    }
    for (int item = 24; item < 27; ++item) {
        ASSERT_TRUE(after.count(item)) << "the top row now shows item " << item;
        ExpectSameRect(after[item], Rect{before[item - 3].x, before[21].y - 280.0f * content->LossyScale().y,
                                         before[21].width, before[21].height},
                       "item " + std::to_string(item) + " sits below the old bottom row");
    }
    EXPECT_NEAR(grid.Cell(0)->GetNode()->AnchoredPosition().y, -7.0f * 280.0f, 1e-3f);
    GridCheck<NumberCell, int>{grid, ItemOf, 100}.Check(*viewport, "one row down");

    // Back down the screen by as much: the row comes back to the top.
    content->SetAnchoredPosition({0.0f, -280.0f});
    before = RectsByItem(grid);
    const Vec2 back = grid.OnValueChangedListener({0.0f, -530.0f});
    EXPECT_NEAR(back.y, 280.0f, 1e-3f);
    EXPECT_EQ(grid.FirstItemIndex(), 0);
    EXPECT_EQ(grid.CurrentItemCount(), 24);
    EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 1e-3f);
    EXPECT_NEAR(content->Size().y, height, 1e-3f);
    after = RectsByItem(grid);
    for (int item = 3; item < 24; ++item) {
        ExpectSameRect(after[item], before[item], "item " + std::to_string(item) + " stays where it was");
    }
    EXPECT_EQ(grid.Cell(0)->value, 0) << "the cell that went down comes back with its first item";
    EXPECT_EQ(grid.Cell(0)->resets, 2);
    GridCheck<NumberCell, int>{grid, ItemOf, 100}.Check(*viewport, "back at the top");
    grid.Clear();
}

TEST_F(VerticalRecyclingSystemTest, AMoveOfManyRowsAtOnceRecyclesUntilTheViewportIsCovered) {
    LayoutSettings settings = Rows(3, {300, 250});
    Node* viewport = MakeViewport({1000, 1200});
    Node* content = ContentOf(viewport);
    Grid grid(settings, viewport, content, Numbers(10000), 0);
    // 100 rows in one go: the cells are carried round the pool until they stand around the view.
    content->SetAnchoredPosition({0.0f, 28000.0f});
    const Vec2 correction = grid.OnValueChangedListener({0.0f, 28000.0f});
    const float listTop = GridCheck<NumberCell, int>{grid, ItemOf, 10000}.Check(*viewport, "after the jump");
    EXPECT_NEAR(correction.y, -280.0f * static_cast<float>(grid.FirstItemIndex() / 3), 1e-2f);
    EXPECT_NEAR(content->AnchoredPosition().y, 28000.0f + correction.y, 1e-2f);
    EXPECT_GE(grid.FirstItemIndex(), 99 * 3 - 3 * 3) << "the pool followed the content";
    const Rect view = viewport->WorldRect();
    EXPECT_NEAR(listTop - view.Max().y, 28000.0f * content->LossyScale().y, 0.5f)
        << "the list is where the content was moved to";
    grid.Clear();
}

TEST_F(VerticalRecyclingSystemTest, AnEmptyListHasNoCellsAndIgnoresScrolls) {
    LayoutSettings settings = Rows(3, {300, 250});
    Node* viewport = MakeViewport({1000, 1200});
    Grid grid(settings, viewport, ContentOf(viewport), {}, 4);
    EXPECT_EQ(grid.PoolSize(), 0);
    EXPECT_EQ(ContentOf(viewport)->Size().y, 0.0f);
    EXPECT_EQ(grid.OnValueChangedListener({0.0f, 500.0f}), Vec2(0.0f));
    EXPECT_EQ(grid.OnValueChangedListener({0.0f, -500.0f}), Vec2(0.0f));
    EXPECT_EQ(scene.numberCellsMade, 0);
}

// Flings through a long list, checking after every frame that each cell shows the item of its
// place, that the rows in view all have their cells and that the list moves exactly as the
// content does: recycling never shows.
class RecyclingFlingTest : public VerticalRecyclingSystemTest {
protected:
    static constexpr int ItemCount = 10000;
    static constexpr float Dt = 1.0f / 60.0f;

    struct Run {
        NumberGrid* list = nullptr;
        Grid* grid = nullptr;
        float listTop = 0.0f;
        int frames = 0;
    };

    // One frame, then the checks; `glides` when the content moves freely (no finger, not at an end).
    void Frame(Run& run, const char* when) {
        const float previousTop = run.listTop;
        const bool wasInside = run.grid->FirstItemIndex() > 0 && run.grid->CurrentItemCount() < ItemCount;
        scene.App().StepFrames(1);
        ++run.frames;
        run.listTop = GridCheck<NumberCell, int>{*run.grid, ItemOf, ItemCount}.Check(*run.list->GetNode(), when);
        const bool isInside = run.grid->FirstItemIndex() > 0 && run.grid->CurrentItemCount() < ItemCount;
        if (wasInside && isInside && !run.list->IsDragging()) {
            const float scale = run.list->Content()->Parent()->LossyScale().y;
            const float expected = run.list->Velocity().y * Dt * scale;
            ASSERT_NEAR(run.listTop - previousTop, expected, 0.05f)
                << when << ", frame " << run.frames << ": the list jumped";
        }
    }

    // Glides by giving the content `speed` (canvas units per second) every frame until `done`.
    void Glide(Run& run, float speed, const std::function<bool()>& done, const char* when) {
        for (int frame = 0; frame < 5000 && !done(); ++frame) {
            run.list->SetVelocity({0.0f, speed});
            Frame(run, when);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        ASSERT_TRUE(done()) << when;
    }

    void Settle(Run& run, const char* when) {
        for (int frame = 0; frame < 600 && run.list->Velocity() != Vec2(0.0f); ++frame) {
            Frame(run, when);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        Frame(run, when);
    }

    // A real flick of the finger: `pixels` up the screen (negative: down) in four frames.
    void Flick(Run& run, float pixels) {
        const Vec2 center = testing::ListScene::ScreenCenterOf(*run.list->GetNode());
        TouchSimulator& touches = scene.Touches();
        touches.Down(0, center + Vec2(0.0f, pixels * 0.5f));
        Frame(run, "flick");
        for (int step = 1; step <= 4; ++step) {
            touches.Move(0, center + Vec2(0.0f, pixels * 0.5f - pixels * step / 4.0f));
            Frame(run, "flick");
        }
        touches.Up(0, center - Vec2(0.0f, pixels * 0.5f));
        for (int frame = 0; frame < 20; ++frame) {
            Frame(run, "after the flick");
        }
    }
};

TEST_F(RecyclingFlingTest, FastFlingsThroughTenThousandItemsBindEveryCellToItsItem) {
    struct Case {
        const char* name;
        Vec2 viewport;
        LayoutSettings settings;
    };
    const Case cases[] = {
        {"rows of three", {1000, 1200}, Rows(3, {300, 250})},
        {"ten tall cells with a part row", {1000, 1000}, Rows(3, {300, 700})},
        {"a wide row of tall cells", {1000, 1200}, Rows(5, {180, 900})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.numberCellsMade = 0;
        NumberGrid* list = scene.AddNumberGrid(c.viewport, c.settings);
        list->Initialize(Numbers(ItemCount), 0);
        Run run{list, list->GetGrid()};
        ASSERT_NE(run.grid, nullptr);
        run.listTop = GridCheck<NumberCell, int>{*run.grid, ItemOf, ItemCount}.Check(*list->GetNode(), "opened");
        // The first case makes its cells; the later ones take them back from the pool.
        const int made = scene.numberCellsMade;
        EXPECT_LE(made, run.grid->PoolSize());

        Flick(run, 300.0f);
        Flick(run, 300.0f);
        ASSERT_GT(run.grid->FirstItemIndex(), 0) << "two flicks scroll past the first rows";
        Flick(run, -200.0f);

        // Down to the end at about seven rows a frame, then the content rests on its bottom edge.
        Glide(run, 120000.0f, [&] { return run.grid->CurrentItemCount() == ItemCount; }, "gliding down");
        Settle(run, "at the end");
        const Node* content = list->Content();
        const Rect view = list->GetNode()->WorldRect();
        EXPECT_NEAR(content->WorldRect().y, view.y, 0.5f) << "the last row rests on the viewport's bottom";
        const Node* last = run.grid->Cell(run.grid->BottomMostCellIndex())->GetNode();
        EXPECT_EQ(run.grid->Cell(run.grid->BottomMostCellIndex())->value, ItemCount - 1);
        EXPECT_TRUE(view.Overlaps(last->WorldRect())) << "the last item shows";

        // And back up to the start.
        Glide(run, -120000.0f, [&] { return run.grid->FirstItemIndex() == 0; }, "gliding up");
        Settle(run, "at the start");
        EXPECT_NEAR(list->Content()->WorldRect().Max().y, view.Max().y, 0.5f) << "the first row rests on the top";
        EXPECT_EQ(run.grid->Cell(run.grid->TopMostCellIndex())->value, 0);

        EXPECT_EQ(scene.numberCellsMade, made) << "no cell was made after the first fill";
        list->Clear();
        EXPECT_EQ(list->RecyclingSystem(), nullptr);
        // A second filling takes the same cells back from the pool.
        list->Initialize(Numbers(ItemCount), 5000);
        EXPECT_EQ(scene.numberCellsMade, made);
        EXPECT_EQ(list->GetGrid()->FirstItemIndex(), 5000 / c.settings.Columns * c.settings.Columns);
        list->Clear();
    }
}

TEST_F(RecyclingFlingTest, AShortListNeverRecycles) {
    NumberGrid* list = scene.AddNumberGrid({1000, 1200}, Rows(3, {300, 250}));
    list->Initialize(Numbers(7), 0);
    Run run{list, list->GetGrid()};
    run.listTop = GridCheck<NumberCell, int>{*run.grid, ItemOf, 7}.Check(*list->GetNode(), "opened");
    scene.Touches().Drag(testing::ListScene::ScreenCenterOf(*list->GetNode()) + Vec2(0, 200),
                         testing::ListScene::ScreenCenterOf(*list->GetNode()) - Vec2(0, 200), 4);
    scene.App().StepFrames(120);
    for (int i = 0; i < run.grid->PoolSize(); ++i) {
        EXPECT_EQ(run.grid->Cell(i)->value, i);
        EXPECT_EQ(run.grid->Cell(i)->binds, 1);
        EXPECT_EQ(run.grid->Cell(i)->resets, 0);
    }
    EXPECT_NEAR(list->Content()->AnchoredPosition().y, 0.0f, 0.01f) << "it springs back to the top";
    list->Clear();
}

TEST_F(RecyclingFlingTest, AHeldDragAcrossManyRowsKeepsTheSameItemUnderTheFinger) {
    // Gaps between the rows: the drag's start moves by whole rows, gaps included.
    NumberGrid* list = scene.AddNumberGrid({1000, 1200}, Rows(3, {300, 250}, {20.0f, 60.0f}));
    list->Initialize(Numbers(ItemCount), 0);
    Run run{list, list->GetGrid()};
    const Node* viewport = list->GetNode();
    const Vec2 start = testing::ListScene::ScreenOf(*viewport, {0.0f, -500.0f});
    TouchSimulator& touches = scene.Touches();
    touches.Down(0, start);
    Frame(run, "pressed");
    touches.Move(0, start - Vec2(0.0f, 20.0f));  // past the threshold: the drag begins here
    Frame(run, "drag begins");
    ASSERT_TRUE(list->IsDragging());
    const Camera* camera = Canvas::CameraOf(viewport);
    const auto fingerWorldY = [&](Vec2 screen) { return camera->ScreenToWorld(screen).y; };
    Vec2 finger = start - Vec2(0.0f, 20.0f);
    touches.Move(0, finger - Vec2(0.0f, 10.0f));
    finger -= Vec2(0.0f, 10.0f);
    Frame(run, "dragging");
    const float hold = run.listTop - fingerWorldY(finger);
    for (int step = 0; step < 120; ++step) {
        finger -= Vec2(0.0f, 5.0f);  // 10 canvas units a frame: 1200 units, about four rows
        touches.Move(0, finger);
        Frame(run, "dragging");
        ASSERT_NEAR(run.listTop - fingerWorldY(finger), hold, 0.05f) << "step " << step << ": the list slipped";
    }
    EXPECT_GE(run.grid->FirstItemIndex(), 6) << "rows were recycled under the finger";
    touches.Up(0, finger);
    Frame(run, "released");
    list->Clear();
}

}  // namespace
}  // namespace orvia
