#include "level/LevelScreenView.h"

#include "ads/Advertisement.h"
#include "app/ConfigManager.h"
#include "app/FirebaseConfig.h"
#include "content/Level.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/widgets/Text.h"
#include "input/RectScaler.h"
#include "level/GameView.h"
#include "level/Gameplay.h"
#include "level/GameplayTestSupport.h"
#include "level/HiddenLevelItem.h"
#include "level/HiddenListItem.h"
#include "level/HiddenListView.h"
#include "level/HintButton.h"
#include "level/HintItemButton.h"
#include "level/HintPanel.h"
#include "level/LevelEndPopup.h"
#include "level/NoAdsPopup.h"
#include "level/PremiumHintButton.h"
#include "mainscreen/MainScreen.h"
#include "platform/DebugConsole.h"
#include "save/PlayerData.h"
#include "support/TouchSimulator.h"
#include "ui/Blocker.h"
#include "ui/LevelLoadTransition.h"
#include "ui/PopupManager.h"
#include "ui/ScreenUtility.h"
#include "ui/UIManager.h"
#include "ads/FakeVideoDispatcher.h"

#include "ads/AdsProjectSettings.h"
#include "support/FakeAdsSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Journal = std::vector<std::string>;

// Turns seconds into frame counts. The timed checks hold only while the app advances 1/60 s with
// each stepped frame.
constexpr int FramesPerSecond = 60;
// Taken from the screen, so waits written with it follow a changed delay. The blinking test has
// its seconds written out and relies on a delay between 9.5 and 10.2 s.
constexpr float HintReminderSeconds = LevelScreenView::HintReminderSeconds;

using FakeRewarded = testing::FakeVideoDispatcher;

// Counts the calls instead of drawing anything. Show and Hide leave `loaded` alone, so the test
// alone decides whether the screen finds a banner ready.
class FakeBanner final : public IBannerDispatcher {
public:
    void Show() override { ++shows; }
    void Hide() override {
        // Counted before the callback runs, so a callback that reads `hides` already sees this
        // call.
        ++hides;
        if (onHide) {
            onHide();
        }
    }

    bool IsLoaded() const override { return loaded; }

    int shows = 0;
    int hides = 0;
    // True unless a test clears it before Open, so a screen normally opens with the banner's band
    // reserved.
    bool loaded = true;
    // Lets a test record what else holds at the moment the banner goes. Hide checks it first
    // because calling an empty std::function throws.
    std::function<void()> onHide;
};

// The scene "Level" opened for the fixture's level through the level load transition, with a
// popup manager that holds the no-video notice and the level end popup, and the main screen to go
// back to.
class LevelScreenTest : public test::OpenedLevelFixture {
protected:
    LevelScreenTest() : touches([this] { app->StepFrames(1); }, TouchSimulator::Device::Mouse) {
        UIManager::ResetState();
        Advertisement::Reset();
        Advertisement::SetRewarded(rewarded);
        Advertisement::SetBanner(banner);
        app->SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        PopupManager::Create({NoAdsPopup::Template(), LevelEndPopup::Template()});
        app->StepFrames(1);
        LevelScreenView::Register();
        // The back button and the level end's home button lead to this scene, so it must be
        // registered before a test leaves the level.
        SceneManager::Register(MainScreen::SceneName, &MainScreen::Build);
    }

    ~LevelScreenTest() override {
        // A test may end with the level screen still open and its commands registered. Where the
        // screen was left, the commands are gone already and these calls find nothing to remove.
        DebugConsole::UnregisterCommand(LevelScreenView::LevelEndCommand);
        DebugConsole::UnregisterCommand(LevelScreenView::MarkItemsCommand);
        UIManager::ResetState();
        Advertisement::Reset();
    }

    // The remote settings of the promotional button; a short interval keeps the tests quick.
    void UsePromoHint(bool enabled, std::int32_t interval) {
        // Starts from default settings, so only the two promotional values differ from them. The
        // tests call this before Open, so the screen opens with the values in place.
        FirebaseConfig::ConfigData settings;
        settings.IsPromoHintEnabled = enabled;
        settings.PromoHintInterval = interval;
        ConfigManager::FirebaseConfig().SetData(settings);
    }

