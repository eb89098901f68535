/*
 * Runs the rules of a level against a real picture field and icon strip and checks what they
 * store, show and announce. The fixture builds both on a canvas; Open then loads the level, puts a
 * Gameplay over them and writes each event into one journal, so a test compares the order of
 * events and not just their presence. Tests act by tapping, by reporting a find to the view
 * directly, or by calling the rules themselves. Two derived fixtures add a level large enough to
 * be set up over several frames, and a find run once as an ordinary one and once as the last.
 */
#include "level/Gameplay.h"

#include "content/Level.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "input/RectScaler.h"
#include "engine/core/Node.h"
#include "level/GameView.h"
#include "level/GameplayTestSupport.h"
#include "level/HiddenLevelItem.h"
#include "level/HiddenListItem.h"
#include "level/HiddenListView.h"
#include "level/HintPanel.h"
#include "save/LevelProgress.h"
#include "save/PlayerData.h"
#include "save/SaveManager.h"
#include "support/TouchSimulator.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Journal = std::vector<std::string>;

// The rules over a real field and strip on a canvas, for the level of the fixture.
class GameplayTest : public test::OpenedLevelFixture {
protected:
    explicit GameplayTest(std::vector<test::PictureItem> items = test::TwelveItems())
        : OpenedLevelFixture(std::move(items)), touches([this] { app->StepFrames(1); }, TouchSimulator::Device::Mouse) {
        app->SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        Node* canvas = app->SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetReferenceResolution(Theme::ReferenceResolution);
        Node* fieldArea = canvas->CreateChild("Field");
        fieldArea->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        // Keeps the lowest 300 units free for the strip, which takes 40 to 240 from the bottom
        // edge, so the two never overlap and a tap on one cannot land on the other.
        fieldArea->SetOffsets({0.0f, 300.0f}, {0.0f, 0.0f});
        Node* viewNode = fieldArea->CreateChild("GameView");
        viewNode->StretchToParent();
        view = GameView::BuildLayout(*viewNode);
        Node* stripNode = canvas->CreateChild("Strip");
        stripNode->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        stripNode->SetPivot({0.5f, 0.0f});
        stripNode->SetOffsets({0.0f, 40.0f}, {0.0f, 240.0f});
        list = HiddenListView::Build(*stripNode);
        // One frame lets the layout settle before a test opens a level on it.
        app->StepFrames(1);
    }

    ~GameplayTest() override {
        gameplay.reset();
        // The signal is static and its handler captures this fixture, so it has to be removed
        // before the fixture is gone.
        Gameplay::CompletedLevel().Unsubscribe(completedLevel);
    }

    // Opens the level with `found` found and journals every event of the rules.
    void Open(const std::vector<std::string>& found = {}) {
        LoadLevel(found);
        // The rules are built on progress that already holds the found items, so this has to
        // follow the loading.
        gameplay = std::make_unique<Gameplay>(*view, *list, level);
        gameplay->Changed.Subscribe([this](const std::string& id) {
            // The icon is looked up while the event is being raised. The added words show that its
            // departure had already begun when listeners heard of the change; a missing icon is
            // left without them.
            const HiddenListItem* icon = list->Item(id);
            journal.push_back("changed " + id + (icon && icon->IsAnimating() ? " (icon leaving)" : ""));
        });
        gameplay->Completed.Subscribe([this] { journal.push_back("completed"); });
        gameplay->Restarted.Subscribe([this] { journal.push_back("restarted"); });
        gameplay->ShowedHint.Subscribe([this] { journal.push_back("showed hint"); });
        gameplay->ScaleChanged.Subscribe([this](float scale) { journal.push_back("scale " + std::to_string(scale)); });
        completedLevel = Gameplay::CompletedLevel().Subscribe([this] { journal.push_back("completed level"); });
        level->Progress().Changed().Subscribe([this] { journal.push_back("progress saved"); });
        app->StepFrames(1);
        // Whatever opening the level raised is dropped, so a test sees only the results of its own
        // actions.
        journal.clear();
    }

    HiddenLevelItem* Item(const std::string& id) const { return view->FindItem(id); }

