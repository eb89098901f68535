/*
 * Opens the end-of-level popup in a running test app, advances it by counted frames and checks
 * what it shows, reports and leaves behind. The base fixture swaps process-wide state in its
 * constructor (texts, pool, ads, level opener) and clears it in its destructor; derived fixtures
 * add a catalogue of levels or tables of cases. A typical test builds a level with its progress,
 * opens the popup on it and steps frames until a task completes or a set time has passed. It then
 * reads the popup's nodes, the ad counter and the journal. Tasks for opening and closing are taken
 * before the frames that complete them.
 */
#include "level/LevelEndPopup.h"

#include "ads/Advertisement.h"
#include "ads/InterstitialAdStrategy.h"
#include "app/ConfigManager.h"
#include "app/FirebaseConfig.h"
#include "content/Category.h"
#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/widgets/Text.h"
#include "image/Surface.h"
#include "level/Confetti.h"
#include "level/GameplayTestSupport.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelsScroll.h"
#include "support/TouchSimulator.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"
#include "ads/FakeVideoDispatcher.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Journal = std::vector<std::string>;
using Localization::Texts;

// Turns the tests' seconds into frame counts, so the timings hold only while one stepped frame
// advances the app by 1/60 s.
constexpr int FramesPerSecond = 60;
// Ends in a slash so that child paths such as "Title" or "Buttons/Primary" can be appended
// directly.
constexpr const char* Frame = "PopupManager/LevelEndPopup/Frame/";

using FakeInterstitial = testing::FakeVideoDispatcher;

