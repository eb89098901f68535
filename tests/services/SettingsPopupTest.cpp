/*
 * Operates the settings popup by simulated taps and compares the stored settings, labels, opened
 * addresses and analytics events. A tap finds its node by path and goes through the touch
 * simulator to the widget, after which the popup changes a setting or calls another service. In
 * the other direction, stored values are shown when the popup opens, and the rate flag and the
 * language also reach it while it is open. Much of this state is static, so the fixture resets it
 * around each test and builds the pool before the popup manager.
 */
#include "services/SettingsPopup.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "save/PlayerGlobalSettings.h"
#include "analytics/Analytics.h"
#include "app/GameSettings.h"
#include "services/ContactUsManager.h"
#include "services/CrossPromoPopup.h"
#include "services/NativeUIManager.h"
#include "services/RateUsManager.h"
#include "support/FakeUrlOpener.h"
#include "support/JournalAnalytics.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/ToggleItem.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int AnimationFrames = 19;
// The games list slides in and out in 0.5 s.
constexpr int SlideFrames = 31;
// The trailing slash lets a test append a row name directly: Rows + "Music" is the switch and Rows
// + "Music/Label" its text.
constexpr const char* Rows = "PopupManager/SettingsPopup/Frame/Content/";

ApplicationOptions InFolder(const testing::TempFolder& folder) {
    ApplicationOptions options;
    options.windowWidth = 540;
    options.windowHeight = 960;
    options.dataDir = folder.Path();
    return options;
}

// The settings popup and the games list it opens, over an empty scene, with a preference store of
// its own.
class SettingsPopupTest : public ::testing::Test {
protected:
    // The simulator steps the application through this lambda, so app has to be declared before
    // touches and outlive it.
    SettingsPopupTest() : app(InFolder(folder)), touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        PreferenceStore::Unload();
        PlayerGlobalSettings::Unload();
        UIManager::ResetState();
        Pool::Reset();
        // The registration stands between Reset, which clears what an earlier test left, and Init,
        // so that the games list's templates are known when the pool starts.
        CrossPromoPopup::RegisterPoolTemplates();
        Pool::Init();
        AnalyticsCore::Analytics::Reset();
        // The provider writes into the journal member, which is declared before app and so
        // outlives it.
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<test::JournalAnalytics>(journal));
        NativeUIManager::SetStoreReview(review);
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({SettingsPopup::Template(), CrossPromoPopup::Template()});
        app.StepFrames(1);
        // The view exists from the creation of the manager, before any opening, so this pointer
        // serves through Close and a second Open.
        popup = manager->GetView<SettingsPopup>();
    }

    ~SettingsPopupTest() override {
        // The static state is cleared while app and its nodes are still alive, since members are
        // destroyed only after this body.
        NativeUIManager::Reset();
        RateUsManager::Reset();
        AnalyticsCore::Analytics::Reset();
        Pool::Reset();
        UIManager::ResetState();
        PlayerGlobalSettings::Unload();
        PreferenceStore::Unload();
        Paths::SetDataDir({});
        Texts::SetLanguage(SystemLanguage::English);
    }

    void Open() {
        PopupManager::Open<SettingsPopup>(true);
        // Waits out the animation, so that the taps that follow meet a popup at rest.
        app.StepFrames(AnimationFrames);
    }

    void Close() {
        PopupManager::Close(popup);
        // Closing is given one frame more than opening, 20 instead of 19.
        app.StepFrames(AnimationFrames + 1);
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        // A missing node fails the test and names the path, but the assertion returns only from
        // this helper and the caller goes on.
        ASSERT_NE(node, nullptr) << path;
        // The node is hit through screen coordinates instead of being called directly, so its
        // position and size on the screen are part of what a test covers.
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    std::string Label(const std::string& row) const {
        const Text* text = app.Find<Text>(std::string(Rows) + row + "/Label");
        // A missing label gives an empty string, which shows up as a failed comparison and not as
        // a crash.
        return text ? text->GetText() : std::string();
    }

    // A store review that answers at once, counting what it was asked.
    class CountingReview final : public IStoreReview {
    public:
        Task<ReviewRequest> RequestReviewFlow() override {
            ++requests;
            // The request ends in an error, so what the rate test finds set afterwards does not
            // depend on a successful review.
            co_return ReviewRequest{ReviewErrorCode::PlayStoreNotFound, {}};
        }
        Task<ReviewErrorCode> LaunchReviewFlow(ReviewInfo) override { co_return ReviewErrorCode::NoError; }
        int requests = 0;
    };

    // The folder goes last, after the application has stopped the workers that write into it.
    testing::TempFolder folder;
    std::vector<std::string> journal;
    std::shared_ptr<CountingReview> review = std::make_shared<CountingReview>();
    test::FakeUrlOpener::Scope browser;
    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    SettingsPopup* popup = nullptr;
};