    // A point of the picture, given in picture pixels from its top-left corner, on the screen.
    Vec2 PicturePoint(Vec2 pixel) const {
        // The container's y axis points up and its origin is the picture's top-left corner, so a
        // pixel further down has a smaller y.
        return Canvas::LocalToScreen(*view->ItemsContainer(), {pixel.x, -pixel.y});
    }

    // Lists the items in the order the field holds them, not in the order they were found.
    std::vector<std::string> FoundInField() const {
        std::vector<std::string> ids;
        for (const HiddenLevelItem* item : view->Items()) {
            if (item->IsFounded()) {
                ids.push_back(item->Index());
            }
        }
        return ids;
    }

    TouchSimulator touches;
    GameView* view = nullptr;
    HiddenListView* list = nullptr;
    std::unique_ptr<Gameplay> gameplay;
    // Stays 0 in tests that never call Open and so never subscribe.
    SubscriptionId completedLevel = 0;
};

// A level of 900 items, more than two frames' worth (Gameplay::ItemsPerFrame), on a 30 x 30 grid.
std::vector<test::PictureItem> ManyItems() {
    std::vector<test::PictureItem> items;
    // The remainder picks the column and the whole division the row: item 31 is in column 1, row
    // 1, at 70, 102, and item 899 ends the grid at 910, 1278.
    for (int i = 0; i < 900; ++i) {
        items.push_back({"item" + std::to_string(i),
                         {40.0f + static_cast<float>(i % 30) * 30.0f, 60.0f + static_cast<float>(i / 30) * 42.0f}});
    }
    return items;
}

class GameplayLargeLevelTest : public GameplayTest {
protected:
    GameplayLargeLevelTest() : GameplayTest(ManyItems()) {}
};

// A level too large for one frame is set up a few hundred items a frame, field first and then
// the strip, and plays once it is done; nothing is handed out if the screen closes half way.
TEST_F(GameplayLargeLevelTest, IsSetUpOverSeveralFramesAndThenPlays) {
    LoadLevel();
    Task<std::unique_ptr<Gameplay>> creating = Gameplay::Create(*view, *list, level);
    std::size_t frames = 0;
    // Read after Create has been called, since the call itself may already have placed a first
    // share; the check below holds that share to the same limit.
    std::size_t fieldBefore = view->Items().size();
    std::size_t stripBefore = list->Ids().size();
    EXPECT_LE(fieldBefore, Gameplay::ItemsPerFrame);
    // The cap turns a set-up that never ends into a failed check instead of an endless loop.
    while (!creating.IsCompleted() && frames < 100) {
        app->StepFrames(1);
        ++frames;
        // Compared with the count of the frame before, so the limit applies to each single frame
        // and not to the total.
        EXPECT_LE(view->Items().size() - fieldBefore, Gameplay::ItemsPerFrame) << "frame " << frames;
        EXPECT_LE(list->Ids().size() - stripBefore, Gameplay::ItemsPerFrame) << "frame " << frames;
        fieldBefore = view->Items().size();
        stripBefore = list->Ids().size();
    }
    ASSERT_TRUE(creating.IsCompleted());
    EXPECT_GE(frames, 4u) << "900 items take three frames' steps for the field and three for the strip, one shared";
    // Refers to the result held by the task, which therefore has to stay alive for the rest of the
    // test.
    const std::unique_ptr<Gameplay>& made = creating.Result();
    ASSERT_TRUE(made);
    EXPECT_EQ(view->Items().size(), 900u);
    EXPECT_EQ(list->Ids().size(), 900u);
    EXPECT_EQ(made->TotalItemsCount(), 900);

    view->FoundOnClick("item456");
    EXPECT_TRUE(level->Progress().Item("item456"));
    EXPECT_TRUE(Item("item456")->IsFounded());
}

TEST_F(GameplayLargeLevelTest, ASetUpCutShortByTheScreenClosingGivesNothing) {
    LoadLevel();
    Task<std::unique_ptr<Gameplay>> creating = Gameplay::Create(*view, *list, level);
    app->StepFrames(1);
    // Makes sure that the closing really falls in the middle of the work; a finished set-up would
    // prove nothing.
    ASSERT_FALSE(creating.IsCompleted());
    Node::DestroyImmediate(view->GetNode());
    // The object went with its node, so the pointer must not be used again.
    view = nullptr;
    app->StepFrames(2);
    ASSERT_TRUE(creating.IsCompleted());
    // The task still completes, so a caller waiting for it goes on, but it has to expect a null
    // result.
    EXPECT_FALSE(creating.Result());
}