// The popup manager with the level end popup over an empty scene, the element pool with the
// level buttons of the suggestion row, analytics into the journal, an interstitial slot of the
// test's own, and the loaded level "meadow" of the shared fixture.
class LevelEndPopupTest : public test::OpenedLevelFixture {
protected:
    // The simulator gets a callback that runs one frame, through which the app can take in a
    // touch. It reaches app through the captured this; app comes from the base class, which is
    // built before this member.
    LevelEndPopupTest() : touches([this] { app->StepFrames(1); }, TouchSimulator::Device::Mouse) {
        // The shipped texts, read before the fixture's own resources folder takes over, so the
        // popup shows what players read (and the table stays loaded for whoever comes next).
        Paths::SetResourcesDir({});
        Texts::Unload();
        Texts::Rebuild();
        Paths::SetResourcesDir(resources.Path());
        Texts::SetLanguage(SystemLanguage::English);
        // Written before Pool::Init runs below. Both counts are zero, so no objects are asked for
        // up front and the buttons are made when a row needs them.
        testing::WriteText(resources / "UI/Pool.json", R"({ "_objects": [
            { "Element": "Blocker", "PrePoolCount": 0 },
            { "Element": "LevelButton", "PrePoolCount": 0 }
        ] })");
        Pool::Reset();
        // Registered after the reset and before the init, so the LevelButton entry has its builder
        // by the time the pool is set up.
        Pool::RegisterTemplate<LevelButton>(LevelButton::TemplateName, &LevelButton::Build);
        Pool::Init();
        UIManager::ResetState();
        Advertisement::Reset();
        // The member is declared further down with its own initialiser, and members are built
        // before the constructor body runs, so it is not null here.
        Advertisement::SetInterstitial(interstitial);
        app->SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({LevelEndPopup::Template()});
        app->StepFrames(1);
        popup = manager->GetView<LevelEndPopup>();
        // Replaces the real opening of a level with a recorder, so a tapped suggestion only adds
        // to openedLevels. The lambda captures this, which is why the destructor has to clear it.
        LevelButton::SetLevelOpener([this](const std::shared_ptr<Level>& opened) { openedLevels.push_back(opened); });
    }

    // The level opener points at this fixture and the availability callback may refer to a test's
    // parameter, so both are cleared before a later test could call them. English is set again
    // because one test switches to German.
    ~LevelEndPopupTest() override {
        LevelButton::SetLevelOpener(nullptr);
        InterstitialAdStrategy::SetAvailability(nullptr);
        UIManager::ResetState();
        Advertisement::Reset();
        Texts::SetLanguage(SystemLanguage::English);
    }

    // The name goes into both paths, so different names never share a preview: "harbour" gives
    // "previews/harbour.jpg" and "levels/harbour". The parsed date is dereferenced unchecked and
    // must therefore stay a valid literal.
    static std::shared_ptr<Level> MakeLevel(const std::string& name, std::vector<std::string> tags = {"nature"}) {
        return std::make_shared<Level>(
            LevelConfig{std::move(tags), "previews/" + name + ".jpg", "levels/" + name, 1},
            *GameConfig::ParseDate("2026-01-01"));
    }

    // A level whose progress exists with every item found, as the level screen has it when it
    // opens the popup.
    static std::shared_ptr<Level> CompletedLevel(const std::string& name = "lighthouse",
                                                 std::vector<std::string> tags = {"nature"}) {
        auto completed = MakeLevel(name, std::move(tags));
        // One item is enough: Init creates the progress with "anchor" still to be found, and
        // marking it found completes the level. Init has to come first.
        completed->ProgressState().Init({"anchor"}, 1);
        completed->Progress().SetItem("anchor", true);
        return completed;
    }

    // The level's preview as a cached picture, so it is decoded without a server.
    static void CachePreview(const Level& of) {
        // An output stream does not create folders, so the parent must exist before the file is
        // opened. The picture is encoded in memory and written in binary mode, which keeps its
        // bytes unchanged, and the stream closes on return, so the file is complete for the
        // caller.
        std::filesystem::create_directories(of.PreviewLocalPath().parent_path());
        const std::vector<std::uint8_t> jpeg = Surface::Create(64, 40, {200, 120, 40, 255}).EncodeJpg(85);
        std::ofstream out(of.PreviewLocalPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }

    void UseInterstitialAtLevelEnd(bool enabled) {
        // Starts from a fresh ConfigData, so every setting other than this one is passed with its
        // default value.
        FirebaseConfig::ConfigData settings;
        settings.InterstitialEndLevel = enabled;
        ConfigManager::FirebaseConfig().SetData(settings);
    }

    // Runs just one frame, so the popup is open but its opening is still playing. Tests that look
    // at the confetti or the fade measure their time from here.
    IViewFlow* Open(std::shared_ptr<Level> of) {
        IViewFlow* flow = PopupManager::Open<LevelEndPopup>(std::move(of), true);
        app->StepFrames(1);
        return flow;
    }

    // Opens the popup and lets its whole opening play (confetti, then the fade-in).
    IViewFlow* OpenFully(std::shared_ptr<Level> of) {
        IViewFlow* flow = PopupManager::Open<LevelEndPopup>(std::move(of), true);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. Hence also the null check before the flow is used. The limit of 180
        // frames leaves room for an opening that ends before 2.7 s.
        EXPECT_NE(flow, nullptr);
        if (flow) {
            const Task<> opened = flow->WaitForOpen();
            EXPECT_TRUE(app->RunUntil([&] { return opened.IsCompleted(); }, 3 * FramesPerSecond));
        }
        return flow;
    }

    // Takes the closing task before asking for the close, so its completion cannot be missed, and
    // allows 60 frames for it. A failed ASSERT leaves only this helper; the calling test goes on.
    void CloseFully() {
        ASSERT_NE(popup, nullptr);
        const Task<> closed = popup->WaitForClose();
        PopupManager::Close(popup);
        ASSERT_TRUE(app->RunUntil([&] { return closed.IsCompleted(); }, FramesPerSecond));
    }

    // Adding a half before the cut rounds to the nearest frame: 1.4 s gives 84 and 0.4 s gives 24.
    // Without it a product just below a whole number would lose a frame.
    void Seconds(float seconds) { app->StepFrames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }

    // Taps the middle of the node on the screen instead of calling its handler, so the button must
    // really be reachable by touch. A wrong path fails with the path in the message.
    void Tap(const std::string& path) {
        const Node* node = app->Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(ScreenCenter(node));
    }

    // Gives an empty string when the title is not found, so the comparison in the test fails
    // instead of the test crashing.
    std::string EndText() const {
        const Text* text = app->Find<Text>(std::string(Frame) + "Title");
        return text ? text->GetText() : std::string();
    }

    float BodyAlpha() const { return popup->Group()->Alpha(); }

    // Keeps the order of the row but skips handles whose button is gone and buttons without a
    // level, so the result can be shorter than Items().
    std::vector<std::string> SuggestedNames() const {
        std::vector<std::string> names;
        for (const Handle<LevelButton>& item : popup->LevelBar()->Items()) {
            if (const LevelButton* button = item.Get(); button && button->Data()) {
                names.push_back(button->Data()->Name());
            }
        }
        return names;
    }

    TouchSimulator touches;
    std::shared_ptr<FakeInterstitial> interstitial = std::make_shared<FakeInterstitial>();
    // Both pointers are borrowed: the constructor body sets them and the fixture never deletes
    // them.
    PopupManager* manager = nullptr;
    LevelEndPopup* popup = nullptr;
    std::vector<std::shared_ptr<Level>> openedLevels;
};

