/*
 * Runs the level information popup inside a real popup manager and checks its layout, animation,
 * buttons, texts and preview. Bench builds that world: it resets the static services, installs
 * recorders for opened levels and analytics, and creates the manager last, so the popup finds
 * everything in place. A test opens the popup for a level, steps enough frames for the animation,
 * taps a button by its node path, and then reads what was recorded. What matters is often the
 * order: progress is reset before the level opens, the ad is reported before the restart, and the
 * preview is given back only after the closing animation.
 */
#include "mainscreen/LevelInfoPopup.h"

#include "ads/Advertisement.h"
#include "ads/InterstitialAdStrategy.h"
#include "analytics/Analytics.h"
#include "analytics/AnalyticsParams.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelInfoPopupTallAnimation.h"
#include "mainscreen/LevelInfoPopupWideAnimation.h"
#include "mainscreen/LevelListTestSupport.h"
#include "serve/ContentServer.h"
#include "support/JournalAnalytics.h"
#include "support/TempFolder.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"
#include "ads/FakeVideoDispatcher.h"

#include "ui/PopupFitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Journal = std::vector<std::string>;
using Localization::Texts;

// The longer of the two presentations (the sheet's 0.5 s slide at 60 frames per second), and a
// couple of frames for the wait that follows it.
constexpr int AnimationFrames = 33;
// Common start of the button paths: "Primary" below it continues the level, "Secondary" starts it
// over.
constexpr const char* Buttons = "PopupManager/LevelInfoPopup/Frame/Buttons/";

using FakeInterstitial = testing::FakeVideoDispatcher;

using test::JournalAnalytics;

// A level the player started, with `found` of its three items found.
std::shared_ptr<Level> StartedLevel(const std::string& name, int found = 0) {
    auto level = testing::LevelScene::MakeLevel(name);
    level->ProgressState().Init({"anchor", "gull", "rope"}, 1);
    const char* items[] = {"anchor", "gull", "rope"};
    // Sets items in the order of the list, so found at 2 marks the anchor and the gull. With 0 the
    // level still counts as started, because Init has run; a level straight from MakeLevel does
    // not. More than 3 would read past the array.
    for (int i = 0; i < found; ++i) {
        level->Progress().SetItem(items[i], true);
    }
    return level;
}

// What the level opener saw when the popup opened a level.
struct Opened {
    std::shared_ptr<Level> level;
    // A copy taken at the moment of opening. Reading the level later could not tell a reset before
    // the opening from one after it. The -1 cannot be mistaken for a real count.
    std::int32_t foundAtOpening = -1;
};