// What a find raises, in order: the progress write (which starts the save), the icon's
// departure, Changed, and for the last item the report, Completed and CompletedLevel, before the
// click report that every find ends with.
struct FindCase {
    // Becomes part of the test's name, so it may not contain spaces or punctuation.
    const char* name;
    bool isLast;
    Journal expected;
};

class GameplayFindTest : public GameplayTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(GameplayFindTest, AFindIsStoredThenTheIconLeavesThenListenersHearOfIt) {
    const FindCase& c = GetParam();
    // For the last find every other item is found beforehand, which leaves one icon of twelve in
    // the strip. Otherwise only the lamp is found and eleven remain.
    const std::vector<std::string> before = c.isLast ? IdsWithout({"kettle"}) : std::vector<std::string>{"lamp"};
    Open(before);
    ASSERT_EQ(list->Ids().size(), 12u - before.size());
    view->FoundOnClick("kettle");
    EXPECT_EQ(journal, c.expected);
    EXPECT_TRUE(level->Progress().Item("kettle"));
    EXPECT_EQ(level->Progress().IsComplete(), c.isLast);

    // The save was started by the write: read back from the file, the item is found.
    LevelProgress reread(level->ProgressState().Path().string());
    ASSERT_TRUE(Finish(reread.Load()));
    EXPECT_TRUE(reread.Item("kettle"));
}