TEST_F(SettingsPopupTest, TheSwitchesShowTheStoredSettingsWithoutWritingThemBack) {
    PlayerGlobalSettings::MusicVolume().SetValue(0.0f);
    // A volume left between on and off by an earlier version shows as off and stays as it is.
    PlayerGlobalSettings::SoundVolume().SetValue(0.5f);
    PlayerGlobalSettings::IsVibration().SetValue(false);
    PlayerGlobalSettings::HidePassedLevels().SetValue(true);
    Open();

    EXPECT_FALSE(popup->MusicToggle()->IsOn());
    EXPECT_FALSE(popup->SoundsToggle()->IsOn());
    EXPECT_FALSE(popup->VibroToggle()->IsOn());
    EXPECT_TRUE(popup->HidePassedLevelsToggle()->IsOn());
    EXPECT_EQ(Label("Music"), "Music Off");
    EXPECT_EQ(Label("Sounds"), "Sounds Off");
    EXPECT_EQ(Label("Vibration"), "Vibration Off");
    EXPECT_EQ(Label("HidePassedLevels"), "Hide finished pictures On");
    // Exactly 0.5 has to remain. If showing the switch as off had stored its state, the value
    // would now be 0.
    EXPECT_FLOAT_EQ(PlayerGlobalSettings::SoundVolume().Value(), 0.5f);
    Close();

    // Changed while the popup was away: the next opening shows the new values.
    PlayerGlobalSettings::MusicVolume().SetValue(1.0f);
    PlayerGlobalSettings::IsVibration().SetValue(true);
    Open();
    EXPECT_TRUE(popup->MusicToggle()->IsOn());
    EXPECT_TRUE(popup->VibroToggle()->IsOn());
    EXPECT_EQ(Label("Music"), "Music On");
}

TEST_F(SettingsPopupTest, FlippingASwitchStoresItsSetting) {
    struct Case {
        const char* row;
        // Read through a function at each use, because a number taken once would not follow the
        // taps.
        std::function<float()> stored;  // the setting as a number: volumes as they are, flags as 0 or 1
        float before;
        float after;
    };
    const Case cases[] = {
        {"Music", [] { return PlayerGlobalSettings::MusicVolume().Value(); }, 1.0f, 0.0f},
        {"Sounds", [] { return PlayerGlobalSettings::SoundVolume().Value(); }, 1.0f, 0.0f},
        {"Vibration", [] { return PlayerGlobalSettings::IsVibration().Value() ? 1.0f : 0.0f; }, 1.0f, 0.0f},
        {"HidePassedLevels", [] { return PlayerGlobalSettings::HidePassedLevels().Value() ? 1.0f : 0.0f; }, 0.0f,
         1.0f},
    };
    // No setting is written first, so the before column holds the defaults: both volumes and
    // vibration on, hiding off.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_FLOAT_EQ(c.stored(), c.before);
        Tap(std::string(Rows) + c.row);
        EXPECT_FLOAT_EQ(c.stored(), c.after);
        // The second tap has to bring the old value back, which proves that the switch works both
        // ways and leaves the defaults for the rows after it.
        Tap(std::string(Rows) + c.row);
        EXPECT_FLOAT_EQ(c.stored(), c.before);
    }
    // This is the third tap on Music, so the switch ends as off.
    Tap(std::string(Rows) + "Music");
    EXPECT_EQ(Label("Music"), "Music Off");
    EXPECT_EQ(PopupManager::TopPopup(), popup) << "a switch does not close the popup";
}