    // Loads the level with `found` found and opens the level screen for it.
    void Open(const std::vector<std::string>& found = {}) {
        LoadLevel(found);
        UIManager::OpenScene(LevelScreenView::SceneName, std::make_shared<LevelLoadTransition>(level));
        // The scene can be fetched only once the transition is over. A failed ASSERT returns from
        // Open alone, not from the calling test, and leaves `view`, `list` and `hint` null.
        ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
        screen = dynamic_cast<LevelScreenView*>(UIManager::OpenedScene());
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GamePlay(), nullptr);
        view = screen->View();
        list = screen->List();
        hint = screen->GetHintButton();
        app->StepFrames(1);
    }

    // Reads the text on screen, not the level's progress, so a counter that was not refreshed
    // shows up as a failure.
    std::string Counter() const { return screen->ItemsText()->GetText(); }
    bool Reported(const std::string& line) const {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }
    bool ReportedStartingWith(const std::string& name) const {
        // rfind with position 0 can match only at the start of the line, so "levelstarted" matches
        // "levelstarted level=2 levelId=meadow" whatever the parameters are.
        return std::any_of(journal.begin(), journal.end(),
                           [&](const std::string& line) { return line.rfind(name, 0) == 0; });
    }
    // Adding 0.5 rounds to the nearest frame: 9.5 s gives 570 frames, and 0.7 s gives 42 whichever
    // side of 42 the float product falls on.
    void Seconds(float seconds) { app->StepFrames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }
    void TapHintButton() { touches.Tap(ScreenCenter(hint->GetNode())); }
    // With no popup open the cast gets null and returns null, which reads as not open. Only the
    // top popup is looked at, so a notice lying under another popup does not count.
    bool IsNoAdsPopupOpen() const { return dynamic_cast<NoAdsPopup*>(PopupManager::TopPopup()) != nullptr; }
    static LevelEndPopup* OpenedLevelEnd() { return dynamic_cast<LevelEndPopup*>(PopupManager::TopPopup()); }
    // Input blockers in use over the popup layer (the level end's own and the popup manager's).
    static int BlockersOverPopups() {
        // Both kinds end up in one number. A result of 1 does not say whose blocker it is; that
        // follows from whether a popup is open when the test asks.
        std::vector<Blocker*> blockers;
        PopupManager::Transform()->GetComponentsInChildren<Blocker>(blockers);
        return static_cast<int>(blockers.size());
    }

    // Finds every item with the debug command and lets the level end popup open completely.
    LevelEndPopup* CompleteAndOpenLevelEnd() {
        // EXPECT is used because ASSERT needs a function that returns void. If the popup never
        // comes the result is null, so callers check the pointer before they go on.
        EXPECT_TRUE(DebugConsole::Execute("LevelEnd").HasRun());
        // The popup follows completion after half a second, so one second of frames is enough for
        // it to appear. Its opening animation gets a separate limit of 3 s below.
        EXPECT_TRUE(app->RunUntil([] { return OpenedLevelEnd() != nullptr; }, FramesPerSecond));
        LevelEndPopup* popup = OpenedLevelEnd();
        if (popup) {
            // Taps are aimed at where a button is at that moment, so callers get the popup only
            // after its opening has been waited for.
            const Task<> opened = popup->WaitForOpen();
            EXPECT_TRUE(app->RunUntil([&] { return opened.IsCompleted(); }, 3 * FramesPerSecond));
        }
        return popup;
    }
    void TapPopupButton(const char* name) {
        // `name` is a node in the popup's button row. The tests use "Primary" to start over and
        // "Secondary" to go home.
        const Node* button = app->Find(std::string("PopupManager/LevelEndPopup/Frame/Buttons/") + name);
        ASSERT_NE(button, nullptr) << name;
        touches.Tap(ScreenCenter(button));
    }

    TouchSimulator touches;
    std::shared_ptr<FakeRewarded> rewarded = std::make_shared<FakeRewarded>();
    std::shared_ptr<FakeBanner> banner = std::make_shared<FakeBanner>();
    // This and the three pointers below belong to the opened scene, are null before Open and are
    // not cleared when the scene closes. After leaving for the main screen, tests go on with
    // `level`, `banner` and the static managers instead.
    LevelScreenView* screen = nullptr;
    GameView* view = nullptr;
    HiddenListView* list = nullptr;
    HintButton* hint = nullptr;
};

// --- Opening -----------------------------------------------------------------------------------

struct OpeningCase {
    const char* name;
    // Ids found before the screen opens. The strip is expected to hold all the others.
    std::vector<std::string> found;
    const char* counter;
    // A line the journal must contain: "levelcontinue" when something was found before,
    // "levelstarted" when nothing was.
    const char* report;
};