// --- The message and the buttons --------------------------------------------------------------

TEST_F(LevelEndPopupTest, ACompletedLevelIsPraisedAndAnUnfinishedOneSentBackToLooking) {
    Open(CompletedLevel());
    EXPECT_EQ(EndText(), "Well done!");
    CloseFully();

    // Initialised but with nothing found, which is what separates this level from a completed one.
    auto unfinished = MakeLevel("harbour");
    unfinished->ProgressState().Init({"anchor"}, 1);
    Open(unfinished);
    EXPECT_EQ(EndText(), Texts::Message_FindMore());
    CloseFully();

    // The language changes while the popup is closed, so the German text shows that the message is
    // chosen anew at each opening.
    Texts::SetLanguage(SystemLanguage::German);
    Open(CompletedLevel());
    EXPECT_EQ(EndText(), Texts::Get("Message_WellDone", SystemLanguage::German));
}

TEST_F(LevelEndPopupTest, TheCloseButtonOnlyClosesAndLeavesTheLevelAsItIs) {
    const auto finished = CompletedLevel();
    int restarts = 0;
    int homes = 0;
    popup->RestartClick.Subscribe([&](std::shared_ptr<Level>) { ++restarts; });
    popup->HomeClick.Subscribe([&](std::shared_ptr<Level>) { ++homes; });
    IViewFlow* flow = OpenFully(finished);
    const Task<> closed = flow->WaitForClose();
    // Cleared after the opening, so the empty journal expected below speaks for the tap and the
    // closing alone.
    journal.clear();
    Tap(std::string(Frame) + "Close");
    ASSERT_TRUE(app->RunUntil([&] { return closed.IsCompleted(); }, FramesPerSecond));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(homes, 0);
    EXPECT_TRUE(finished->Progress().IsComplete());
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(UIManager::IsTransition(), false) << "no scene switch";
}

// --- The opening -------------------------------------------------------------------------------