// A popup manager holding the level information popup, on a screen of the given size, with a
// data folder for the levels' progress and a content server for their previews, an interstitial
// slot and a pacing rule of the test's own, analytics into the journal, and the levels the popup
// opens recorded instead of loaded.
class Bench : public testing::LevelScene {
public:
    // The services are static and may carry state from an earlier test, so each is reset before
    // the test's own parts go in: a reset after SetInterstitial or RegisterProvider could take
    // them out again. The default 540 by 960 is a phone screen and gets the sheet.
    Bench(int width = 540, int height = 960) : LevelScene(width, height) {
        testing::UseShippedTextsAndPool(resources);
        UIManager::ResetState();
        DataMap::Reset();
        Advertisement::Reset();
        Advertisement::SetInterstitial(interstitial);
        AnalyticsCore::Analytics::Reset();
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<JournalAnalytics>(journal));
        // Reads the flag each time the rule is asked, so a test can set isAllowed after the bench
        // is built.
        InterstitialAdStrategy::SetAvailability([this] { return isAllowed; });
        LevelInfoPopup::SetLevelOpener([this](const std::shared_ptr<Level>& level) {
            opened.push_back({level, level->Progress().FoundedCount()});
        });
        // The opener is already installed by now, so no popup of this manager can reach the real
        // loading of levels.
        manager = PopupManager::Create({LevelInfoPopup::Template()});
        App().StepFrames(1);
        popup = manager->GetView<LevelInfoPopup>();
    }

    // The opener and the pacing rule capture this bench and must be gone before its members are.
    // The language goes back to English because it is global and one test changes it.
    ~Bench() {
        LevelInfoPopup::SetLevelOpener(nullptr);
        InterstitialAdStrategy::SetAvailability(nullptr);
        AnalyticsCore::Analytics::Reset();
        Advertisement::Reset();
        DataMap::Reset();
        UIManager::ResetState();
        ShutDown();
        Texts::SetLanguage(SystemLanguage::English);
        Texts::Unload();
    }

    // Returns with the popup at rest: the frames stepped cover the longer of the two animations.
    // The flow lets a test wait for the close.
    IViewFlow* Open(std::shared_ptr<Level> level) {
        IViewFlow* flow = PopupManager::Open<LevelInfoPopup>(std::move(level), false);
        App().StepFrames(AnimationFrames);
        return flow;
    }

    // Opens the popup and waits until its preview's download has ended: these levels' previews
    // are not on the server, and the failure's report reaches the journal a frame later, at a
    // moment that depends on the machine. The journal then holds only what comes after.
    void OpenAndLetThePreviewFail(const std::shared_ptr<Level>& level) {
        Open(level);
        // An ASSERT in a helper leaves only the helper. After a failure here the calling test goes
        // on, with a journal that was not cleared.
        ASSERT_TRUE(Pump([&] { return !level->Preview().IsLoading(); })) << "the preview's download never ended";
        App().StepFrames(1);
        // Empties the journal so that the tests can compare it as a whole with the events of a
        // single tap.
        journal.clear();
    }

    // Steps through the closing animation as well, so the popup has let go of its level by the
    // time this returns.
    void Close() {
        PopupManager::Close(popup);
        App().StepFrames(AnimationFrames);
    }

    void Tap(const std::string& path) {
        const Node* node = App().Find(path);
        ASSERT_NE(node, nullptr) << path;
        // A tap on a missing or hidden button would simply do nothing, and a test that expects no
        // effect would pass. These checks make that case fail with the path.
        ASSERT_TRUE(node->ActiveInHierarchy()) << path;
        Touches().Tap(orvia::Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    // The panel's on-screen bounds, in screen pixels (y down).
    Rect PanelOnScreen() {
        const Node* frame = App().Find("PopupManager/LevelInfoPopup/Frame");
        if (!frame) {
            return {};
        }
        const Rect local = frame->LocalRect();
        const Vec2 a = orvia::Canvas::LocalToScreen(*frame, local.Min());
        const Vec2 b = orvia::Canvas::LocalToScreen(*frame, local.Max());
        // Local y points up and screen y down, so the local minimum corner lands at the larger
        // screen y. Sorting each component gives a proper rectangle again.
        return Rect::MinMax(glm::min(a, b), glm::max(a, b));
    }

    // The count of found objects is shown in the popup's title. A missing node gives an empty
    // string, which fails the comparison in the caller instead of crashing it.
    std::string Progress() {
        const Text* text = App().Find<Text>("PopupManager/LevelInfoPopup/Frame/Title");
        return text ? text->GetText() : std::string();
    }

    bool IsPlayShown() const { return popup->PlayButton()->GetNode()->ActiveSelf(); }
    bool IsRestartShown() const { return popup->RestartButton()->GetNode()->ActiveSelf(); }

    testing::TempFolder resources;
    // Shared with the ad slot, so setting ready or reading shows here acts on the very object the
    // popup uses.
    std::shared_ptr<FakeInterstitial> interstitial = std::make_shared<FakeInterstitial>();
    // The pacing refuses unless a test says otherwise.
    bool isAllowed = false;
    Journal journal;
    std::vector<Opened> opened;
    PopupManager* manager = nullptr;
    LevelInfoPopup* popup = nullptr;
};

TEST(LevelInfoPopupTest, PhonesGetTheSheetAlongTheBottomAndWiderScreensTheCentredCard) {
    struct Case {
        int width;
        int height;
        LevelInfoPresentation presentation;
    };
    // Width over height is 0.56 and 0.6 for the two phones, 0.75 and 1.33 for the wider screens,
    // so the switch must lie between 0.6 and 0.75.
    for (const Case& c : {Case{540, 960, LevelInfoPresentation::Tall}, Case{600, 1000, LevelInfoPresentation::Tall},
                          Case{720, 960, LevelInfoPresentation::Wide}, Case{960, 720, LevelInfoPresentation::Wide}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Bench bench(c.width, c.height);
        ASSERT_NE(bench.popup, nullptr);
        EXPECT_EQ(bench.popup->Presentation(), c.presentation);
        // The presentation that plays is the one on the popup's node.
        const bool isTall = c.presentation == LevelInfoPresentation::Tall;
        // Exactly one of the two casts may succeed, so this also catches a popup that reports one
        // presentation and plays the other.
        EXPECT_EQ(dynamic_cast<LevelInfoPopupTallAnimation*>(bench.popup->Animation()) != nullptr, isTall);
        EXPECT_EQ(dynamic_cast<LevelInfoPopupWideAnimation*>(bench.popup->Animation()) != nullptr, !isTall);
        bench.Open(StartedLevel("tower"));
        const Rect panel = bench.PanelOnScreen();
        const float width = static_cast<float>(c.width);
        const float height = static_cast<float>(c.height);
        if (isTall) {
            EXPECT_NEAR(panel.width, width, 1.0f) << "as wide as the screen";
            // Screen y grows downwards, so a maximum beyond the height means that the panel
            // reaches past the bottom edge and leaves no gap there.
            EXPECT_GT(panel.Max().y, height) << "down to (and past) the bottom edge";
        } else {
            // The card must leave a margin at the sides: on the 720 wide screen it has to be
            // narrower than 648.
            EXPECT_LT(panel.width, width * 0.9f);
            EXPECT_NEAR(panel.Center().x, width * 0.5f, 1.0f);
            EXPECT_NEAR(panel.Center().y, height * 0.5f, 1.0f);
        }
        EXPECT_GT(panel.y, 0.0f) << "the top of the panel is on screen";
    }
}

// Samples, frame by frame, of one opening and one closing of the popup.
struct Motion {
    std::vector<float> sheetY;      // the tall sheet's anchored height
    std::vector<float> popupScale;  // the popup node's scale
    int openFrames = 0;             // frames until the popup manager let go after opening
    int closeFrames = 0;
};

// Opens and closes the popup once and takes a sample before the first frame and after each one.
// Both lists therefore have openFrames + closeFrames + 1 entries, and the entry at index i belongs
// to the state after i frames.
Motion Record(Bench& bench, Node* sheet) {
    Motion motion;
    Node* node = bench.popup->GetNode();
    const auto sample = [&] {
        motion.sheetY.push_back(sheet->AnchoredPosition().y);
        motion.popupScale.push_back(node->LocalScale().x);
    };
    PopupManager::Open<LevelInfoPopup>(StartedLevel("tower"), false);
    sample();
    // The manager blocks input for as long as an animation runs, which makes it the measure of the
    // duration. The cap of 120 frames ends the loop if the animation never does; the range checks
    // in the tests then fail.
    while (PopupManager::IsBlocked() && motion.openFrames < 120) {
        bench.App().StepFrames(1);
        ++motion.openFrames;
        sample();
    }
    // No extra sample is taken here: the last one of the opening already shows the popup at rest.
    PopupManager::Close(bench.popup);
    while (PopupManager::IsBlocked() && motion.closeFrames < 120) {
        bench.App().StepFrames(1);
        ++motion.closeFrames;
        sample();
    }
    return motion;
}

TEST(LevelInfoPopupTest, TheSheetSlidesUpFromBelowTheScreenAndBackDown) {
    Bench bench(540, 960);
    auto* animation = dynamic_cast<LevelInfoPopupTallAnimation*>(bench.popup->Animation());
    ASSERT_NE(animation, nullptr);
    Node* sheet = animation->Container();
    // The samples follow this node, so it has to be the visible frame itself and not some other
    // container.
    ASSERT_EQ(sheet, bench.popup->GetNode()->Find("Frame"));

    const Motion motion = Record(bench, sheet);
    // Half a second each way (30 frames, and the frame in which the manager sees the end).
    EXPECT_GE(motion.openFrames, 30);
    EXPECT_LE(motion.openFrames, 32);
    EXPECT_GE(motion.closeFrames, 30);
    EXPECT_LE(motion.closeFrames, 32);
    // One past the last sample of the opening. With 31 frames there are 32 opening samples, 0 to
    // 31, and the closing ones start at index 32.
    const auto openEnd = motion.sheetY.begin() + motion.openFrames + 1;
    EXPECT_FLOAT_EQ(motion.sheetY.front(), LevelInfoPopupTallAnimation::HiddenPosition.y) << "it starts below the screen";
    EXPECT_TRUE(std::is_sorted(motion.sheetY.begin(), openEnd)) << "it only rises";
    EXPECT_FLOAT_EQ(*(openEnd - 1), LevelInfoPopupTallAnimation::ShownPosition.y);
    // With greater as the order, equal neighbours still pass, so a frame at rest at either end
    // does no harm.
    EXPECT_TRUE(std::is_sorted(openEnd, motion.sheetY.end(), std::greater<>())) << "it only sinks";
    EXPECT_FLOAT_EQ(motion.sheetY.back(), LevelInfoPopupTallAnimation::HiddenPosition.y);
    // The popup itself neither grows nor shrinks: the sheet's slide is the whole animation.
    for (float scale : motion.popupScale) {
        ASSERT_FLOAT_EQ(scale, 1.0f);
    }
    // It rises fast at first and settles gently (the default ease-out), so half way through the
    // time it is well over half way up.
    const float halfTime = motion.sheetY[15];
    // Sample 15 is taken 15 frames into a slide of 30. A linear slide would be at about this
    // middle value then, so only an eased one is clearly above it.
    const float middle = 0.5f * (LevelInfoPopupTallAnimation::HiddenPosition.y + LevelInfoPopupTallAnimation::ShownPosition.y);
    EXPECT_GT(halfTime, middle);
}

TEST(LevelInfoPopupTest, TheCardPopsUpWithAnOvershootAndShrinksAway) {
    Bench bench(960, 720);
    ASSERT_NE(dynamic_cast<LevelInfoPopupWideAnimation*>(bench.popup->Animation()), nullptr);
    Node* card = bench.popup->GetNode()->Find("Frame");
    ASSERT_NE(card, nullptr);
    // Taken before the popup opens, so the samples are compared with the place the layout gave the
    // card.
    const Vec2 restingCard = card->AnchoredPosition();

    const Motion motion = Record(bench, card);
    // 0.3 s each way.
    EXPECT_GE(motion.openFrames, 18);
    EXPECT_LE(motion.openFrames, 20);
    EXPECT_GE(motion.closeFrames, 18);
    EXPECT_LE(motion.closeFrames, 20);
    // As for the sheet: the sample before the first frame and one per frame, so the opening ends
    // at openFrames + 1.
    const auto openEnd = motion.popupScale.begin() + motion.openFrames + 1;
    // It rests at the size the popups' sizing rule gives it on this screen.
    const float resting = PopupFitter::ScaleOf(bench.popup->GetNode());
    EXPECT_FLOAT_EQ(motion.popupScale.front(), 0.0f);
    // Measured against the resting scale, which need not be 1 on this screen. The 2 percent margin
    // keeps rounding from passing as an overshoot.
    EXPECT_GT(*std::max_element(motion.popupScale.begin(), openEnd), 1.02f * resting) << "back-out overshoots";
    EXPECT_FLOAT_EQ(*(openEnd - 1), resting);
    // Only the closing samples are searched here; the overshoot of the opening would otherwise
    // satisfy the check.
    EXPECT_GT(*std::max_element(openEnd, motion.popupScale.end()), resting) << "back-in pulls back first";
    EXPECT_FLOAT_EQ(motion.popupScale.back(), 0.0f);
    // The card does not slide.
    for (float y : motion.sheetY) {
        ASSERT_FLOAT_EQ(y, restingCard.y);
    }
}

// Continue is offered until everything is found, starting over as soon as the level was started.
// So 1 of 3 found shows both buttons, 3 of 3 only the restart, and a level never started only the
// play button.
TEST(LevelInfoPopupTest, ItsButtonsFollowTheStateOfTheLevelItShows) {
    struct Case {
        const char* name;
        std::shared_ptr<Level> level;
        bool play;
        bool restart;
    };
    Bench bench;
    // One popup for all of them, in an order where every state follows another.
    const Case cases[] = {
        {"started, not complete", StartedLevel("harbour", 1), true, true},
        {"completed", StartedLevel("market", 3), false, true},
        {"started, nothing found", StartedLevel("garden", 0), true, true},
        {"never started", testing::LevelScene::MakeLevel("tower"), true, false},
        {"completed again", StartedLevel("dock", 3), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.Open(c.level);
        EXPECT_EQ(bench.IsPlayShown(), c.play);
        EXPECT_EQ(bench.IsRestartShown(), c.restart);
        // Each row begins from a closed popup, so a button left over from the row before shows up
        // as a failure.
        bench.Close();
    }
}

TEST(LevelInfoPopupTest, ContinueAndStartOverRaiseTheirEventCloseAndOpenTheLevel) {
    struct Case {
        const char* button;
        bool isPlay;
    };
    Bench bench;
    std::vector<std::shared_ptr<Level>> played;
    std::vector<std::shared_ptr<Level>> restarted;
    bench.popup->PlayClick.Subscribe([&](std::shared_ptr<Level> level) { played.push_back(level); });
    bench.popup->RestartClick.Subscribe([&](std::shared_ptr<Level> level) { restarted.push_back(level); });

    for (const Case& c : {Case{"Primary", true}, Case{"Secondary", false}}) {
        SCOPED_TRACE(c.button);
        played.clear();
        restarted.clear();
        bench.opened.clear();
        const auto level = StartedLevel(c.button, 1);
        IViewFlow* flow = bench.Open(level);
        ASSERT_NE(flow, nullptr);
        // Taken before the tap, so that the wait is already running when the tap closes the popup.
        const Task<> closed = flow->WaitForClose();
        bench.Tap(std::string(Buttons) + c.button);
        // Each button must raise its own event once, with the level shown, and leave the other
        // event silent.
        EXPECT_EQ(played, c.isPlay ? std::vector{level} : std::vector<std::shared_ptr<Level>>{});
        EXPECT_EQ(restarted, c.isPlay ? std::vector<std::shared_ptr<Level>>{} : std::vector{level});
        // Checked before the frames of the closing animation are stepped: the level opens without
        // waiting for the popup to be gone.
        ASSERT_EQ(bench.opened.size(), 1u);
        EXPECT_EQ(bench.opened[0].level, level);
        // The level begins with one item found. Continuing keeps it, starting over has already
        // cleared it by the time the opener runs.
        EXPECT_EQ(bench.opened[0].foundAtOpening, c.isPlay ? 1 : 0) << "continued, or started over";
        bench.App().StepFrames(AnimationFrames);
        EXPECT_TRUE(closed.IsCompleted());
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    }
}

TEST(LevelInfoPopupTest, ContinueShowsAnInterstitialOnlyWhenOneIsReadyAndThePacingAllowsIt) {
    struct Case {
        bool ready;
        bool allowed;
        bool shows;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::string("ready ") + (c.ready ? "yes" : "no") + ", allowed " + (c.allowed ? "yes" : "no"));
        Bench bench;
        // Set after the bench is built, which works because the ad slot shares this object and the
        // pacing rule reads the flag only when asked.
        bench.interstitial->ready = c.ready;
        bench.isAllowed = c.allowed;
        const auto level = StartedLevel("harbour", 2);
        // Three started levels, which is where the "level=3" in the expected journal comes from.
        DataMap::SetStartedLevels({level, StartedLevel("market"), StartedLevel("dock")});
        bench.OpenAndLetThePreviewFail(level);
        bench.Tap(std::string(Buttons) + "Primary");
        EXPECT_EQ(bench.interstitial->shows, c.shows ? 1 : 0);
        // Without an ad the journal must stay empty, so continuing reports nothing of its own
        // here.
        EXPECT_EQ(bench.journal, c.shows ? Journal{"interstitialshown level=3 levelId=harbour"} : Journal{});
        ASSERT_EQ(bench.opened.size(), 1u) << "the level opens whether or not an ad shows";
        EXPECT_EQ(bench.opened[0].foundAtOpening, 2) << "with its progress as it was";
        EXPECT_EQ(level->Progress().FoundedCount(), 2);
    }
}

// Differs from continuing in two ways: the ad depends only on being ready, not on the pacing, and
// the progress is cleared before the opener sees the level.
TEST(LevelInfoPopupTest, StartOverResetsTheProgressBeforeTheLevelOpensAfterAnyReadyInterstitial) {
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready ? "interstitial ready" : "no interstitial");
        Bench bench;
        bench.interstitial->ready = ready;
        // The pacing is not asked on this button.
        bench.isAllowed = false;
        const auto level = StartedLevel("harbour", 3);
        // Two started levels this time, hence "level=2" in both journal entries.
        DataMap::SetStartedLevels({level, StartedLevel("market")});
        int resets = 0;
        // Counts the reset events, since a found count of 0 alone would not show a second reset.
        level->Progress().Resetted().Subscribe([&] { ++resets; });
        bench.OpenAndLetThePreviewFail(level);
        bench.Tap(std::string(Buttons) + "Secondary");
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(bench.interstitial->shows, ready ? 1 : 0);
        ASSERT_EQ(bench.opened.size(), 1u);
        EXPECT_EQ(bench.opened[0].foundAtOpening, 0) << "reset before the level opens";
        // The reset clears what was found but keeps the item list, so the level still counts as
        // started.
        EXPECT_TRUE(level->Progress().IsInited()) << "the level stays started";
        const Journal expected = ready ? Journal{"interstitialshown level=2 levelId=harbour", "levelrestart level=2 levelId=harbour"}
                                       : Journal{"levelrestart level=2 levelId=harbour"};
        // Comparing the whole journal also fixes the order: the ad is reported first, then the
        // restart.
        EXPECT_EQ(bench.journal, expected);
        bench.App().StepFrames(AnimationFrames);
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    }
}