TEST_F(SettingsPopupTest, MoreGamesOpensTheGamesListAboveAndClosingItComesBack) {
    Open();
    Tap(std::string(Rows) + "Games/MoreGames");
    app.StepFrames(SlideFrames);
    auto* games = manager->GetView<CrossPromoPopup>();
    EXPECT_EQ(PopupManager::TopPopup(), games);
    ASSERT_EQ(manager->Stack().size(), 2u);
    // The front of the stack is the lower popup: the settings stay in it while the games list lies
    // on top.
    EXPECT_EQ(manager->Stack().front().Get(), popup);

    Tap("PopupManager/CrossPromoPopup/Frame/Close");
    app.StepFrames(SlideFrames + 1);
    EXPECT_EQ(PopupManager::TopPopup(), popup);
    EXPECT_TRUE(popup->GetNode()->ActiveInHierarchy());
}

TEST_F(SettingsPopupTest, TheRateButtonShowsOnlyUntilTheRatePromptWasAnswered) {
    Open();
    EXPECT_TRUE(popup->RateButton()->GetNode()->ActiveSelf());

    // The setting is changed directly and not by a tap, so the button can hide only because the
    // open popup listens to it.
    PlayerGlobalSettings::RateUsShown().SetValue(true);
    EXPECT_FALSE(popup->RateButton()->GetNode()->ActiveSelf()) << "hidden while open";
    Close();

    Open();
    EXPECT_FALSE(popup->RateButton()->GetNode()->ActiveSelf());
    Close();

    // Closed, the popup no longer listens.
    PlayerGlobalSettings::RateUsShown().SetValue(false);
    EXPECT_FALSE(popup->RateButton()->GetNode()->ActiveSelf());
}

TEST_F(SettingsPopupTest, TermsPrivacyAndContactOpenTheirAddresses) {
    struct Case {
        const char* button;
        std::string opened;
        const char* reported;  // empty: nothing
    };
    Open();
    journal.clear();
    for (const Case& c : {Case{"Documents/Terms", GameSettings::TermsUrl(), ""},
                          Case{"Documents/Privacy", GameSettings::PrivacyUrl(), ""},
                          Case{"Feedback/ContactUs", ContactUsManager::MailUrl(), "contact_us_open"}}) {
        SCOPED_TRACE(c.button);
        // Both records are emptied for each case, so an address or event from the previous button
        // cannot satisfy this one.
        browser.opened->clear();
        journal.clear();
        Tap(std::string(Rows) + c.button);
        EXPECT_EQ(*browser.opened, std::vector<std::string>{c.opened});
        // The first character decides: it is zero for an empty string, and then the journal has to
        // be empty. For the contact button the journal must hold exactly contact_us_open.
        EXPECT_EQ(journal, *c.reported ? std::vector<std::string>{c.reported} : std::vector<std::string>{});
        EXPECT_EQ(PopupManager::TopPopup(), popup);
    }
}

TEST_F(SettingsPopupTest, RateRequestsTheReviewOnceAndHidesItself) {
    Open();
    // Drops the event of the opening, so that the list at the end holds only what the tap
    // reported.
    journal.clear();
    Tap(std::string(Rows) + "Feedback/Rate");
    app.StepFrames(1);
    EXPECT_EQ(review->requests, 1);
    // The manager and the stored setting both count the prompt as shown, although the review
    // answered with PlayStoreNotFound. An error does not bring the button back.
    EXPECT_TRUE(RateUsManager::ShowedRateUs());
    EXPECT_TRUE(PlayerGlobalSettings::RateUsShown().Value());
    EXPECT_FALSE(popup->RateButton()->GetNode()->ActiveSelf());
    EXPECT_EQ(journal, std::vector<std::string>{"rate_review_click"});
}