TEST_F(LevelEndPopupTest, TheBodyStaysInvisibleForTwoSecondsWhileTheConfettiPlaysThenFadesIn) {
    IViewFlow* flow = Open(CompletedLevel());
    // Taken before any more frames run, so the test can tell at each mark whether the opening has
    // already ended.
    const Task<> opened = flow->WaitForOpen();
    Confetti* top = popup->TopConfetti();
    Confetti* bottom = popup->BottomConfetti();
    EXPECT_TRUE(top->GetNode()->ActiveInHierarchy());
    EXPECT_TRUE(bottom->GetNode()->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(popup->Container()->LocalScale().x, 1.0f) << "the body does not grow, it fades";
    EXPECT_FLOAT_EQ(BodyAlpha(), 0.0f);

    // Open has already run one frame, so every mark lies a frame later than the sum of the
    // seconds: 1 + 30 + 84 = 115 frames, about 1.92 s, at the mark called 1.9 s. The marks keep
    // clear of the two-second turn, so that extra frame does not matter.
    Seconds(0.5f);
    EXPECT_TRUE(top->IsPlaying());
    EXPECT_TRUE(bottom->IsPlaying());
    EXPECT_GT(top->VisibleCount(), 0);
    EXPECT_GT(bottom->VisibleCount(), 0);

    Seconds(1.4f);  // 1.9 s
    EXPECT_FLOAT_EQ(BodyAlpha(), 0.0f);
    EXPECT_FALSE(opened.IsCompleted());
    Seconds(0.4f);  // 2.3 s: half of the fade
    // The wide tolerance covers the extra frame and the exact length of the fade; only being about
    // halfway counts here.
    EXPECT_NEAR(BodyAlpha(), 0.5f, 0.1f);
    EXPECT_FALSE(opened.IsCompleted());
    Seconds(0.4f);  // 2.7 s
    EXPECT_FLOAT_EQ(BodyAlpha(), 1.0f);
    EXPECT_TRUE(opened.IsCompleted());

    // Every piece has fallen out or faded by the longest life, and nothing is drawn any more.
    ASSERT_TRUE(app->RunUntil([&] { return !top->IsPlaying() && !bottom->IsPlaying(); },
                              static_cast<int>(Confetti::MaxLifetime * FramesPerSecond)));
    EXPECT_EQ(top->VisibleCount(), 0);
    EXPECT_EQ(bottom->VisibleCount(), 0);
    // The pieces stay in place as nodes after the show, so being gone means an alpha of zero for
    // each of them.
    for (int i = 0; i < Confetti::PieceCount; ++i) {
        EXPECT_FLOAT_EQ(top->Piece(i)->GetComponent<Image>()->Alpha(), 0.0f) << i;
    }

    // Closed, the confetti is off; the next opening throws it again.
    CloseFully();
    // ActiveSelf reads the node's own switch, so a hidden parent alone would not satisfy this.
    EXPECT_FALSE(top->GetNode()->ActiveSelf());
    Open(CompletedLevel());
    Seconds(0.5f);
    EXPECT_TRUE(top->IsPlaying());
    EXPECT_GT(top->VisibleCount(), 0);
}

TEST_F(LevelEndPopupTest, TheCannonsShootHighUpTheScreenAndNoPieceTakesTaps) {
    Open(CompletedLevel());
    Confetti* bottom = popup->BottomConfetti();
    const Rect area = bottom->GetNode()->LocalRect();
    // Starts far below any real position, so if no piece ever became visible the final comparison
    // would fail.
    float highest = -1e9f;
    // The peak can fall on any frame, so a whole second is sampled frame by frame and the highest
    // point is kept.
    for (int frame = 0; frame < FramesPerSecond; ++frame) {
        app->StepFrames(1);
        for (int i = 0; i < Confetti::PieceCount; ++i) {
            const Node* piece = bottom->Piece(i);
            EXPECT_FALSE(piece->GetComponent<Image>()->IsRaycastTarget());
            // Pieces with zero alpha are left out, since where an invisible piece lies says
            // nothing about what the player sees.
            if (piece->GetComponent<Image>()->Alpha() > 0.0f) {
                highest = std::max(highest, piece->AnchoredPosition().y);
            }
        }
    }
    // The cannons in the bottom corners reach well up the screen.
    EXPECT_GT(highest, area.height * 0.4f);
}

// One row of the rule table: the conditions under which the popup opens and, in shows, how many
// interstitials must have been shown by the end of the opening.
struct InterstitialCase {
    const char* name;
    bool ready;
    bool endLevelSetting;
    bool pacingAllows;
    int startedLevels;
    bool shuttingDown;
    int shows;
};

class LevelEndPopupInterstitialTest : public LevelEndPopupTest,
                                      public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(LevelEndPopupInterstitialTest, AnInterstitialShowsAfterTheConfettiOnlyWhenEveryRuleAllowsIt) {
    const InterstitialCase& c = GetParam();
    interstitial->ready = c.ready;
    UseInterstitialAtLevelEnd(c.endLevelSetting);
    // The callback refers to the test's parameter, so it must not outlive the test; the fixture's
    // destructor clears it.
    InterstitialAdStrategy::SetAvailability([&c] { return c.pacingAllows; });
    DataMap::LevelList started;
    // Gives each started level its own name. The table's single-level row shows that one started
    // level is too few for an interstitial, while two are enough.
    for (int i = 0; i < c.startedLevels; ++i) {
        started.push_back(CompletedLevel("started" + std::to_string(i)));
    }
    DataMap::SetStartedLevels(started);
    // Taken before ResetApp is called, so that it belongs to the stop source in use while the
    // popup opens and can show that the reset requested a stop.
    const std::stop_token disposing = MainThreadHelper::DisposeToken();

    IViewFlow* flow = Open(CompletedLevel());
    const Task<> opened = flow->WaitForOpen();
    Seconds(1.9f);
    EXPECT_EQ(interstitial->shows, 0) << "not during the confetti";
    // The shutdown falls at about 1.9 s, just before the two-second turn, so the opening is
    // interrupted before it could show an interstitial or start the fade.
    if (c.shuttingDown) {
        MainThreadHelper::ResetApp();
        ASSERT_TRUE(disposing.stop_requested());
    }
    // Brings the total to about 2.7 s, by which time an undisturbed opening has finished its fade.
    Seconds(0.8f);
    EXPECT_EQ(interstitial->shows, c.shows);
    EXPECT_EQ(journal, Journal{}) << "the opening reports nothing of its own";
    if (c.shuttingDown) {
        EXPECT_FLOAT_EQ(BodyAlpha(), 0.0f) << "a game that is closing does not fade the popup in";
    } else {
        EXPECT_FLOAT_EQ(BodyAlpha(), 1.0f);
        EXPECT_TRUE(opened.IsCompleted());
    }
}

// The first row allows everything and each later row changes exactly one condition from it, so a
// failing row points to the rule that broke. The names become test names and must be unique and
// without spaces.
INSTANTIATE_TEST_SUITE_P(
    LevelEndPopup, LevelEndPopupInterstitialTest,
    ::testing::Values(InterstitialCase{"EverythingAllows", true, true, true, 2, false, 1},
                      InterstitialCase{"NoneReady", false, true, true, 2, false, 0},
                      InterstitialCase{"SettingOff", true, false, true, 2, false, 0},
                      InterstitialCase{"PacingSaysNo", true, true, false, 2, false, 0},
                      InterstitialCase{"FirstLevelEverFinished", true, true, true, 1, false, 0},
                      InterstitialCase{"ShuttingDown", true, true, true, 2, true, 0}),
    [](const ::testing::TestParamInfo<InterstitialCase>& info) { return std::string(info.param.name); });

// --- The preview -----------------------------------------------------------------------------

TEST_F(LevelEndPopupTest, ThePopupShowsTheLevelsPreviewAndGivesItBackWhenItHasClosed) {
    const auto finished = CompletedLevel();
    CachePreview(*finished);
    LevelPreview& preview = finished->Preview();
    Open(finished);
    // The hold is counted as soon as the popup opens, while the picture itself may still be on its
    // way.
    EXPECT_EQ(preview.Holders(), 1);
    // Pumps until the image is switched on, because the sprite does not have to be there after a
    // fixed number of frames.
    ASSERT_TRUE(Pump([&] { return popup->Preview()->Enabled(); }));
    EXPECT_TRUE(preview.HasSprite());
    ASSERT_NE(popup->Preview()->GetSprite(), nullptr);
    EXPECT_GT(popup->Preview()->GetSprite()->PixelSize().x, 0.0f);

    CloseFully();
    EXPECT_EQ(preview.Holders(), 0);
    EXPECT_FALSE(preview.HasSprite()) << "no one else showed it: the sprite is freed";
    // The image has to drop its sprite together with the hold, since the sprite is freed once
    // nobody holds the preview.
    EXPECT_EQ(popup->Preview()->GetSprite(), nullptr);
    EXPECT_FALSE(popup->Preview()->Enabled());

    // Another level next time: its own preview, the first one untouched.
    const auto next = CompletedLevel("harbour");
    Open(next);
    EXPECT_EQ(next->Preview().Holders(), 1);
    EXPECT_EQ(preview.Holders(), 0);
}

TEST_F(LevelEndPopupTest, APreviewThatCannotBeHadLeavesThePlaceholderAndIsStillGivenBack) {
    // No cached picture and no content server: the preview never comes.
    const auto finished = CompletedLevel();
    // Waits for the full opening, so this also checks that a missing picture does not hold the
    // popup back.
    OpenFully(finished);
    EXPECT_FALSE(popup->Preview()->Enabled());
    EXPECT_EQ(EndText(), "Well done!") << "the message shows all the same";
    CloseFully();
    // The hold is counted whether or not a picture came, so it must be released here too or the
    // count would never return to zero.
    EXPECT_EQ(finished->Preview().Holders(), 0);
}

// --- Suggestions -------------------------------------------------------------------------------

// A catalogue with the category "nature" of eleven levels (n01..n10 and the finished lake) and
// "city" of five (c01..c05), all out; `started` names the levels the player has begun.
class LevelEndSuggestionsTest : public LevelEndPopupTest {
protected:
    void MakeCatalogue(const std::vector<std::string>& started) {
        PackConfig pack{"2020-01-01", {}};
        auto add = [&pack](const std::string& name, std::vector<std::string> tags) {
            pack.Levels.push_back(LevelConfig{std::move(tags), "previews/" + name + ".jpg", "levels/" + name, 1});
        };
        // Carries both tags and therefore belongs to both categories. It is added first, ahead of
        // the numbered levels.
        add("lake", {"nature", "city"});
        for (int i = 1; i <= 10; ++i) {
            add(fmt::format("n{:02}", i), {"nature"});
        }
        for (int i = 1; i <= 5; ++i) {
            add(fmt::format("c{:02}", i), {"city"});
        }
        GameConfig config;
        config.Packs.push_back(pack);
        // An empty result means success. A failure leaves only this helper, so the calling test
        // would go on with an incomplete catalogue.
        ASSERT_FALSE(DataMap::Init(config).has_value());
        for (const std::shared_ptr<Category>& category : DataMap::Data()) {
            for (const std::shared_ptr<Level>& entry : category->Levels()) {
                CachePreview(*entry);
                // A level with two tags is met once in each of its categories, so the IsInited
                // check keeps its progress from being set up twice. Init without any found item
                // makes a level started but not finished.
                if (std::find(started.begin(), started.end(), entry->Name()) != started.end() &&
                    !entry->Progress().IsInited()) {
                    entry->ProgressState().Init({"anchor"}, 1);
                }
            }
        }
    }

    // Returns the catalogue's own pointer, so a test can compare identity and not just the name;
    // null when no level has that name.
    static std::shared_ptr<Level> Find(const std::string& name) {
        for (const std::shared_ptr<Level>& entry : DataMap::GetCategory(DataMap::AllCategoryName)->Levels()) {
            if (entry->Name() == name) {
                return entry;
            }
        }
        return nullptr;
    }
};

struct SuggestionCase {
    const char* name;
    std::vector<std::string> tags;  // of the finished level
    // The index that the test's random source returns, whatever count it is asked about.
    std::size_t drawnTag;
    std::vector<std::string> started;
    std::vector<std::string> expected;
};

class LevelEndSuggestionTableTest : public LevelEndSuggestionsTest,
                                    public ::testing::WithParamInterface<SuggestionCase> {};

TEST_P(LevelEndSuggestionTableTest, TheRowHoldsTheFirstUnstartedLevelsOfTheDrawnTagsCategory) {
    const SuggestionCase& c = GetParam();
    std::vector<std::string> started = c.started;
    // "lake" is in both categories and ahead of the other levels, so unless it was started it
    // would take a place in the expected rows.
    started.push_back("lake");
    MakeCatalogue(started);
    // This level is not in the catalogue; only its tags matter for the row.
    const auto finished = CompletedLevel("lighthouse", c.tags);
    std::vector<std::size_t> asked;
    // Records each count it is asked about, so the test can check both how often the popup draws
    // and from how many tags.
    popup->SetRandomIndex([&](std::size_t count) {
        asked.push_back(count);
        return c.drawnTag;
    });

    OpenFully(finished);
    EXPECT_EQ(SuggestedNames(), c.expected);
    // Checked before the popup is opened a second time, as that may draw again. With no tags there
    // is nothing to choose from, and the source must not be asked at all.
    EXPECT_EQ(asked, c.tags.empty() ? std::vector<std::size_t>{} : std::vector<std::size_t>{c.tags.size()})
        << "one draw over all the level's tags";
    // Counts the nodes as well as the handles, so a button left behind in the container would be
    // noticed.
    EXPECT_EQ(popup->LevelBar()->Container()->ChildCount(), c.expected.size());
    // Every suggestion is in view at once: none lies outside the row, none over another.
    const Rect row = popup->LevelBar()->GetNode()->WorldRect();
    std::vector<Rect> cells;
    for (const Handle<LevelButton>& item : popup->LevelBar()->Items()) {
        const Rect cell = item->GetNode()->WorldRect();
        EXPECT_TRUE(row.Contains(cell.Min()) && row.Contains(cell.Max())) << item->GetNode()->Name();
        // Each cell is compared with those before it, which covers every pair once. The small
        // allowance lets neighbours touch at their edges despite rounding.
        for (const Rect& other : cells) {
            EXPECT_LE(cell.Intersect(other).width * cell.Intersect(other).height, 0.01f);
        }
        cells.push_back(cell);
    }
    // The area ends below the last row of cells, and goes with its header when it has none.
    const Node* area = popup->LevelBar()->GetNode()->Parent();
    EXPECT_EQ(area->ActiveInHierarchy(), !c.expected.empty());
    if (!cells.empty()) {
        // The smallest y is the bottom edge of the last row. The gap below it may be at most a
        // twentieth of a cell: under 10 units for a cell 200 high.
        float lowest = cells.front().y;
        for (const Rect& cell : cells) {
            lowest = std::min(lowest, cell.y);
        }
        EXPECT_LT(lowest - row.y, 0.05f * cells.front().height) << "no empty band below the last row";
    }

    // The row is cleared before it is filled: opening again shows the same row, not twice.
    CloseFully();
    EXPECT_TRUE(popup->LevelBar()->Items().empty()) << "the buttons went back to the pool";
    OpenFully(finished);
    EXPECT_EQ(SuggestedNames(), c.expected);
}

// The row takes at most six unstarted levels in catalogue order. With n01, n03 and n04 started it
// holds n02 and n05 to n09, and n10 no longer fits. With tags nature and city and drawn index 1
// the category is city; c01 and c02 are started, so c03, c04 and c05 remain. The last three rows
// end empty for different reasons: all started, no tag, no such category.
INSTANTIATE_TEST_SUITE_P(
    LevelEndPopup, LevelEndSuggestionTableTest,
    ::testing::Values(
        SuggestionCase{"TenUnstartedGiveTheFirstSix", {"nature"}, 0, {}, {"n01", "n02", "n03", "n04", "n05", "n06"}},
        SuggestionCase{"StartedLevelsAreSkipped",
                       {"nature"},
                       0,
                       {"n01", "n03", "n04"},
                       {"n02", "n05", "n06", "n07", "n08", "n09"}},
        SuggestionCase{"TwoUnstartedGiveTwo", {"city"}, 0, {"c01", "c03", "c05"}, {"c02", "c04"}},
        SuggestionCase{"TheDrawnTagChoosesTheCategory", {"nature", "city"}, 1, {"c01", "c02"}, {"c03", "c04", "c05"}},
        SuggestionCase{"NoneLeftUnstarted", {"city"}, 0, {"c01", "c02", "c03", "c04", "c05"}, {}},
        SuggestionCase{"AnUntaggedLevelGetsNone", {}, 0, {}, {}},
        SuggestionCase{"ATagWithoutACategoryGetsNone", {"desert"}, 0, {}, {}}),
    [](const ::testing::TestParamInfo<SuggestionCase>& info) { return std::string(info.param.name); });

TEST_F(LevelEndSuggestionsTest, ASuggestionOpensItsLevelAsAnyNewLevelsButtonDoes) {
    MakeCatalogue({"lake"});
    popup->SetRandomIndex([](std::size_t) { return 0; });
    // The popup must be fully open before the tap further down, so that the button is visible and
    // in its final place.
    OpenFully(CompletedLevel("lighthouse", {"city"}));
    ASSERT_EQ(SuggestedNames(), (std::vector<std::string>{"c01", "c02", "c03", "c04", "c05"}));
    const LevelButton* second = popup->LevelBar()->Items()[1].Get();
    ASSERT_NE(second, nullptr);
    touches.Tap(ScreenCenter(second->GetNode()));
    ASSERT_EQ(openedLevels.size(), 1u);
    // Compares pointers: the button must open the catalogue's own level, which carries the
    // progress, and not a copy of the same name.
    EXPECT_EQ(openedLevels.front(), Find("c02"));
}

TEST(LevelEndSuggestionRuleTest, TheSuggestionsComeFromTheCatalogueWithoutAPopup) {
    // An index past the tags (a random source gone wrong) gives nothing rather than a crash.
    const auto level = std::make_shared<Level>(LevelConfig{{"nature"}, "previews/a.jpg", "levels/a", 1},
                                               *GameConfig::ParseDate("2026-01-01"));
    // This test has no fixture, so a catalogue loaded by an earlier test has to be dropped by
    // hand.
    DataMap::Reset();
    EXPECT_TRUE(LevelEndPopup::GetSuggestions(*level, 0).empty()) << "an empty catalogue";
    EXPECT_TRUE(LevelEndPopup::GetSuggestions(*level, 3).empty());
}

// --- Start over ----------------------------------------------------------------------------------

class LevelEndRestartTest : public LevelEndPopupTest, public ::testing::WithParamInterface<bool> {};

// Runs once with an interstitial ready and once without. The reset, the journal entries and the
// RestartClick event are checked straight after the tap, so they must happen within the frames the
// tap itself runs and not wait for the popup to finish closing.
TEST_P(LevelEndRestartTest, StartOverResetsTheProgressClosesAndReportsAfterAnyInterstitial) {
    const bool ready = GetParam();
    interstitial->ready = ready;
    // The pacing is not asked on this button.
    InterstitialAdStrategy::SetAvailability([] { return false; });
    // With the setting off and the pacing refusing, the opening shows no interstitial of its own,
    // so a show counted below comes from the button.
    UseInterstitialAtLevelEnd(false);
    auto finished = MakeLevel("harbour");
    finished->ProgressState().Init({"anchor", "rope"}, 1);
    finished->Progress().SetItem("anchor", true);
    finished->Progress().SetItem("rope", true);
    DataMap::SetStartedLevels({finished, CompletedLevel()});
    int resets = 0;
    finished->Progress().Resetted().Subscribe([&] { ++resets; });
    std::vector<std::shared_ptr<Level>> restarted;
    popup->RestartClick.Subscribe([&](std::shared_ptr<Level> of) { restarted.push_back(of); });

    IViewFlow* flow = OpenFully(finished);
    const Task<> closed = flow->WaitForClose();
    journal.clear();
    Tap(std::string(Frame) + "Buttons/Primary");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(finished->Progress().FoundedCount(), 0);
    EXPECT_TRUE(finished->Progress().IsInited()) << "the level stays started";
    EXPECT_EQ(interstitial->shows, ready ? 1 : 0);
    // The order counts: the interstitial is reported before the restart.
    const Journal expected = ready ? Journal{"interstitialshown level=2 levelId=harbour", "levelrestart level=2 levelId=harbour"}
                                   : Journal{"levelrestart level=2 levelId=harbour"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(restarted, std::vector{finished});
    ASSERT_TRUE(app->RunUntil([&] { return closed.IsCompleted(); }, FramesPerSecond));
    // Opening fades the body in at full scale, while closing shrinks it to nothing.
    EXPECT_FLOAT_EQ(popup->Container()->LocalScale().x, 0.0f) << "the body shrank away";
    EXPECT_EQ(finished->Preview().Holders(), 0);
}

INSTANTIATE_TEST_SUITE_P(LevelEndPopup, LevelEndRestartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InterstitialReady" : "NoInterstitial");
                         });

}  // namespace
}  // namespace orvia