INSTANTIATE_TEST_SUITE_P(
    Gameplay, GameplayFindTest,
    ::testing::Values(FindCase{"NotTheLastItem", false,
                               {"progress saved", "changed kettle (icon leaving)", "itemclick"}},
                      FindCase{"TheLastItem", true,
                               {"progress saved", "changed kettle (icon leaving)",
                                "levelachieved level=2 levelId=meadow", "completed", "completed level",
                                "itemclick"}}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(GameplayTest, TappingAnUnfoundItemFindsItAndShowsItFoundInTheField) {
    Open();
    touches.Tap(ScreenCenter(Item("violin")->GetNode()));
    EXPECT_EQ(journal, (Journal{"progress saved", "changed violin (icon leaving)", "itemclick"}));
    EXPECT_EQ(FoundInField(), Journal{"violin"});
    // Checked straight after the tap: a found item stops being clickable at once, without waiting
    // for its icon to leave the strip.
    EXPECT_FALSE(Item("violin")->IsClickable());

    // After its animation the icon has left the strip; the others keep their order.
    ASSERT_TRUE(app->RunUntil([&] { return list->Item("violin") == nullptr; }, 40));
    EXPECT_EQ(list->Ids(), IdsWithout({"violin"}));
}

TEST_F(GameplayTest, AMissOnlyGivesFeedbackAndIsReported) {
    Open({"lamp"});
    // This point has to stay clear of every item in the fixture's level.
    touches.Tap(PicturePoint({330.0f, 350.0f}));
    // Comparing the whole journal also shows that no progress was written and no change announced.
    EXPECT_EQ(journal, Journal{"missclick"});
    ASSERT_EQ(haptics->size(), 1u);
    EXPECT_EQ(haptics->front().type, HapticType::Failure);
    EXPECT_EQ(level->Progress().FoundedCount(), 1);
    EXPECT_EQ(list->Ids(), IdsWithout({"lamp"}));
}

TEST_F(GameplayTest, AnOpenedLevelShowsItsFoundItemsAndLeavesThemOutOfTheStrip) {
    Open({"cat", "book", "bell"});
    EXPECT_EQ(gameplay->TotalItemsCount(), 12);
    EXPECT_EQ(FoundInField(), (Journal{"cat", "book", "bell"}));
    EXPECT_EQ(list->Ids(), IdsWithout({"cat", "book", "bell"})) << "the strip keeps the data's order";
    for (const HiddenLevelItem* item : view->Items()) {
        // Checks both directions: found items cannot be tapped, and all the others can.
        EXPECT_EQ(item->IsClickable(), !item->IsFounded()) << item->Index();
    }
}

TEST_F(GameplayTest, ARestartOfTheProgressRebuildsTheStripAndTheField) {
    Open({"cat", "book"});
    // Starts the departure of the lamp's icon, so the restart below finds the strip in the middle
    // of an animation.
    view->FoundOnClick("lamp");
    journal.clear();
    level->Restart();
    // The restart is asked of the level and not of the rules, which learn of it through the
    // progress and then announce it.
    EXPECT_EQ(journal, (Journal{"progress saved", "restarted"}));
    EXPECT_EQ(level->Progress().FoundedCount(), 0);
    EXPECT_EQ(list->Ids(), ItemIds());
    EXPECT_TRUE(FoundInField().empty());
    for (const HiddenLevelItem* item : view->Items()) {
        EXPECT_TRUE(item->IsClickable()) << item->Index();
    }
    // The icon of the item found just before does not leave when its old animation ends.
    app->StepFrames(40);
    EXPECT_EQ(list->Ids(), ItemIds());

    // Once the screen has let go of the rules, a reset no longer reaches them.
    gameplay->Clear();
    journal.clear();
    level->Restart();
    EXPECT_EQ(journal, Journal{"progress saved"});
}

TEST_F(GameplayTest, HintsPointAtTheFirstUnfoundItemAgainAndAgain) {
    Open({"lamp"});
    gameplay->ShowHint();
    EXPECT_EQ(journal, (Journal{"hint levelId=meadow", "showed hint"}));
    ASSERT_TRUE(view->HintShowed());
    EXPECT_EQ(view->HintPanel()->ShowedIndex(), "cat");
    EXPECT_EQ(gameplay->GetFirstNonFoundedPosition(), Item("cat")->GetNode()->WorldPosition());

    // Gives the veil time to appear and, after Hide, to go again, so the second hint starts from a
    // quiet field.
    app->StepFrames(20);
    view->HintPanel()->Hide();
    app->StepFrames(20);
    gameplay->ShowHint();
    EXPECT_EQ(view->HintPanel()->ShowedIndex(), "cat") << "nothing was found in between";

    view->FoundOnClick("cat");
    // With the lamp and now the cat found, the kettle is the first unfound item in the level's
    // order.
    EXPECT_EQ(gameplay->GetFirstNonFoundedPosition(), Item("kettle")->GetNode()->WorldPosition());
}

TEST_F(GameplayTest, HasHintFollowsThePlayersStock) {
    Open();
    for (const auto& [count, expected] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {3, true}}) {
        // The rules are created once and the stock changes afterwards, so the answer has to be
        // read anew at each call.
        PlayerData::SetHintsCount(count);
        EXPECT_EQ(gameplay->HasHint(), expected) << count << " hints";
    }
}

TEST_F(GameplayTest, FinishReportsTheLevelCompleteWithoutTouchingTheProgress) {
    Open({"lamp"});
    gameplay->Finish();
    // The same three entries as after a last find, but with no progress write, although only one
    // of the twelve items is found.
    EXPECT_EQ(journal, (Journal{"levelachieved level=2 levelId=meadow", "completed", "completed level"}));
    EXPECT_EQ(level->Progress().FoundedCount(), 1);
}

TEST_F(GameplayTest, ZoomChangesOfTheFieldArePassedOn) {
    Open();
    view->ScaleChange.Invoke(1.5f);
    // The expected text is built with to_string as in the handler, which yields "1.500000" and not
    // "1.5".
    EXPECT_EQ(journal, Journal{"scale " + std::to_string(1.5f)});
}

TEST_F(GameplayTest, TheRulesNeedALoadedLevel) {
    LoadLevel();
    // Unloading leaves a level object without its content. That is reported as a logic_error,
    // whereas a null level is an invalid_argument.
    level->Resources().Unload();
    EXPECT_THROW(Gameplay(*view, *list, level), std::logic_error);
    EXPECT_THROW(Gameplay(*view, *list, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace orvia
