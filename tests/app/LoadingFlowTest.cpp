/*
 * Drives the whole game, from the splash through consent and loading to the main screen, against a
 * test content server and a fake clock, and checks what a player, the server and the analytics
 * journal would see. The fixture owns the running game and registers a provider that writes
 * analytics calls into the journal, which the tests read back as event names. A test sets up
 * consent, server state or a replaced service before the start, since the flow meets them on its
 * way, then pumps frames until a scene or popup appears. Later runs come from a restart, a closed
 * popup or regained focus. A separate table test covers how focus and pause combine into one
 * active state.
 */
#include "app/LoadingScene.h"

#include "app/AppObserver.h"
#include "app/ApplicationActivity.h"
#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "platform/IRemoteConfigService.h"
#include "mainscreen/MainScreen.h"
#include "services/GDPRContext.h"
#include "services/GDPRPersonalize.h"
#include "services/GDPRPopup.h"
#include "services/GDPRWelcome.h"
#include "save/SaveManager.h"
#include "ui/DefaultTransition.h"

#include "analytics/AnalyticsTestSupport.h"
#include "app/GameFlowSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

using namespace std::chrono_literals;

// A remote-settings service that breaks in a way nobody expects.
class BrokenRemoteConfig final : public IRemoteConfigService {
public:
    // Throws from the call itself, before there is a Task to hold the failure, so the load process
    // meets an exception that no task result carries.
    Task<> FetchAsync(std::chrono::seconds) override { throw std::logic_error("remote settings exploded"); }
    Task<bool> ActivateAsync() override { return Task<bool>::FromResult(false); }
    Task<bool> FetchAndActivateAsync() override { return Task<bool>::FromResult(false); }
    std::vector<std::string> Keys() const override { return {}; }
    std::optional<RemoteConfigValue> GetValue(std::string_view) const override { return std::nullopt; }
};

class LoadingFlowTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so the journal already exists when the provider
    // is given it.
    LoadingFlowTest() {
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<testing::FakeAnalyticsProvider>("journal", journal));
    }

    // Gives the names in the order they were journalled, across all runs since the journal was
    // last cleared.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const auto& call : journal) {
            // Other provider operations are left out, and so is "contentloaderror", so an exact
            // comparison of the list does not depend on whether a load error was reported.
            if (call.operation == "event" && call.eventName != "contentloaderror") {
                names.push_back(call.eventName);
            }
        }
        return names;
    }
    // Searches the filtered list, so asking for "contentloaderror" would give false even when it
    // was sent.
    bool Logged(const std::string& name) const {
        const auto events = Events();
        return std::find(events.begin(), events.end(), name) != events.end();
    }

    // Starts the game and runs it to the main screen, which must list the catalogue.
    void StartToMain() {
        flow.Start();
        // A failed ASSERT leaves this helper only, not the test that called it; the test body goes
        // on and its own checks then run against a game that is not on the main screen.
        ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
        ASSERT_FALSE(DataMap::Data().empty());
        ASSERT_NE(flow.App().Find("Canvas/Categories/Content/Category all"), nullptr);
    }

    // Re-enters "Loading" as the debug restart and the day-long reload do.
    void Restart() {
        UIManager::OpenScene(LoadingScene::SceneName);
        // The main scene is usually still active at this point. The two frames let the switch
        // begin, so that a wait for the main scene that follows is not met by the old one.
        flow.App().StepFrames(2);
    }

    // The local copy, once the save manager is done with it (it is written behind the flow; a
    // read through the save manager comes after the write).
    std::string LocalCopy() {
        // The parsed value is of no interest here. The read serves as a barrier behind the pending
        // write, and its outcome is dropped below.
        const Task<std::optional<nlohmann::json>> settled =
            SaveManager::ReadJson<nlohmann::json>(DataStorage::ContentConfigPath());
        EXPECT_TRUE(flow.App().RunUntil([&] { return settled.IsCompleted(); }, 1'000'000));
        (void)settled.Exception();
        // Returns the raw text rather than parsed JSON, so comparing two copies also notices a
        // rewrite that changes nothing but the formatting.
        return testing::ReadText(DataStorage::ContentConfigPath());
    }
    // Replaces the document on the server's disk; the game sees it at its next fetch, so a test
    // has to start, restart or retry afterwards.
    void SetServerConfig(const std::string& text) { testing::WriteText(flow.ServerRoot() / "config.json", text); }

    // Members are destroyed in reverse order: the game goes first, while the log capture and the
    // journal it may still write to exist. Keep the flow last.
    testing::AnalyticsReset analyticsReset;
    std::vector<testing::AnalyticsCall> journal;
    LogCapture log;
    GameFlow flow;
};