TEST(LevelInfoPopupTest, ItsCloseButtonOnlyCloses) {
    Bench bench;
    // One counter for both events, because neither may be raised.
    int clicks = 0;
    bench.popup->PlayClick.Subscribe([&](std::shared_ptr<Level>) { ++clicks; });
    bench.popup->RestartClick.Subscribe([&](std::shared_ptr<Level>) { ++clicks; });
    const auto level = StartedLevel("tower", 1);
    bench.Open(level);
    bench.Tap("PopupManager/LevelInfoPopup/Frame/Close");
    bench.App().StepFrames(AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(bench.opened.empty());
    // The item found before is still there: closing neither resets the progress nor opens the
    // level.
    EXPECT_EQ(level->Progress().FoundedCount(), 1);
}

TEST(LevelInfoPopupTest, ItTellsHowManyObjectsOfTheLevelAreFound) {
    Bench bench;
    const auto started = StartedLevel("harbour", 1);
    bench.Open(started);
    // One of the three items is found. The second number comes from the item list, which a started
    // level has.
    EXPECT_EQ(bench.Progress(), "Objects found: 1 / 3");
    bench.Close();

    // The same popup, opened for another level, shows that level; a level whose item list is not
    // known yet shows only its count.
    bench.Open(testing::LevelScene::MakeLevel("market"));
    EXPECT_EQ(bench.Progress(), "Objects found: 0");
    bench.Close();

    // The popup is closed while the language changes, so the text must be built anew when it
    // opens, not kept from the first time.
    Texts::SetLanguage(SystemLanguage::German);
    bench.Open(started);
    // Built from the text table, so the test holds whatever the German wording is, as long as the
    // popup uses this key and the same "1 / 3".
    EXPECT_EQ(bench.Progress(), Texts::Format(Texts::Get("Message_YouFoundObjects", SystemLanguage::German), {"1 / 3"}));
    // The language is global and is put back for whatever runs next.
    Texts::SetLanguage(SystemLanguage::English);
}

TEST(LevelInfoPopupTest, ThePreviewShowsWhileOpenAndIsGivenBackOnlyOnceTheCloseAnimationIsOver) {
    Bench bench;
    const auto level = StartedLevel("harbour", 1);
    bench.ServePreview(*level, 64, 40);
    bench.Open(level);
    Image* preview = bench.popup->Preview();
    // The picture comes from the server at its own pace, so the frames stepped by Open may not be
    // enough for it.
    ASSERT_TRUE(bench.Pump([&] { return preview->Enabled(); }));
    ASSERT_NE(preview->GetSprite(), nullptr);
    EXPECT_EQ(preview->GetSprite()->GetTexture()->Width(), 64);
    EXPECT_EQ(level->Preview().Holders(), 1);

    PopupManager::Close(bench.popup);
    // Half of the sheet's 30 frames, so the popup is still on its way down. Giving the picture
    // back now would leave an empty frame sliding out.
    bench.App().StepFrames(15);
    EXPECT_EQ(level->Preview().Holders(), 1) << "still held while the sheet goes down";
    EXPECT_TRUE(preview->Enabled());
    // Together with the 15 before, 48 frames, well past the end of the slide.
    bench.App().StepFrames(AnimationFrames);
    EXPECT_EQ(level->Preview().Holders(), 0);
    EXPECT_FALSE(level->Preview().HasSprite()) << "the last use frees the picture";
    EXPECT_EQ(preview->GetSprite(), nullptr);
    EXPECT_FALSE(preview->Enabled());

    // Opened again for a level without a picture on the server: the old picture is not shown.
    const auto other = StartedLevel("market");
    bench.Open(other);
    EXPECT_FALSE(preview->Enabled());
    // The popup holds its use although there is no picture to show, and must give it back on
    // closing all the same.
    EXPECT_EQ(other->Preview().Holders(), 1);
    bench.Close();
    EXPECT_EQ(other->Preview().Holders(), 0);
}

TEST(LevelInfoPopupTest, APictureThatComesAfterThePopupClosedIsNeverShown) {
    Bench bench;
    const auto level = StartedLevel("harbour", 1);
    bench.ServePreview(*level, 64, 40);
    std::string error;
    bench.Server().AddFault(*ContentFaultRule::Parse("delay:5000@previews/harbour.jpg", error));
    bench.Open(level);
    // Waits until the request is held at the server, so that the popup closes while the download
    // is truly under way.
    ASSERT_TRUE(bench.Pump([&] { return bench.Server().StalledCount() == 1; }));
    bench.Close();
    // Closing gives the use back at once; it does not wait for the download to end.
    EXPECT_EQ(level->Preview().Holders(), 0);

    // Six seconds on the server's clock get past the 5000 ms delay, and the picture arrives with
    // the popup already closed.
    bench.ServerClock().Advance(std::chrono::seconds(6));
    ASSERT_TRUE(bench.Pump([&] { return !level->Preview().IsLoading(); }));
    // Leaves time for a late delivery to reach the popup, so the checks below do not pass merely
    // by coming too early.
    bench.App().StepFrames(2);
    EXPECT_FALSE(bench.popup->Preview()->Enabled());
    EXPECT_FALSE(level->Preview().HasSprite()) << "a picture nobody holds is freed at once";
}

}  // namespace
}  // namespace orvia