class LevelScreenOpeningTest : public LevelScreenTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(LevelScreenOpeningTest, ShowsTheCounterTheStripAndReportsTheStart) {
    const OpeningCase& c = GetParam();
    Open(c.found);
    EXPECT_EQ(Counter(), c.counter);
    EXPECT_EQ(list->Ids(), IdsWithout(c.found)) << "the unfound items in data order";
    EXPECT_TRUE(Reported(c.report));
    EXPECT_EQ(banner->shows, 1);
    EXPECT_TRUE(Reported("bannner_shown level=2 levelId=meadow"));
    EXPECT_EQ(screen->LevelName()->GetText(), "meadow");
    EXPECT_FALSE(screen->LevelName()->GetNode()->ActiveInHierarchy()) << "filled but kept hidden";
    EXPECT_EQ(hint->CountText()->GetText(), "3") << "a new player's start hints";
    // The commands exist only along with the screen. LevelScreenLeaveTest checks that they are
    // gone after it closes.
    EXPECT_NE(DebugConsole::Commands().Find(LevelScreenView::LevelEndCommand), nullptr);
    EXPECT_NE(DebugConsole::Commands().Find(LevelScreenView::MarkItemsCommand), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    LevelScreen, LevelScreenOpeningTest,
    ::testing::Values(OpeningCase{"ThreeOfTwelveFound", {"cat", "violin", "bell"}, "3/12",
                                  "levelcontinue level=2 levelId=meadow"},
                      OpeningCase{"NoneFound", {}, "0/12", "levelstarted level=2 levelId=meadow"}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, WithAdsOffTheBannerIsStillAskedForButNotReported) {
    // Set before Open, so the screen starts with ads already off. Turning them off while the
    // screen is open is covered by the test of the banner's band.
    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    Open();
    EXPECT_EQ(banner->shows, 1) << "the banner slot itself stays quiet while ads are off";
    EXPECT_FALSE(ReportedStartingWith("bannner_shown"));
    EXPECT_TRUE(ReportedStartingWith("levelstarted"));
}

TEST_F(LevelScreenTest, TheLayoutLeavesTheBannersHeightFreeAtTheBottom) {
    Open();
    // 1920 reference units over a 960-pixel screen, times the banner's 168 pixels.
    EXPECT_EQ(screen->BottomPadding(), 336);
    // On screen (y down) the bottom bar ends where the banner's 168 pixels begin.
    const Node* bar = list->GetNode()->Parent();
    // In the node's own space y grows upward, so LocalRect().y is the lower edge. LocalToScreen
    // turns it into a distance from the top of the screen.
    const float barBottom = Canvas::LocalToScreen(*bar, {0.0f, bar->LocalRect().y}).y;
    EXPECT_NEAR(barBottom, 960.0f - 168.0f, 1.0f);
    const Node* field = view->GetNode()->Parent();
    // The field ends above the bar's lower edge, and with y pointing down that means a smaller
    // value.
    EXPECT_LT(Canvas::LocalToScreen(*field, {0.0f, field->LocalRect().y}).y, barBottom);
}

TEST_F(LevelScreenTest, TheBarsKeepOutOfTheNotchAndLandscapePutsTheFieldBesideAColumn) {
    ScreenUtility::Init();
    // A notch of 80 pixels at the top and a 60-pixel bar at the bottom of the 540 x 960 screen.
    Screen::SetSafeArea({0.0f, 60.0f, 540.0f, 820.0f});
    // The safe area counts y from the bottom edge: 60 + 820 = 880, which leaves 960 - 880 = 80
    // pixels for the notch.
    app->StepFrames(1);
    Open();
    // Corners 0 and 2 are opposite each other, which is enough to span an upright rectangle. The y
    // axis turns over between world and screen, so the smaller and larger values are picked again
    // for each axis.
    const auto onScreen = [](const Node* node) {
        Vec2 corners[4];
        node->WorldCorners(corners);
        const Vec2 a = Camera::Main()->WorldToScreen(corners[0]);
        const Vec2 b = Camera::Main()->WorldToScreen(corners[2]);
        return Rect::MinMax(glm::min(a, b), glm::max(a, b));
    };
    const Rect back = onScreen(screen->BackButton()->GetNode());
    EXPECT_GE(back.y, 80.0f) << "the back button lies below the notch";
    EXPECT_GE(onScreen(screen->ItemsText()->GetNode()).y, 80.0f);
    // The limit is 732 pixels. The banner's band sits on top of the bottom inset and does not
    // share its space.
    EXPECT_LE(onScreen(hint->GetNode()).Max().y, 960.0f - 60.0f - 168.0f + 0.5f) << "above the banner's band";
    EXPECT_FALSE(screen->Layout().isLandscape);

    // The window turns to landscape: the field takes the height beside the item column.
    Screen::SetSize(1280, 720);
    // The safe area is in pixels, so the one set for 540 x 960 would not fit the new window. This
    // one covers all of it and leaves no insets.
    Screen::SetSafeArea({0.0f, 0.0f, 1280.0f, 720.0f});
    app->StepFrames(2);
    ASSERT_TRUE(screen->Layout().isLandscape);
    EXPECT_EQ(list->GetArrangement(), HiddenListView::Arrangement::Column);
    const Rect field = onScreen(view->GetNode()->Parent());
    const Rect strip = onScreen(list->GetNode());
    EXPECT_NEAR(field.y, 0.0f, 0.5f);
    // Without a bottom inset the band is measured from the window's edge, so the field ends at 720
    // - 168 = 552.
    EXPECT_NEAR(field.Max().y, 720.0f - 168.0f, 0.5f) << "the field ends at the banner's band";
    EXPECT_LE(field.Max().x, strip.x) << "the column lies right of the field";
    // Rules out a flat row of items without fixing the column's exact proportions.
    EXPECT_GT(strip.height, strip.width * 0.5f);
    EXPECT_LE(onScreen(hint->GetNode()).Max().x, 1280.0f);
    ScreenUtility::Shutdown();
    // The screen's size is static state and outlives the test. Other tests here count on a height
    // of 960, for example when they measure the bottom bar.
    Screen::SetSize(540, 960);
}

// Where the parts go for a few window shapes, in canvas units.
struct LayoutCase {
    const char* name;
    Vec2 canvas;
    ScreenInsets insets;
    // The banner's height in canvas units, so it depends on the canvas scale: 168 pixels make 336
    // at two units a pixel and 252 at one and a half. It is added to the bottom inset.
    float band;
    bool isLandscape;
};

// Compute gets the canvas size, the insets and the band as arguments, so a window shape can be
// tested by its numbers alone, with no app or scene.
class LevelScreenLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LevelScreenLayoutTest, PartsTileTheSafeAreaAboveTheBandWithoutOverlapping) {
    const LayoutCase& c = GetParam();
    const LevelScreenLayout layout = LevelScreenLayout::Compute(c.canvas, c.insets, c.band);
    EXPECT_EQ(layout.isLandscape, c.isLandscape);
    // Canvas y grows upward, so the bottom inset and the band raise the lower edge and the top
    // inset brings down the upper one. For DesktopLandscape y runs from 252 to 1080, so the field
    // there must be 828 high.
    const Rect safe = Rect::MinMax({c.insets.left, c.insets.bottom + c.band},
                                   {c.canvas.x - c.insets.right, c.canvas.y - c.insets.top});
    // The 0.01 units of slack absorb float rounding, so a part that ends exactly on the edge still
    // counts as inside.
    const auto inside = [&](const Rect& rect) {
        return rect.x >= safe.x - 0.01f && rect.y >= safe.y - 0.01f && rect.Max().x <= safe.Max().x + 0.01f &&
               rect.Max().y <= safe.Max().y + 0.01f;
    };
    EXPECT_TRUE(inside(layout.topBar));
    EXPECT_TRUE(inside(layout.field));
    EXPECT_TRUE(inside(layout.bottomBar));
    EXPECT_FLOAT_EQ(layout.topBar.Max().y, safe.Max().y) << "the top bar sits right under the top inset";
    // Compares the area of the overlap. Parts that share an edge overlap with no width or no
    // height, so touching is allowed.
    EXPECT_FLOAT_EQ(layout.topBar.Intersect(layout.field).width * layout.topBar.Intersect(layout.field).height, 0.0f);
    EXPECT_FLOAT_EQ(layout.bottomBar.Intersect(layout.field).width * layout.bottomBar.Intersect(layout.field).height, 0.0f);
    if (c.isLandscape) {
        EXPECT_FLOAT_EQ(layout.field.height, safe.height) << "the picture's field takes the whole height";
    }
    // The strip and the hint button lie inside the bottom bar and apart.
    const Rect bar{0.0f, 0.0f, layout.bottomBar.width, layout.bottomBar.height};
    // Both parts are placed relative to the bar's own corner, which is why they are held against a
    // bar moved to 0, 0 and not against layout.bottomBar.
    for (const Rect& part : {layout.strip, layout.hintButton}) {
        EXPECT_GE(part.x, 0.0f);
        EXPECT_GE(part.y, 0.0f);
        EXPECT_LE(part.Max().x, bar.Max().x + 0.01f);
        EXPECT_LE(part.Max().y, bar.Max().y + 0.01f);
    }
    EXPECT_FLOAT_EQ(layout.strip.Intersect(layout.hintButton).width * layout.strip.Intersect(layout.hintButton).height, 0.0f);
    // Measured against the whole canvas, insets and band included. On a 1080 x 1920 phone the
    // field must cover more than 829,440 of 2,073,600 square units.
    EXPECT_GT(layout.field.width * layout.field.height, 0.4f * c.canvas.x * c.canvas.y);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LevelScreenLayoutTest,
    ::testing::Values(LayoutCase{"Phone", {1080.0f, 1920.0f}, {}, 336.0f, false},
                      LayoutCase{"PhoneWithNotch", {1080.0f, 1920.0f}, {0.0f, 0.0f, 160.0f, 120.0f}, 336.0f, false},
                      LayoutCase{"DesktopLandscape", {1920.0f, 1080.0f}, {}, 252.0f, true},
                      LayoutCase{"Tablet", {1662.0f, 1247.0f}, {}, 273.0f, true},
                      LayoutCase{"LandscapeWithSideNotch", {1920.0f, 1080.0f}, {90.0f, 0.0f, 0.0f, 40.0f}, 252.0f, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, WithoutABannerTheFieldTakesItsBandUntilOneArrives) {
    banner->loaded = false;
    Open();
    const Node* bar = list->GetNode()->Parent();
    // Steps a frame before measuring, which gives the layout time to follow. BottomPadding is read
    // without a frame in between, so it has to change at once.
    const auto barBottom = [&] {
        app->StepFrames(1);
        return Canvas::LocalToScreen(*bar, {0.0f, bar->LocalRect().y}).y;
    };
    EXPECT_EQ(screen->BottomPadding(), 0);
    EXPECT_NEAR(barBottom(), 960.0f, 1.0f) << "no empty band under the strip";

    // The flag by itself tells the screen nothing; the Loaded event does. The flag goes first so
    // that IsLoaded already answers true when the event's handlers ask.
    banner->loaded = true;
    banner->Loaded.Invoke();
    EXPECT_EQ(screen->BottomPadding(), 336);
    EXPECT_NEAR(barBottom(), 960.0f - 168.0f, 1.0f);

    // Ads turned off: the banner goes, and so does its band.
    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    Advertisement::OnAdsChanged(true);
    EXPECT_EQ(screen->BottomPadding(), 0);
    EXPECT_NEAR(barBottom(), 960.0f, 1.0f);
    const Node* background = app->Find("Canvas/BottomBackground");
    ASSERT_NE(background, nullptr);
    EXPECT_NEAR(background->SizeDelta().y, 0.0f, 0.5f) << "the bottom background shrinks back with it";
}

// --- Finds, the counter and the reminder ------------------------------------------------------

TEST_F(LevelScreenTest, AFindUpdatesTheCounterAtOnceAndItsIconLeavesAfterHalfASecond) {
    Open({"lamp"});
    touches.Tap(ScreenCenter(view->FindItem("kettle")->GetNode()));
    EXPECT_EQ(Counter(), "2/12");
    EXPECT_NE(list->Item("kettle"), nullptr);
    // Half a second is 30 frames, and 4 more allow for frames counted at either end. The check
    // above makes sure the icon was still there right after the tap.
    ASSERT_TRUE(app->RunUntil([&] { return list->Item("kettle") == nullptr; }, FramesPerSecond / 2 + 4));
    EXPECT_EQ(list->Ids(), IdsWithout({"lamp", "kettle"}));
}

TEST_F(LevelScreenTest, TheHintButtonBlinksAfterTenSecondsWithoutAFindAndStopsAtTheNext) {
    Open();
    // 9.5 s is short of the delay and 0.7 s more makes 10.2 s, just past it. The half second of
    // margin also covers the frames that Open steps itself.
    Seconds(9.5f);
    EXPECT_FALSE(hint->IsAnimated());
    Seconds(0.7f);
    EXPECT_TRUE(hint->IsAnimated());

    // Called directly, since a tap would step frames between the find and the check that the
    // blinking has stopped.
    view->FoundOnClick("book");
    EXPECT_FALSE(hint->IsAnimated());
    Seconds(9.5f);
    EXPECT_FALSE(hint->IsAnimated()) << "the reminder started over at the find";
    Seconds(0.7f);
    EXPECT_TRUE(hint->IsAnimated());
}

// --- The hint button ------------------------------------------------------------------------

struct HintCase {
    const char* name;
    // Hints in stock at the moment of the tap, set after the screen has opened.
    int hints;
    bool videoReady;
    AdDisplayResult video;
    bool veilUp;
    // Stays 0 in NoHintsAVideoWatched, because the hint the video pays for is spent by the same
    // tap.
    int hintsAfter;
    // True for the face with the count, false for the ad face. It goes by the stock after the tap,
    // so OneHint, which ends with 0, expects the ad face.
    bool numberFace;
    bool noAdsPopup;
    Journal reports;  // the hint flow's reports, in order
};

class LevelScreenHintTest : public LevelScreenTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(LevelScreenHintTest, ATapSpendsAHintOrOffersAVideo) {
    const HintCase& c = GetParam();
    rewarded->ready = c.videoReady;
    rewarded->result = c.video;
    Open({"lamp"});
    PlayerData::SetHintsCount(c.hints);
    hint->SetAnimationState(true);  // as the reminder leaves it after 10 s
    // Opening has already reported the start and the banner. The whole journal is compared below,
    // so those lines have to go first.
    journal.clear();

    TapHintButton();
    app->StepFrames(2);
    EXPECT_FALSE(hint->IsAnimated()) << "a tap stops the blinking";
    EXPECT_EQ(view->HintShowed(), c.veilUp);
    if (c.veilUp) {
        EXPECT_EQ(view->HintPanel()->ShowedIndex(), "cat") << "the first unfound item";
    }
    EXPECT_EQ(PlayerData::HintsCount(), c.hintsAfter);
    EXPECT_EQ(hint->StateImage()->GetSprite(), c.numberFace ? hint->NumberSprite() : hint->AdSprite());
    EXPECT_EQ(IsNoAdsPopupOpen(), c.noAdsPopup);
    EXPECT_EQ(journal, c.reports);
    // A video plays only when the stock is empty and one is ready. In ThreeHints and OneHint a
    // video is ready too and must stay unplayed.
    EXPECT_EQ(rewarded->shows, c.videoReady && c.hints == 0 ? 1 : 0);
    // Only a video that did not pay starts the reminder again.
    const bool reminderAgain = c.videoReady && c.hints == 0 && c.video != AdDisplayResult::Success;
    // It must stay off in the other cases: after a hint was shown, and also when the no-video
    // notice opened.
    EXPECT_EQ(screen->IsHintReminderPending(), reminderAgain);
}

INSTANTIATE_TEST_SUITE_P(
    LevelScreen, LevelScreenHintTest,
    ::testing::Values(
        HintCase{"ThreeHints", 3, true, AdDisplayResult::Success, true, 2, true, false, {"hint levelId=meadow"}},
        HintCase{"OneHint", 1, true, AdDisplayResult::Success, true, 0, false, false, {"hint levelId=meadow"}},
        HintCase{"NoHintsAVideoWatched", 0, true, AdDisplayResult::Success, true, 0, false, false,
                 {"ads_rewarded_showed level=2 levelId=meadow", "hint levelId=meadow",
                  "rewarded_hint_shown level=2 levelId=meadow"}},
        HintCase{"NoHintsAVideoCancelled", 0, true, AdDisplayResult::Canceled, false, 0, false, false,
                 {"ads_rewarded_showed level=2 levelId=meadow"}},
        HintCase{"NoHintsAVideoFailed", 0, true, AdDisplayResult::Failed, false, 0, false, false,
                 {"ads_rewarded_showed level=2 levelId=meadow"}},
        HintCase{"NoHintsNoVideo", 0, false, AdDisplayResult::NotLoaded, false, 0, false, true, {}}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, TheLampPlaysTheNetworksRewardedVideoAndOnlyOneWatchedToTheEndPaysTheHint) {
    // The real hub on a scripted network instead of the fixture's stand-in unit.
    auto sdk = std::make_shared<test::FakeAdsSdk>();
    sdk->rewardedLoad = test::FakeAdsSdk::LoadAnswer::Loaded();
    Advertisement::Reset();
    // The order counts: the reset clears out the fixture's units, and the network, with its load
    // answer already set, goes in before Init, since loading can begin from there. Init may need
    // several frames, hence the wait.
    Advertisement::SetSdk(sdk);
    Advertisement::Init();
    ASSERT_TRUE(app->RunUntil([] { return Advertisement::IsInited() && Advertisement::Rewarded()->IsReady(); }));
    Open({"lamp"});
    PlayerData::SetHintsCount(0);

    sdk->rewardedShow = test::FakeAdsSdk::ShowAnswer::ClosedEarly;
    TapHintButton();
    // The pending reminder is the sign that the early close has reached the screen. Without this
    // wait the two checks below would pass even while the video was still playing.
    ASSERT_TRUE(app->RunUntil([&] { return screen->IsHintReminderPending(); }));
    EXPECT_FALSE(view->HintShowed()) << "closed early: no hint";
    EXPECT_EQ(PlayerData::HintsCount(), 0);
    Seconds(HintReminderSeconds + 0.2f);
    EXPECT_TRUE(hint->IsAnimated()) << "the lamp blinks again 10 s later";

    // The strategy has loaded the next video meanwhile.
    ASSERT_TRUE(Advertisement::Rewarded()->IsReady());
    sdk->rewardedShow = test::FakeAdsSdk::ShowAnswer::WatchedToEnd;
    TapHintButton();
    ASSERT_TRUE(app->RunUntil([&] { return view->HintShowed(); }));
    EXPECT_EQ(PlayerData::HintsCount(), 0) << "the hint is used at once";
    // Both plays count, the one closed early and the one watched to the end, and both must use the
    // ad unit id from the project settings.
    EXPECT_EQ(sdk->CountOf("ShowRewardedAd " + AdsProjectSettings::Instance().PlatformSettings().RewardedAdUnitId), 2);
    Advertisement::Reset();
}

TEST_F(LevelScreenTest, ATapWhileTheVeilIsUpSpendsNothing) {
    Open();
    TapHintButton();
    app->StepFrames(15);
    ASSERT_TRUE(view->HintShowed());
    EXPECT_EQ(PlayerData::HintsCount(), 2);
    // Switched on by hand, so that the check after the tap shows the blinking stops even when no
    // hint is spent.
    hint->SetAnimationState(true);
    TapHintButton();
    EXPECT_EQ(PlayerData::HintsCount(), 2);
    EXPECT_FALSE(hint->IsAnimated());
    EXPECT_TRUE(view->HintShowed());
}

TEST_F(LevelScreenTest, TappingTheVeilsWindowFindsTheHintedItem) {
    Open({"lamp"});
    TapHintButton();
    app->StepFrames(20);
    ASSERT_TRUE(view->HintShowed());
    HintItemButton* window = view->HintPanel()->ItemButton();
    journal.clear();
    touches.Tap(ScreenCenter(window->GetNode()));
    EXPECT_FALSE(view->HintShowed());
    // Progress and the item on the picture are asked separately, since a find has to reach both.
    EXPECT_TRUE(level->Progress().Item("cat"));
    EXPECT_TRUE(view->FindItem("cat")->IsFounded());
    EXPECT_EQ(Counter(), "2/12");
    // The whole journal is compared: the find is reported once, and nothing else comes with it.
    EXPECT_EQ(journal, Journal{"itemclick"});
    ASSERT_TRUE(app->RunUntil([&] { return list->Item("cat") == nullptr; }, FramesPerSecond));
}

// --- The promotional button ------------------------------------------------------------------

class LevelScreenPromoSettingTest : public LevelScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LevelScreenPromoSettingTest, ThePromotionalButtonOnlyPlaysWhenTheRemoteSettingAllowsIt) {
    const bool enabled = GetParam();
    // The interval is the same in both runs, so the flag alone makes the difference.
    UsePromoHint(enabled, 3);
    rewarded->ready = true;
    Open();
    PremiumHintButton* premium = screen->ButtonPremiumHint();
    // When allowed, the node is active from the start although the button cannot be clicked until
    // its interval is over. When not allowed, the node itself is switched off.
    EXPECT_EQ(premium->GetNode()->ActiveSelf(), enabled);
    // 2.8 s falls short of the 3 s interval. The 0.6 s that follow make 3.4 s, which leaves the
    // button some time to appear.
    Seconds(2.8f);
    EXPECT_FALSE(premium->IsClickable());
    Seconds(0.6f);
    EXPECT_EQ(premium->IsClickable(), enabled) << "shown the remote interval after the level opened";
    EXPECT_EQ(premium->GetNode()->ActiveInHierarchy(), enabled);
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, LevelScreenPromoSettingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Enabled" : "Disabled");
                         });

struct PromoCase {
    const char* name;
    bool videoReady;
    AdDisplayResult video;
    // A new player has 3 hints, so a paid video gives 3 + 2 = 5 and the other outcomes leave 3.
    int hintsAfter;
    bool noAdsPopup;
    Journal reports;
};

class LevelScreenPromoTest : public LevelScreenTest, public ::testing::WithParamInterface<PromoCase> {};

TEST_P(LevelScreenPromoTest, AVideoWatchedOnThePromotionalButtonPaysTwoHints) {
    const PromoCase& c = GetParam();
    UsePromoHint(true, 2);
    rewarded->ready = true;
    rewarded->result = c.video;
    Open();
    PremiumHintButton* premium = screen->ButtonPremiumHint();
    Seconds(2.5f);
    ASSERT_TRUE(premium->IsClickable());
    // Changed only now. Until here a video was ready in each case, so NoVideo covers one that went
    // away after the button had appeared.
    rewarded->ready = c.videoReady;
    journal.clear();
    touches.Tap(ScreenCenter(premium->GetNode()));
    app->StepFrames(2);
    EXPECT_EQ(PlayerData::HintsCount(), c.hintsAfter);
    EXPECT_EQ(IsNoAdsPopupOpen(), c.noAdsPopup);
    EXPECT_EQ(journal, c.reports);
    EXPECT_FALSE(view->HintShowed()) << "the hints are to spend, none is shown";
    // When there was no video the notice opens instead, and nothing is expected of the button.
    if (c.videoReady) {
        EXPECT_FALSE(premium->IsClickable()) << "the button hid and its cycle began again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    LevelScreen, LevelScreenPromoTest,
    ::testing::Values(PromoCase{"Watched", true, AdDisplayResult::Success, 5, false,
                                {"ads_rewarded_showed level=2 levelId=meadow", "promohintused levelId=meadow"}},
                      PromoCase{"Cancelled", true, AdDisplayResult::Canceled, 3, false,
                                {"ads_rewarded_showed level=2 levelId=meadow"}},
                      PromoCase{"NoVideo", false, AdDisplayResult::NotLoaded, 3, true, {}}),
    [](const ::testing::TestParamInfo<PromoCase>& info) { return std::string(info.param.name); });

// --- Restart, completion, leaving -----------------------------------------------------------

TEST_F(LevelScreenTest, ARestartRebuildsTheStripAndTheFieldAndStartsTheScreenOver) {
    UsePromoHint(true, 2);
    rewarded->ready = true;
    Open({"cat", "book"});
    view->RectScaler()->SetScale(1.6f);
    Seconds(2.5f);
    PremiumHintButton* premium = screen->ButtonPremiumHint();
    ASSERT_TRUE(premium->IsClickable());
    const int bannerShows = banner->shows;
    journal.clear();

    // Called on the level itself, with no button and no frame stepped before the next checks, so
    // the counter, the strip and the items have to be renewed within this call.
    level->Restart();
    EXPECT_EQ(Counter(), "0/12");
    EXPECT_EQ(list->Ids(), ItemIds());
    for (const HiddenLevelItem* item : view->Items()) {
        EXPECT_FALSE(item->IsFounded()) << item->Index();
        EXPECT_TRUE(item->IsClickable()) << item->Index();
    }
    EXPECT_EQ(banner->shows, bannerShows + 1);
    // A restart made on the level reports only the banner. The "levelrestart" line comes with the
    // level end's button, as the start-over test shows.
    EXPECT_EQ(journal, Journal{"bannner_shown level=2 levelId=meadow"});
    // Zooming back takes time, hence the wait. It is far shorter than the 2 s promotional
    // interval, so the button can be off below only if it was hidden by the restart.
    Seconds(0.3f);
    EXPECT_NEAR(view->RectScaler()->Scale(), 1.0f, 1e-3f) << "zoomed back to the default";
    EXPECT_FALSE(premium->IsClickable()) << "the promotional cycle started over";
}

TEST_F(LevelScreenTest, TheLastFindStopsTheRemindersBlocksTapsAndHalfASecondLaterOpensTheLevelEnd) {
    UsePromoHint(true, 2);
    rewarded->ready = true;
    Open(IdsWithout({"shoe"}));
    Seconds(2.5f);
    PremiumHintButton* premium = screen->ButtonPremiumHint();
    ASSERT_TRUE(premium->IsClickable());
    // Both the blinking and the promotional button are now active, so the checks after the last
    // find show them being stopped and not merely absent.
    hint->SetAnimationState(true);
    // What happens when, in order.
    Journal order;
    banner->onHide = [&] { order.push_back("banner hidden, blockers " + std::to_string(BlockersOverPopups())); };
    // The event covers views of other kinds too, so the cast picks out the level end.
    const SubscriptionId opening = View::OpenStart().Subscribe([&](View* view) {
        if (dynamic_cast<LevelEndPopup*>(view)) {
            order.push_back("popup opens, blockers " + std::to_string(BlockersOverPopups()));
        }
    });
    int completed = 0;
    // The handler writes to a local by reference while the event is static, so it is removed again
    // as soon as the tap is done.
    const SubscriptionId subscription = Gameplay::CompletedLevel().Subscribe([&] { ++completed; });
    touches.Tap(ScreenCenter(view->FindItem("shoe")->GetNode()));
    Gameplay::CompletedLevel().Unsubscribe(subscription);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Counter(), "12/12");
    EXPECT_TRUE(screen->IsLevelEnding());
    EXPECT_FALSE(hint->IsAnimated());
    EXPECT_FALSE(premium->IsClickable());
    EXPECT_FALSE(screen->IsHintReminderPending());
    // No popup is open yet, so this one is the level end's own blocker.
    EXPECT_EQ(BlockersOverPopups(), 1);

    // The wait: nothing reaches the level, not even the back button.
    Seconds(0.3f);
    // The tap steps frames as well. After 0.3 s there is still room for them before the half
    // second is over.
    touches.Tap(ScreenCenter(screen->BackButton()->GetNode()));
    EXPECT_FALSE(UIManager::IsTransition()) << "the tap was blocked";
    EXPECT_EQ(banner->hides, 0);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_TRUE(order.empty());

    // 0.3 s took 18 of the 30 frames, so at most 12 are left and a limit of 15 is enough.
    ASSERT_TRUE(app->RunUntil([&] { return OpenedLevelEnd() != nullptr; }, FramesPerSecond / 4));
    View::OpenStart().Unsubscribe(opening);
    // If the level end's own blocker were still up when the popup opens, the second count would be
    // 2.
    EXPECT_EQ(order, (Journal{"banner hidden, blockers 1", "popup opens, blockers 1"}))
        << "the banner goes while taps are still blocked; the popup opens under its manager's own shield only";
    EXPECT_EQ(banner->hides, 1);
    EXPECT_FALSE(screen->IsLevelEnding());
    LevelEndPopup* popup = OpenedLevelEnd();
    EXPECT_EQ(popup->Data(), level);
    EXPECT_EQ(UIManager::OpenedScene(), screen) << "the finished picture stays under the popup";

    // The reminders stay stopped for good.
    Seconds(HintReminderSeconds + 1.0f);
    EXPECT_FALSE(hint->IsAnimated());
    EXPECT_FALSE(premium->IsClickable());
}

TEST_F(LevelScreenTest, LeavingDuringTheHalfSecondDropsTheLevelEndAndItsBlocker) {
    Open(IdsWithout({"shoe"}));
    view->FoundOnClick("shoe");
    ASSERT_TRUE(screen->IsLevelEnding());
    // The device's back action is not a tap: it can still leave.
    screen->BackPressed();
    ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
    // Twice the length of the wait, so a level end that had survived the leaving would have opened
    // by now.
    Seconds(1.0f);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(BlockersOverPopups(), 0);
}

TEST_F(LevelScreenTest, TheCloseButtonLeavesThePlayerOnTheFinishedPicture) {
    Open({"lamp"});
    LevelEndPopup* popup = CompleteAndOpenLevelEnd();
    ASSERT_NE(popup, nullptr);
    // Taken before the tap, so that the close cannot be over before the test starts to wait for
    // it.
    const Task<> closed = popup->WaitForClose();
    touches.Tap(ScreenCenter(app->Find("PopupManager/LevelEndPopup/Frame/Close")));
    ASSERT_TRUE(app->RunUntil([&] { return closed.IsCompleted(); }, FramesPerSecond));
    EXPECT_EQ(UIManager::OpenedScene(), screen);
    EXPECT_EQ(Counter(), "12/12");
    // Closing removes only the popup. The content stays loaded here, whereas going home releases
    // it at once.
    EXPECT_TRUE(level->Resources().IsLoaded());
    EXPECT_EQ(level->Preview().Holders(), 0) << "the popup gave its preview back";
}

TEST_F(LevelScreenTest, StartOverFromTheLevelEndPlaysThePictureAgainInPlace) {
    UsePromoHint(true, 2);
    rewarded->ready = true;
    Open({"lamp"});
    view->RectScaler()->SetScale(1.6f);
    LevelEndPopup* popup = CompleteAndOpenLevelEnd();
    ASSERT_NE(popup, nullptr);
    const int bannerShows = banner->shows;
    journal.clear();

    TapPopupButton("Primary");
    // Checked right after the tap, while the popup may still be closing, so the restart must not
    // wait for the popup to be gone.
    EXPECT_EQ(Counter(), "0/12");
    EXPECT_EQ(list->Ids(), ItemIds()) << "every item back in the strip";
    for (const HiddenLevelItem* item : view->Items()) {
        EXPECT_FALSE(item->IsFounded()) << item->Index();
    }
    EXPECT_EQ(level->Progress().FoundedCount(), 0);
    EXPECT_EQ(banner->shows, bannerShows + 1) << "the banner is back";
    // The order is part of the check: the banner is reported by the restart itself, and
    // "levelrestart" follows it.
    EXPECT_EQ(journal, (Journal{"bannner_shown level=2 levelId=meadow", "levelrestart level=2 levelId=meadow"}));
    Seconds(0.4f);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(UIManager::OpenedScene(), screen);
    EXPECT_NEAR(view->RectScaler()->Scale(), 1.0f, 1e-3f) << "zoomed out";
    EXPECT_FALSE(screen->ButtonPremiumHint()->IsClickable());
    // Together with the 0.4 s above this makes 2.6 s since the restart, past the promotional
    // interval of 2 s.
    Seconds(2.2f);
    EXPECT_TRUE(screen->ButtonPremiumHint()->IsClickable()) << "the promotional cycle started over";

    // And the level can be finished again.
    EXPECT_NE(CompleteAndOpenLevelEnd(), nullptr);
}

struct HomeCase {
    const char* name;
    bool complete;
};

class LevelScreenHomeTest : public LevelScreenTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(LevelScreenHomeTest, HomeFromTheLevelEndGoesToTheMainScreenAndDropsAFinishedBundle) {
    const HomeCase& c = GetParam();
    Open({"lamp"});
    LevelEndPopup* popup = nullptr;
    if (c.complete) {
        popup = CompleteAndOpenLevelEnd();
    } else {
        // The popup is only opened on completion; opened by hand on an unfinished level it still
        // does the right thing.
        PopupManager::Open<LevelEndPopup>(level, true);
        popup = OpenedLevelEnd();
        ASSERT_NE(popup, nullptr);
        const Task<> opened = popup->WaitForOpen();
        ASSERT_TRUE(app->RunUntil([&] { return opened.IsCompleted(); }, 3 * FramesPerSecond));
    }
    ASSERT_NE(popup, nullptr);
    const std::filesystem::path bundle = level->ContentLocalPath();
    // Makes sure the file is there to begin with, since otherwise its absence after the tap would
    // prove nothing.
    ASSERT_TRUE(std::filesystem::exists(bundle));
    journal.clear();