// Covers the full first start: nothing loads behind the popup, both consent pages have to be
// accepted, and a second run in the same process goes straight to loading.
TEST_F(LoadingFlowTest, FirstRunAsksForConsentBeforeAnythingElseAndNeverAgain) {
    flow.Start();
    ASSERT_TRUE(flow.PumpUntilPopup<GDPRPopup>());
    // Nothing of the loading flow has happened behind the popup.
    flow.App().StepFrames(30);
    // Thirty frames with the popup open must not produce a single request, so loading is held back
    // and not merely hidden.
    EXPECT_EQ(flow.Server().RequestCount("config.json"), 0u);
    EXPECT_FALSE(Logged("loadingstart"));
    EXPECT_FALSE(PlayerGlobalSettings::IsGDPRAccepted().Value());

    auto* consent = dynamic_cast<GDPRPopup*>(PopupManager::TopPopup());
    ASSERT_NE(consent, nullptr);
    // The test server has no consent-region answer, so the rules apply: welcome, then the
    // personalisation page.
    const auto shownAndStill = [consent](auto* page) {
        // The context may not be there yet, hence the null check. The page must be current and its
        // switch finished before a tap is aimed at its button.
        GDPRContext* context = consent->Context();
        return context && context->State() == page && context->LastSwitch().IsCompleted();
    };
    auto* welcome = consent->Context()->Get<GDPRWelcome>();
    ASSERT_TRUE(flow.Pump([&] { return shownAndStill(welcome); }));
    flow.TapNode(welcome->ButtonAccept()->GetNode());
    auto* personalize = consent->Context()->Get<GDPRPersonalize>();
    ASSERT_TRUE(flow.Pump([&] { return shownAndStill(personalize); }));
    // Accepting the welcome page is only half of it: the stored consent stays false until the
    // personalisation page is accepted as well.
    EXPECT_FALSE(PlayerGlobalSettings::IsGDPRAccepted().Value());
    flow.TapNode(personalize->ButtonAccept()->GetNode());
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
    EXPECT_TRUE(PlayerGlobalSettings::IsGDPRAccepted().Value());
    const std::vector<std::string> expected{"gdprshown",         "gdprpersonalizeopen",    "gdpraccepted",
                                            "loadingstart",      "remoteconfigloaded",     "contentpreloadingstart",
                                            "loadingcomplete"};
    // Compares the whole list, so a missing, repeated, extra or reordered event fails the test.
    EXPECT_EQ(Events(), expected);
    // The scene switches of the game now go through the default transition.
    EXPECT_NE(std::dynamic_pointer_cast<DefaultTransition>(UIManager::DefaultLoadProcess()), nullptr);

    // A restart runs the whole flow again without the popup.
    bool consentShown = false;
    Restart();
    // The condition also watches for the popup while it waits: once seen, the flag stays set, so a
    // popup that came and went before the main screen is still caught.
    ASSERT_TRUE(flow.Pump([&] {
        consentShown = consentShown || dynamic_cast<GDPRPopup*>(PopupManager::TopPopup()) != nullptr;
        return SceneManager::ActiveSceneName() == LoadingScene::MainSceneName && !UIManager::IsTransition();
    }));
    EXPECT_FALSE(consentShown);
    // The count runs over both starts: one fetch from the first run and one from the restart.
    EXPECT_EQ(flow.Server().RequestCount("config.json"), 2u);
}

// Without a template the popup cannot appear, and the player must not be stuck: loading goes on to
// the main screen, but the consent flag stays false.
TEST_F(LoadingFlowTest, AConsentPopupThatCannotBeShownDoesNotCountAsConsent) {
    // A popup manager without the consent popup, in place before the splash would make the game's.
    PopupManager::Create({NoInternetPopup::Template(), ServerErrorPopup::Template()});
    flow.App().StepFrames(1);
    StartToMain();
    EXPECT_FALSE(PlayerGlobalSettings::IsGDPRAccepted().Value()) << "asked again at the next start";
    EXPECT_TRUE(Logged("loadingstart"));
}

TEST_F(LoadingFlowTest, WithoutTheAnalyticsServiceThereIsNoRemoteSettingsFetchButTheGameStillLoads) {
    // Has to be in place before the start, because the splash asks for the dependency check. The
    // answer is a finished task holding false.
    AnalyticsSdk::SetDependencyCheck([] { return Task<bool>::FromResult(false); });
    flow.AcceptConsentBeforeStart();
    StartToMain();
    EXPECT_FALSE(SplashScene::IsFirebaseInited());
    EXPECT_FALSE(ConfigManager::FirebaseConfig().IsInited());
    EXPECT_TRUE(PlayerData::IsInited());
    // The content configuration is still fetched once: a missing analytics service takes away the
    // remote settings, not the content.
    EXPECT_EQ(flow.Server().RequestCount("config.json"), 1u);
}