TEST_F(SettingsPopupTest, OpeningClosingAndEveryChoiceIsReported) {
    // The starting values are fixed so that the first tap on a row turns it off and the second
    // turns it on, in the order of the events expected below.
    PlayerGlobalSettings::MusicVolume().SetValue(1.0f);
    PlayerGlobalSettings::SoundVolume().SetValue(1.0f);
    PlayerGlobalSettings::IsVibration().SetValue(true);
    Open();
    // HidePassedLevels is tapped too, but the expected list has no event for it: changing that
    // switch is not reported.
    for (const char* row : {"Music", "Music", "Sounds", "Sounds", "Vibration", "Vibration", "HidePassedLevels"}) {
        Tap(std::string(Rows) + row);
    }
    Tap(std::string(Rows) + "Games/MoreGames");
    app.StepFrames(SlideFrames);
    // Closing the games list leaves no event of its own: setting_close follows more_games_shown
    // directly.
    PopupManager::Close(manager->GetView<CrossPromoPopup>());
    app.StepFrames(SlideFrames + 1);
    Close();
    // The journal is compared whole and in order, so a repeated or extra event fails the test as
    // well. Opening the games list gives two events, more_games_open before more_games_shown.
    EXPECT_EQ(journal, (std::vector<std::string>{"setting_open", "music_turn_off", "music_turn_on", "sound_turn_off",
                                                 "sound_turn_on", "vibro_turn_off", "vibro_turn_on",
                                                 "more_games_open", "more_games_shown", "setting_close"}));
}

TEST_F(SettingsPopupTest, TheVersionLabelNamesTheVersionAndTheBuild) {
    EXPECT_EQ(SettingsPopup::VersionText("1.2.3"), "version: 1.2.3; build: 43");
    // Read without calling Open: the label is already filled once the popup has been created and a
    // frame has passed.
    EXPECT_EQ(popup->LabelVersion()->GetText(), SettingsPopup::VersionText(PlayerGlobalSettings::CurrentVersion()));
}

TEST_F(SettingsPopupTest, AChangeOfLanguageRefreshesTheOpenPopupInPlace) {
    Open();
    Texts::SetLanguage(SystemLanguage::German);
    // No frame is stepped and the popup is not reopened after the change, so the texts must have
    // been replaced within SetLanguage itself.
    const Text* title = app.Find<Text>("PopupManager/SettingsPopup/Frame/Title");
    const Text* rate = app.Find<Text>(std::string(Rows) + "Feedback/Rate/Label");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(title->GetText(), Texts::Get("Label_Settings", SystemLanguage::German));
    EXPECT_EQ(rate->GetText(), Texts::Get("Button_rate", SystemLanguage::German));
    // A switch label joins two texts, the name and the state, with a space, so both halves have to
    // be fetched anew. Music is on by default, hence the "on" text.
    EXPECT_EQ(Label("Music"), Texts::Get("Label_Music", SystemLanguage::German) + " " +
                                  Texts::Get("Message_On", SystemLanguage::German));
}

TEST_F(SettingsPopupTest, TheSwitchLabelsFollowTheLanguageOfTheMoment) {
    Open();
    Close();
    // The language changes while the popup is closed, so the second opening has to build the label
    // again and not show the English one from the first.
    Texts::SetLanguage(SystemLanguage::German);
    Open();
    EXPECT_EQ(Label("Music"), Texts::Get("Label_Music", SystemLanguage::German) + " " +
                                  Texts::Get("Message_On", SystemLanguage::German));
}

}  // namespace
}  // namespace orvia