    TapPopupButton("Secondary");
    EXPECT_TRUE(UIManager::IsTransition());
    EXPECT_FALSE(level->Resources().IsLoaded()) << "the content goes at once";
    // Only a finished level loses its bundle file. An unfinished one keeps it, although its loaded
    // content is released in both cases.
    EXPECT_EQ(std::filesystem::exists(bundle), !c.complete);
    EXPECT_EQ(Reported("userlevelcloseduncomplete level=2 levelId=meadow"), !c.complete);
    ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(level->Preview().Holders(), 0);
    // The pointer is still used after the way home: the closed popup is expected to be switched
    // off, not destroyed.
    EXPECT_FALSE(popup->GetNode()->ActiveInHierarchy());
    // Counted once more after the transition, because the screen has closed by then and could have
    // added a second line.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "userlevelcloseduncomplete level=2 levelId=meadow"),
              c.complete ? 0 : 1)
        << "reported once, by the popup, not again by the closing screen";
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, LevelScreenHomeTest,
                         ::testing::Values(HomeCase{"Finished", true}, HomeCase{"Unfinished", false}),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

struct LeaveCase {
    const char* name;
    bool complete;
    // The opposite of `complete` in both cases, since only an unfinished level is reported on
    // leaving.
    bool reported;
};

class LevelScreenLeaveTest : public LevelScreenTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LevelScreenLeaveTest, TheBackButtonGoesHomeAndReportsAnUnfinishedLevel) {
    const LeaveCase& c = GetParam();
    // In the finished case all items are found before the screen opens. Nothing is completed on
    // the screen itself, so no level end stands in the way of the back button.
    Open(c.complete ? ItemIds() : std::vector<std::string>{"lamp"});
    journal.clear();
    touches.Tap(ScreenCenter(screen->BackButton()->GetNode()));
    // Read before the transition is waited for, so the report has to come with the tap.
    EXPECT_EQ(Reported("userlevelcloseduncomplete level=2 levelId=meadow"), c.reported);
    ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
    EXPECT_GE(banner->hides, 1);
    EXPECT_FALSE(level->Resources().IsLoaded()) << "the content was released";
    EXPECT_EQ(DebugConsole::Commands().Find(LevelScreenView::LevelEndCommand), nullptr);
    EXPECT_EQ(DebugConsole::Commands().Find(LevelScreenView::MarkItemsCommand), nullptr);
    // The event is static and outlives the screen. A handler left in it would be called for a
    // screen that has closed.
    EXPECT_FALSE(PlayerData::HintsChanged().HasSubscribers());
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, LevelScreenLeaveTest,
                         ::testing::Values(LeaveCase{"Unfinished", false, true}, LeaveCase{"Finished", true, false}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// --- Debug commands and hints bought elsewhere ------------------------------------------------

TEST_F(LevelScreenTest, TheDebugCommandsFindEveryItemAndHighlightTheUnfoundOnes) {
    Open({"lamp", "cat"});
    EXPECT_TRUE(DebugConsole::Execute("MarkItems true").HasRun());
    for (const HiddenLevelItem* item : view->Items()) {
        // "lamp" and "cat" were found before, so they stay unmarked while the other ten light up.
        EXPECT_EQ(item->IsMarked(), !item->IsFounded()) << item->Index();
    }
    EXPECT_TRUE(DebugConsole::Execute("MarkItems false").HasRun());
    for (const HiddenLevelItem* item : view->Items()) {
        EXPECT_FALSE(item->IsMarked()) << item->Index();
    }

    int completed = 0;
    const SubscriptionId subscription = Gameplay::CompletedLevel().Subscribe([&] { ++completed; });
    journal.clear();
    EXPECT_TRUE(DebugConsole::Execute("LevelEnd").HasRun());
    Gameplay::CompletedLevel().Unsubscribe(subscription);
    EXPECT_TRUE(level->Progress().IsComplete());
    EXPECT_EQ(Counter(), "12/12");
    // Every item goes through the find, found ones too; the completion steps run for the item
    // that completes the level and again for every item after it.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "itemclick"), 12);
    // However often the completion steps run, the event is raised once and "levelachieved" is
    // reported once.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "levelachieved level=2 levelId=meadow"), 1);
}

TEST_F(LevelScreenTest, TheHintButtonFollowsTheStockWhereverItChanges) {
    Open();
    // The stock changes from outside the screen and no frame is stepped before the check, so the
    // button has to follow the change at once.
    PlayerData::SetHintsCount(7);
    EXPECT_EQ(hint->CountText()->GetText(), "7");
    PlayerData::SetHintsCount(0);
    EXPECT_EQ(hint->StateImage()->GetSprite(), hint->AdSprite());
}

}  // namespace
}  // namespace orvia