// The counterpart of the test above: the same start without the replaced dependency check, so the
// two differ in that one condition.
TEST_F(LoadingFlowTest, WithTheAnalyticsServiceTheRemoteSettingsAreFetched) {
    flow.AcceptConsentBeforeStart();
    StartToMain();
    EXPECT_TRUE(SplashScene::IsFirebaseInited());
    EXPECT_TRUE(ConfigManager::FirebaseConfig().IsInited());
    EXPECT_TRUE(PlayerData::IsInited());
}

TEST_F(LoadingFlowTest, OfflineTheLocalCopyIsUsed) {
    flow.AcceptConsentBeforeStart();
    StartToMain();
    // Taken while the server still answers, as the reference for the offline run. LocalCopy waits
    // for the write, so the file is settled before the restart.
    const std::string local = LocalCopy();
    const std::size_t categories = DataMap::Data().size();

    ASSERT_TRUE(flow.Server().SetRefusing(true));
    // Drops the lines of the first run, so the message found below can only come from the offline
    // one.
    log.Clear();
    Restart();
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
    EXPECT_TRUE(log.Contains("Unable to load remote config. Load local..."));
    EXPECT_EQ(LocalCopy(), local);
    EXPECT_EQ(DataMap::Data().size(), categories);
    EXPECT_TRUE(Logged("localconfigloaded"));
}

TEST_F(LoadingFlowTest, OfflineOnTheFirstRunEveryCloseOfTheNoInternetPopupRetriesUntilTheServerIsBack) {
    flow.AcceptConsentBeforeStart();
    ASSERT_TRUE(flow.Server().SetRefusing(true));
    flow.Start();
    // Two rounds show that a failed retry brings the popup back, and not just the first failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(flow.PumpUntilPopup<NoInternetPopup>());
        EXPECT_EQ(SceneManager::ActiveSceneName(), LoadingScene::SceneName);
        flow.CloseTopPopup();
    }
    ASSERT_TRUE(flow.Server().SetRefusing(false));
    ASSERT_TRUE(flow.Pump([] {
        // Either outcome is fine, as the running retry may have missed the server's return. The
        // popup counts only once input is no longer blocked, since it is closed next.
        return (dynamic_cast<NoInternetPopup*>(PopupManager::TopPopup()) != nullptr && !PopupManager::IsBlocked()) ||
               SceneManager::ActiveSceneName() == LoadingScene::MainSceneName;
    }));
    if (PopupManager::TopPopup()) {
        // The retry that was already running when the server came back failed once more.
        flow.CloseTopPopup();
    }
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
    EXPECT_FALSE(DataMap::Data().empty());
}

TEST_F(LoadingFlowTest, AServerOrContentFailureShowsTheServerErrorPopupAndRetries) {
    flow.AcceptConsentBeforeStart();
    const std::string good = testing::ReadText(flow.ServerRoot() / "config.json");
    // The server answers normally but the JSON is cut off, so this failure lies in the content and
    // must lead to the server error popup, not the no-internet one.
    SetServerConfig("{ \"Packs\": [ ");
    flow.Start();
    ASSERT_TRUE(flow.PumpUntilPopup<ServerErrorPopup>());
    // A document that cannot be parsed must not be stored, or a later offline start would load it
    // as the local copy.
    EXPECT_FALSE(std::filesystem::exists(DataStorage::ContentConfigPath()));

    SetServerConfig(good);
    flow.CloseTopPopup();
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
}

TEST_F(LoadingFlowTest, AnUnexpectedExceptionInTheLoadProcessOffersARetryInsteadOfStoppingThere) {
    flow.AcceptConsentBeforeStart();
    ConfigManager::SetRemoteConfigService(std::make_shared<BrokenRemoteConfig>());
    flow.Start();
    ASSERT_TRUE(flow.PumpUntilPopup<ServerErrorPopup>());
    EXPECT_TRUE(log.Contains("remote settings exploded"));

    // Takes the throwing service away before the popup is closed, because closing starts the retry
    // and it would fail in the same way again.
    ConfigManager::SetRemoteConfigService(nullptr);
    flow.CloseTopPopup();
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
}

TEST_F(LoadingFlowTest, ARemoteDocumentThatParsesToNothingLeavesTheLocalCopyAlone) {
    flow.AcceptConsentBeforeStart();
    StartToMain();
    const std::string local = LocalCopy();
    for (const char* document : {"", "null"}) {
        SCOPED_TRACE(document);
        SetServerConfig(document);
        // Without this the "remoteconfigloaded" of an earlier run would satisfy the check below.
        journal.clear();
        Restart();
        ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
        // The fetch itself counts as loaded, yet the stored copy must keep its text and the
        // catalogue must stay filled.
        EXPECT_EQ(LocalCopy(), local);
        EXPECT_TRUE(Logged("remoteconfigloaded"));
        EXPECT_FALSE(DataMap::Data().empty());
    }
}

TEST_F(LoadingFlowTest, RegainingFocusADayAfterLoadingRunsTheLoadingFlowAgain) {
    flow.AcceptConsentBeforeStart();
    StartToMain();
    const std::size_t fetches = flow.Server().RequestCount("config.json");

    // One minute short of the limit: 23 h 59 min after loading, losing and regaining focus must
    // leave the main screen alone. The next step adds the missing minute and reaches 24 h.
    flow.App().Clock().AdvanceWall(24h - 1min);
    MainThreadHelper::ApplicationFocusChanged().Invoke(false);
    MainThreadHelper::ApplicationFocusChanged().Invoke(true);
    flow.App().StepFrames(2);
    EXPECT_FALSE(UIManager::IsTransition());
    EXPECT_EQ(SceneManager::ActiveSceneName(), LoadingScene::MainSceneName);

    flow.App().Clock().AdvanceWall(1min);
    MainThreadHelper::ApplicationFocusChanged().Invoke(false);
    EXPECT_FALSE(UIManager::IsTransition()) << "losing focus never reloads";
    MainThreadHelper::ApplicationFocusChanged().Invoke(true);
    // Checked without stepping a frame: the reload starts inside the focus event itself.
    EXPECT_TRUE(UIManager::IsTransition());
    ASSERT_TRUE(flow.Pump([] { return SceneManager::ActiveSceneName() == LoadingScene::SceneName; }));
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
    EXPECT_EQ(flow.Server().RequestCount("config.json"), fetches + 1);
    // The new start is the new reference: an hour later nothing happens.
    EXPECT_LT(flow.App().Clock().WallNow() - AppObserver::AppStartTime(), 1min);
}

TEST_F(LoadingFlowTest, TheSplashBringsTheServicesUpAndTheScreenShowsTheGamesName) {
    flow.AcceptConsentBeforeStart();
    flow.Start();
    EXPECT_EQ(flow.App().App().TargetFrameRate(), SplashScene::TargetFrameRate);
    ASSERT_TRUE(flow.Pump([] { return SceneManager::ActiveSceneName() == LoadingScene::SceneName; }));
    EXPECT_TRUE(SoundManager::IsInitialized());
    EXPECT_TRUE(std::filesystem::is_directory(DataStorage::ContentDirectory()));
    const Node* name = flow.App().Find("Canvas/Title/Name/Text");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetComponent<Text>()->GetText(), Localization::Texts::AppName());
    ASSERT_TRUE(flow.PumpUntilScene(LoadingScene::MainSceneName));
}

}  // namespace

// The state is static, so it is reset before and after to keep this test independent of others.
TEST(ApplicationActivityTest, FollowsEachSourceAndRaisesOnlyRealChanges) {
    ApplicationActivity::Reset();
    std::vector<bool> raised;
    const SubscriptionId id = ApplicationActivity::ApplicationActiveChange().Subscribe([&](bool active) {
        raised.push_back(active);
    });
    struct Step {
        const char* source;  // "focus" or "pause"
        bool value;
        bool active;  // afterwards
    };
    const Step steps[] = {
        {"focus", true, true},  {"focus", true, true},   // no change, no event
        {"pause", false, true},                          // running while active: nothing
        {"pause", true, false}, {"pause", true, false},  // paused
        {"focus", false, false},                         // unfocused while inactive: nothing
        {"pause", false, true},                          // resumed without a focus event
        {"focus", false, false},                         // focus lost without a pause
        {"focus", true, true},
    };
    // The latest report wins: focus sets the active state to its value, pause to the opposite of
    // its value. An event is raised only when that changes the state.
    for (const Step& step : steps) {
        if (std::string(step.source) == "focus") {
            ApplicationActivity::OnApplicationFocusChanged(step.value);
        } else {
            ApplicationActivity::OnApplicationPauseStatusChanged(step.value);
        }
        EXPECT_EQ(ApplicationActivity::Active(), step.active) << step.source << " " << step.value;
    }
    // Nine steps, five changes: the first, fourth, seventh, eighth and ninth.
    EXPECT_EQ(raised, (std::vector<bool>{true, false, true, false, true}));
    // The handler writes to a local vector, so it must be gone before the test returns.
    ApplicationActivity::ApplicationActiveChange().Unsubscribe(id);
    ApplicationActivity::Reset();
}

}  // namespace orvia::test
