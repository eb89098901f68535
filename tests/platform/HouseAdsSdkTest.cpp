/*
 * Runs the house ad network end to end: the SDK fetches its manifest and creatives over loopback
 * from a ContentServer, keeps them in a cache folder and shows them in a headless application. The
 * fixture turns the SDK's events into lines of text in one locked list, and the tests compare
 * those lines. Load() starts the network if needed, empties the list, asks for a unit and returns
 * the first line that arrives. Tests then show the ad, touch it and look at nodes, pixels, cached
 * files and the server's request counts. Frames advance only when a test steps them, while the
 * network answers in real time, so waiting goes through Until().
 */
#include "platform/HouseAdsSdk.h"

#include "content/BundleTestSupport.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/io/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "platform/HouseAdBanner.h"
#include "platform/HouseAdDebugger.h"
#include "platform/HouseAdView.h"
#include "platform/HttpClient.h"
#include "serve/ContentServer.h"
#include "support/FakeUrlOpener.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <thread>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// These have to be ad unit ids from the demo content's manifest; an id the manifest lacks ends its
// load with NoFill, as the "house-unknown" cases show.
constexpr const char* Rewarded = "house-rewarded";
constexpr const char* Interstitial = "house-interstitial";
constexpr const char* Banner = "house-banner";

// The network against the content server tool on loopback, serving a copy of the small demo
// content (house ads included), shown on a headless application.
class HouseAdsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A scene as the game has one: the event system finds what a touch hits through its camera.
        _app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        // The order counts: the server serves this copy, and MakeSdk() reads the running server's
        // base address.
        CopyContent();
        _server = std::make_unique<ContentServer>(_folder / "server");
        ASSERT_TRUE(_server->Start(0));
        MakeSdk();
    }

    void TearDown() override {
        // The SDK and its client go first, while the server they talk to is still running.
        DropSdk();
        _server->Stop();
    }

    // Replaces the served folder with a new copy, so that edits and overwritten files from an
    // earlier case are gone. Removal reports through an error code, whereas a failing copy throws
    // and so ends the test instead of leaving half the content in place.
    void CopyContent() {
        std::error_code ec;
        std::filesystem::remove_all(_folder / "server", ec);
        std::filesystem::copy(testing::DemoContent::Get().Server(), _folder / "server",
                              std::filesystem::copy_options::recursive);
    }

    // Builds the client and the SDK from the server's current address and subscribes to the events
    // before anything is initialized, so that no event can be missed. Reset() calls it again,
    // which subscribes the same recorders to the new SDK.
    void MakeSdk() {
        _http = std::make_shared<HttpClient>(&_realClock);
        _options.BaseUrl = _server->BaseUrl();
        _options.CacheFolder = _folder / "cache";
        // The two limits are small so that fault cases end soon, and they differ so that each can
        // be hit on its own: silence runs into the 400 ms, a steady but slow drip only into the 2
        // s.
        _options.IdleTimeout = 400ms;
        _options.TimeLimit = 2s;
        // An hour is longer than a test lasts, so no retry of a failed banner adds an event or a
        // request that the test did not ask for.
        _options.BannerRetry = 1h;
        _sdk = HouseAdsSdk::Create(_http, _options);
        Record(_sdk->Initialized, [](const AdsSdkConfiguration&) { return std::string("initialized"); });
        RecordId(_sdk->InterstitialLoaded, "interstitial loaded");
        RecordFailure(_sdk->InterstitialLoadFailed, "interstitial failed");
        RecordId(_sdk->InterstitialDisplayed, "interstitial displayed");
        RecordId(_sdk->InterstitialHidden, "interstitial hidden");
        RecordId(_sdk->RewardedAdLoaded, "rewarded loaded");
        RecordFailure(_sdk->RewardedAdLoadFailed, "rewarded failed");
        RecordId(_sdk->RewardedAdDisplayed, "rewarded displayed");
        // The line keeps the unit's id and leaves out the reward's contents, so tests check that a
        // reward came and in which order, not what it holds.
        Record(_sdk->RewardReceived, [](const std::string& id, const AdReward&) { return "reward " + id; });
        RecordId(_sdk->RewardedAdHidden, "rewarded hidden");
        RecordId(_sdk->BannerLoaded, "banner loaded");
        RecordFailure(_sdk->BannerLoadFailed, "banner failed");
    }

    // Takes the network down in stages. The frames between the two shutdowns give main-thread work
    // left over from the SDK its turn while both the SDK and its client still exist; only then are
    // the pointers released.
    void DropSdk() {
        _sdk->Shutdown();
        _app.StepFrames(2);
        _http->Shutdown();
        _sdk.reset();
        _http.reset();
    }

    // A fresh network, cache and content, with the server's faults cleared.
    void Reset() {
        // The old SDK has to be gone before the cache folder is deleted and the content copied
        // again, or it could still be using those files. Events are cleared after the drop, so
        // lines raised while shutting down do not count for the next case.
        DropSdk();
        _server->ClearFaults();
        _server->SetRefusing(false);
        std::error_code ec;
        std::filesystem::remove_all(_folder / "cache", ec);
        CopyContent();
        ClearEvents();
        MakeSdk();
    }

    void Fault(const std::string& rule) {
        std::string error;
        const auto parsed = ContentFaultRule::Parse(rule, error);
        ASSERT_TRUE(parsed) << error;
        _server->AddFault(*parsed);
    }

    // Subscribes a recorder that turns the event's arguments into one line. The lock lets an event
    // be raised on another thread than the one reading the list. The recorder holds a pointer to
    // the fixture, and the list and mutex are declared after _sdk and so destroyed before it,
    // which is why TearDown() has to drop the SDK itself.
    template <typename... Args, typename F>
    void Record(Event<Args...>& event, F describe) {
        event.Subscribe([this, describe](Args... args) {
            std::lock_guard lock(_mutex);
            _events.push_back(describe(args...));
        });
    }
    void RecordId(Event<const std::string&>& event, std::string what) {
        Record(event, [what](const std::string& id) { return what + " " + id; });
    }
    void RecordFailure(Event<const std::string&, AdErrorCode>& event, std::string what) {
        Record(event, [what](const std::string& id, AdErrorCode code) {
            return what + " " + id + " " + std::string(AdErrorCodeName(code));
        });
    }

    // Returns a copy, so callers can search and compare without holding the lock while new events
    // arrive.
    std::vector<std::string> Events() {
        std::lock_guard lock(_mutex);
        return _events;
    }
    // Compares whole lines, so the text must include the unit's id and, for failures, the error
    // code's name.
    bool Saw(const std::string& event) {
        const auto events = Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    void ClearEvents() {
        std::lock_guard lock(_mutex);
        _events.clear();
    }

    // Frames until `done` holds; the network answers in real time, so a real-time guard ends a
    // broken test.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds guard = 15s) {
        const auto deadline = _realClock.SteadyNow() + guard;
        // The condition is tested before a frame is stepped: if it already holds, no game time
        // passes. Tests that count frames against a backoff or a delay depend on that.
        while (!done()) {
            if (_realClock.SteadyNow() > deadline) {
                return false;
            }
            _app.StepFrames(1);
        }
        return true;
    }

    void Start() {
        _sdk->Initialize();
        // "initialized" also comes when the manifest could not be fetched, so a test of a failing
        // server can call this too; HasInventory() tells the two outcomes apart.
        ASSERT_TRUE(Until([&] { return Saw("initialized"); }));
    }

    // Starts the network and loads `unit`; the event it ended with.
    std::string Load(const std::string& unit, AdCreativeKind kind) {
        if (!_sdk->IsInitialized()) {
            Start();
        }
        // Clearing here, after the start and before the request, makes the first line in the list
        // the answer to this load, even when the SDK raises it inside the call.
        ClearEvents();
        if (kind == AdCreativeKind::Rewarded) {
            _sdk->LoadRewardedAd(unit);
        } else if (kind == AdCreativeKind::Interstitial) {
            _sdk->LoadInterstitial(unit);
        } else {
            // A banner has no load call of its own; creating it starts the load.
            _sdk->CreateBanner(unit, BannerPosition::BottomCenter);
        }
        // An expectation, since a fatal assertion cannot be used in a function that returns a
        // value. With no answer in time the result is an empty string, which matches no expected
        // line.
        EXPECT_TRUE(Until([&] { return !Events().empty(); })) << "no answer for " << unit;
        const auto events = Events();
        return events.empty() ? std::string() : events.front();
    }

    // Gives the middle of a node in screen coordinates, where a touch has to land. A missing node
    // fails the test and yields a default position instead of a null dereference.
    Vec2 CenterOf(const std::string& path) {
        Node* node = _app.Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2{};
    }
    void Tap(const std::string& path) { _touches.Tap(CenterOf(path)); }

    // Lists the files in the cache folder and its subfolders. A folder that does not exist yet
    // sets the error code and gives an empty list rather than an exception.
    std::vector<std::filesystem::path> CachedFiles() {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(_folder / "cache", ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) {
                files.push_back(it->path());
            }
        }
        return files;
    }

    // Changes the served copy of the manifest, never the shared demo content. It has to run before
    // Start(), because the SDK fetches the manifest when it is initialized.
    void EditManifest(const std::function<void(nlohmann::json&)>& edit) {
        const auto path = _folder / "server" / "ads" / "ads.json";
        nlohmann::json json = nlohmann::json::parse(testing::ReadText(path));
        edit(json);
        testing::WriteText(path, json.dump());
    }

    TempFolder _folder;
    test::TestApplication _app;
    // The simulator steps the application itself through this callback, so a tap has been handled
    // when Tap() returns and tests can check its effect on the next line.
    TouchSimulator _touches{[this] { _app.StepFrames(1); }};
    // The HTTP client keeps the address of this clock, so it is declared before _http and outlives
    // it.
    RealClock _realClock;
    std::unique_ptr<ContentServer> _server;
    std::shared_ptr<HttpClient> _http;
    HouseAdsSdk::Options _options;
    std::shared_ptr<HouseAdsSdk> _sdk;
    std::mutex _mutex;
    std::vector<std::string> _events;
};

TEST_F(HouseAdsSdkTest, StartsWithTheInventoryAndLoadsEachKindIntoTheCache) {
    Start();
    // Starting raises one event and loads no creative unasked; an additional line would fail this
    // comparison.
    EXPECT_EQ(Events(), std::vector<std::string>{"initialized"});
    EXPECT_TRUE(_sdk->HasInventory());
    EXPECT_EQ(_server->RequestCount("ads/ads.json"), 1u);

    EXPECT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded loaded ") + Rewarded);
    EXPECT_TRUE(_sdk->IsRewardedAdReady(Rewarded));
    EXPECT_FALSE(_sdk->IsInterstitialReady(Rewarded)) << "ready is per kind";
    EXPECT_EQ(Load(Interstitial, AdCreativeKind::Interstitial), std::string("interstitial loaded ") + Interstitial);
    EXPECT_EQ(Load(Banner, AdCreativeKind::Banner), std::string("banner loaded ") + Banner);

    const auto files = CachedFiles();
    EXPECT_FALSE(files.empty());
    // A finished load leaves no temporary .part file, and the cache keeps the server's layout: a
    // file stored as cache/ads/... has "ads" as the first part of its relative path.
    for (const auto& file : files) {
        EXPECT_NE(file.extension(), ".part") << file;
        EXPECT_EQ(file.lexically_relative(_folder / "cache").begin()->string(), "ads") << file;
    }
    // A unit that is ready answers a second load at once, without asking the server.
    const std::size_t requests = _server->RequestCount();
    EXPECT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded loaded ") + Rewarded);
    EXPECT_EQ(_server->RequestCount(), requests);
}

// Checked on the addresses the SDK builds, without starting it. Consent is off until it is set, so
// the flag reads 0 at first, and a change shows in the next address that is built.
TEST_F(HouseAdsSdkTest, EveryRequestCarriesTheConsentFlag) {
    EXPECT_EQ(_sdk->AddressOf("ads/ads.json"), _server->BaseUrl() + "ads/ads.json?consent=0");
    _sdk->SetHasUserConsent(true);
    EXPECT_EQ(_sdk->AddressOf("ads/rewarded/a.webm"), _server->BaseUrl() + "ads/rewarded/a.webm?consent=1");
    _sdk->SetHasUserConsent(false);
    EXPECT_FALSE(_sdk->HasUserConsent());
}

TEST_F(HouseAdsSdkTest, LoadFailuresCarryTheirCodeAndLeaveNothingHalfWritten) {
    struct Case {
        const char* What;
        std::function<void()> Arrange;
        const char* Unit;
        AdCreativeKind Kind;
        AdErrorCode Expected;
    };
    const Case cases[] = {
        {"an ad unit the inventory lacks", {}, "house-unknown", AdCreativeKind::Rewarded, AdErrorCode::NoFill},
        {"a unit with every creative switched off",
         [this] {
             // Index 2 has to be the rewarded unit in the demo manifest, since the case goes on to
             // load that unit. With every weight at 0 the unit exists but offers nothing to
             // choose, which counts as NoFill like an unknown unit.
             EditManifest([](nlohmann::json& j) {
                 for (auto& creative : j["AdUnits"][2]["Creatives"]) {
                     creative["Weight"] = 0;
                 }
             });
         },
         Rewarded, AdCreativeKind::Rewarded, AdErrorCode::NoFill},
        {"a creative the server no longer has",
         [this] { Fault("404@ads/interstitials/*"); },
         Interstitial, AdCreativeKind::Interstitial, AdErrorCode::NoFill},
        {"a server error", [this] { Fault("500@ads/rewarded/*"); },
         Rewarded, AdCreativeKind::Rewarded, AdErrorCode::NetworkError},
        {"a server that falls silent",
         [this] { Fault("silence@ads/rewarded/*"); },
         Rewarded, AdCreativeKind::Rewarded, AdErrorCode::NetworkTimeout},
        {"a creative cut short",
         [this] { Fault("truncate:3000@ads/rewarded/*"); },
         Rewarded, AdCreativeKind::Rewarded, AdErrorCode::NetworkError},
        {"a drip slower than the time limit",
         [this] { Fault("drip:64/150@ads/banners/*"); },
         Banner, AdCreativeKind::Banner, AdErrorCode::NetworkTimeout},
        {"a server that refuses connections", [this] { _server->SetRefusing(true); }, Rewarded,
         AdCreativeKind::Rewarded, AdErrorCode::NoNetwork},
        {"a video that is not one",
         [this] {
             // Both files are overwritten, so the load meets bad content whichever of the two
             // videos it chooses.
             for (const char* name : {"coming-soon.webm", "nature.mp4"}) {
                 testing::WriteText(_folder / "server" / "ads" / "rewarded" / name, "no video in here");
             }
         },
         Rewarded, AdCreativeKind::Rewarded, AdErrorCode::BadCreative},
        {"a picture larger than the network shows",
         [this] {
             // A PNG header that claims 20000 x 20000 pixels: refused before decoding.
             std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0N \0\0N \x08\x06\0\0\0", 29);
             // The length 29 is passed to the string because the header contains zero bytes, at
             // which a plain C string would end. Width and height are four bytes each, highest
             // first: 00 00 4E 20 is 78 * 256 + 32 = 20000. Every interstitial gets this header,
             // so the choice of creative does not matter.
             for (const auto& entry : std::filesystem::directory_iterator(_folder / "server" / "ads" / "interstitials")) {
                 testing::WriteText(entry.path(), png);
             }
         },
         Interstitial, AdCreativeKind::Interstitial, AdErrorCode::BadCreative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case needs a new SDK: a failure is remembered and answers later loads during the
        // backoff, and a file cached by one case could satisfy the next without a request.
        Reset();
        // Arranged after Reset(), which would clear the faults and undo edits to the content, and
        // before Start(), so the manifest is already fetched under the case's conditions.
        if (c.Arrange) {
            c.Arrange();
        }
        Start();
        const std::string kind = c.Kind == AdCreativeKind::Rewarded       ? "rewarded"
                                 : c.Kind == AdCreativeKind::Interstitial ? "interstitial"
                                                                          : "banner";
        EXPECT_EQ(Load(c.Unit, c.Kind), kind + " failed " + c.Unit + " " + std::string(AdErrorCodeName(c.Expected)));
        EXPECT_FALSE(_sdk->IsRewardedAdReady(c.Unit));
        EXPECT_FALSE(_sdk->IsInterstitialReady(c.Unit));
        for (const auto& file : CachedFiles()) {
            EXPECT_NE(file.extension(), ".part") << file;
            const auto name = file.filename().string();
            // Reads as an implication: if the creative was judged bad, no .webm may be left in the
            // cache. For the other error codes the second half is true and the line checks
            // nothing.
            EXPECT_TRUE(name.find(".webm") == std::string::npos || c.Expected != AdErrorCode::BadCreative) << file;
        }
        const auto status = _sdk->Status();
        ASSERT_FALSE(status.empty());
        // The SDK is new and this case loaded one unit, so the last entry belongs to it. A unit
        // that the inventory does not know gets an entry as well.
        EXPECT_EQ(status.back().State, HouseAdState::Failed);
        EXPECT_EQ(status.back().LastError, c.Expected);
        EXPECT_FALSE(status.back().LastErrorText.empty());
    }
}

TEST_F(HouseAdsSdkTest, AfterAFailureLoadsAnswerAtOnceUntilTheBackoffHasPassed) {
    // The game asks again 0.3 s after every failure; the server hears from the network only once
    // the backoff (2 s of the frame clock here) has passed.
    Fault("500@ads/ads.json#1");
    // The rule's "#1" limits the fault to one request: the first manifest fetch fails here and the
    // second one further down succeeds.
    Start();
    EXPECT_FALSE(_sdk->HasInventory());
    EXPECT_NE(_sdk->InventoryError().find("HTTP 500"), std::string::npos) << _sdk->InventoryError();
    EXPECT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded failed ") + Rewarded + " NetworkError");
    // Still one request: the load above was answered from the remembered failure and did not fetch
    // the manifest again.
    EXPECT_EQ(_server->RequestCount("ads/ads.json"), 1u);
    // At 60 frames a second, 130 frames are about 2.17 s, just past the 2 s backoff. The next load
    // therefore fetches the manifest first and then the creative.
    _app.StepFrames(130);
    EXPECT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded loaded ") + Rewarded);
    EXPECT_EQ(_server->RequestCount("ads/ads.json"), 2u);

    Fault("500@ads/interstitials/*");
    EXPECT_EQ(Load(Interstitial, AdCreativeKind::Interstitial),
              std::string("interstitial failed ") + Interstitial + " NetworkError");
    const std::size_t asked = _server->RequestCount("ads/interstitials/*");
    // Five rounds of 18 frames are 90 frames or 1.5 s, which stays inside the 2 s backoff, so each
    // load must repeat the failure without a request.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Load(Interstitial, AdCreativeKind::Interstitial),
                  std::string("interstitial failed ") + Interstitial + " NetworkError");
        _app.StepFrames(18);
    }
    EXPECT_EQ(_server->RequestCount("ads/interstitials/*"), asked);
    _server->ClearFaults();
    // Together with the 90 frames above this makes 150 frames or 2.5 s since the failure, so the
    // backoff is over. The faults are cleared first, or the new request would fail again.
    _app.StepFrames(60);
    EXPECT_EQ(Load(Interstitial, AdCreativeKind::Interstitial), std::string("interstitial loaded ") + Interstitial);
}

TEST_F(HouseAdsSdkTest, ALoadBeforeTheStartFailsAsNotInitialized) {
    // No frame is stepped before the check, so the failure has to be raised inside the call
    // itself.
    _sdk->LoadRewardedAd(Rewarded);
    EXPECT_EQ(Events(), std::vector<std::string>{std::string("rewarded failed ") + Rewarded + " NotInitialized"});
}

TEST_F(HouseAdsSdkTest, ARewardedVideoWatchedToItsEndPaysOnceAndThenCloses) {
    ASSERT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded loaded ") + Rewarded);
    ClearEvents();
    _sdk->ShowRewardedAd(Rewarded);
    // Checked without stepping a frame: the display event is raised and the layer created before
    // ShowRewardedAd() returns.
    EXPECT_EQ(Events(), std::vector<std::string>{std::string("rewarded displayed ") + Rewarded});
    EXPECT_FALSE(_sdk->IsRewardedAdReady(Rewarded)) << "a shown ad is used up";
    HouseAdView* view = HouseAdView::Current();
    ASSERT_NE(view, nullptr);
    // Until the video plays its corner says so; then the same corner counts the seconds.
    if (view->Elapsed() == 0.0) {
        EXPECT_TRUE(_app.Find("HouseAd/SafeArea/Loading")->ActiveInHierarchy());
    }
    ASSERT_TRUE(Until([&] { return view->Elapsed() > 0.0; }));
    EXPECT_FALSE(_app.Find("HouseAd/SafeArea/Loading")->ActiveInHierarchy());
    EXPECT_TRUE(_app.Find("HouseAd/SafeArea/Countdown")->ActiveInHierarchy());
    // Read on the first frame with playing time above zero, while the count still stands where it
    // began.
    EXPECT_EQ(_app.Find("HouseAd/SafeArea/Countdown/Seconds")->GetComponent<Text>()->GetText(), "Reward in 2 s");
    ASSERT_TRUE(Until([&] { return view->IsRewardEarned(); }));
    // The reward is paid while the layer is still open, so it comes before the hidden event and
    // does not depend on how the player closes the ad.
    EXPECT_EQ(Events().back(), std::string("reward ") + Rewarded);
    EXPECT_EQ(_app.Find("HouseAd/SafeArea/Countdown/Seconds")->GetComponent<Text>()->GetText(), "Reward earned");
    // Once the reward is earned one tap is enough; the question from an early close does not
    // appear.
    Tap("HouseAd/SafeArea/Close");
    EXPECT_EQ(HouseAdView::Current(), nullptr);
    EXPECT_EQ(Events().back(), std::string("rewarded hidden ") + Rewarded);
    // Idle rather than ready: the unit has to be loaded again before it can be shown a second
    // time.
    EXPECT_EQ(_sdk->Status().front().State, HouseAdState::Idle);
}

TEST_F(HouseAdsSdkTest, ClosingAVideoEarlyAsksOnceAndThenClosesWithoutTheReward) {
    ASSERT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded loaded ") + Rewarded);
    _sdk->ShowRewardedAd(Rewarded);
    HouseAdView* view = HouseAdView::Current();
    // More than 0.3 s in, the video is really playing and has not yet reached the point where the
    // reward is earned.
    ASSERT_TRUE(Until([&] { return view->Elapsed() > 0.3; }));
    Tap("HouseAd/SafeArea/Close");
    ASSERT_TRUE(view->IsAskingToClose());
    EXPECT_EQ(_app.Find("HouseAd/Confirm/Panel/QuestionArea/Question")->GetComponent<Text>()->GetText(),
              "Close the video? You will not get the hint.");
    // While the question is up the video waits.
    const double at = view->Elapsed();
    // Thirty frames are half a second of game time; the elapsed time has to stay exactly the same,
    // not merely close.
    _app.StepFrames(30);
    EXPECT_DOUBLE_EQ(view->Elapsed(), at);
    Tap("HouseAd/Confirm/Panel/Buttons/Stay");
    EXPECT_FALSE(view->IsAskingToClose());
    // The back key acts as the close button: it asks again, and a second press closes.
    _touches.KeyDown(SDLK_ESCAPE);
    _app.StepFrames(1);
    _touches.KeyUp(SDLK_ESCAPE);
    ASSERT_TRUE(view->IsAskingToClose());
    Tap("HouseAd/Confirm/Panel/Buttons/Leave");
    EXPECT_EQ(HouseAdView::Current(), nullptr);
    const auto events = Events();
    EXPECT_EQ(events.back(), std::string("rewarded hidden ") + Rewarded);
    // The list has not been cleared since the load, so this covers the ad's whole run, including
    // the time after the player chose to stay.
    EXPECT_FALSE(Saw(std::string("reward ") + Rewarded));
}

TEST_F(HouseAdsSdkTest, AVideoThatReadsWellButDoesNotPlayClosesWithoutTheRewardAndLeavesTheCache) {
    // The server's videos keep their headers and lose their pictures: WebM's clusters, MP4's data.
    for (const auto& entry : std::filesystem::directory_iterator(_folder / "server" / "ads" / "rewarded")) {
        std::string bytes = testing::ReadText(entry.path());
        const bool isWebm = entry.path().extension() == ".webm";
        const std::size_t data = bytes.find(isWebm ? std::string("\x1F\x43\xB6\x75") : std::string("mdat"));
        ASSERT_NE(data, std::string::npos) << entry.path();
        // Both markers are four bytes long and are kept; from there to the end everything becomes
        // zero. Size and headers stay as they were, so the check at load time passes and the fault
        // only shows when the video is played.
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(data) + 4, bytes.end(), '\0');
        testing::WriteText(entry.path(), bytes);
    }
    ASSERT_EQ(Load(Rewarded, AdCreativeKind::Rewarded), std::string("rewarded loaded ") + Rewarded);
    const std::size_t cached = CachedFiles().size();
    ClearEvents();
    _sdk->ShowRewardedAd(Rewarded);
    ASSERT_NE(HouseAdView::Current(), nullptr);
    // The decoder's thread gives up on the file in real time; frames of game time would first
    // reach the layer's start timeout, which is no fault of the file.
    for (int i = 0; i < 2000 && HouseAdView::Current()->IsVideoOpening(); ++i) {
        // Waits in real time without stepping a frame, at most 2000 times 5 ms, which is 10 s.
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(HouseAdView::Current()->IsVideoOpening());
    // From here frames are stepped again, so the layer can notice that the video failed and close
    // itself.
    ASSERT_TRUE(Until([] { return HouseAdView::Current() == nullptr; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{std::string("rewarded displayed ") + Rewarded,
                                                  std::string("rewarded hidden ") + Rewarded}));
    // Exactly one file goes, the video that failed, so a later load cannot pick the same broken
    // copy from the cache.
    EXPECT_EQ(CachedFiles().size(), cached - 1) << "the video that failed is still cached";
    const HouseAdUnitStatus unit = _sdk->Status().front();
    // The unit goes back to Idle and not to Failed, since its load had succeeded, but the error is
    // kept for the status.
    EXPECT_EQ(unit.State, HouseAdState::Idle);
    EXPECT_EQ(unit.LastError, AdErrorCode::BadCreative);
    EXPECT_FALSE(unit.LastErrorText.empty());
}

TEST_F(HouseAdsSdkTest, AnInterstitialClosesOnlyAfterItsDelayAndATapOpensItsPage) {
    // While this scope lives, addresses that the ad opens are collected in its list, where the
    // test can read them.
    test::FakeUrlOpener::Scope browser;
    ASSERT_EQ(Load(Interstitial, AdCreativeKind::Interstitial), std::string("interstitial loaded ") + Interstitial);
    _sdk->ShowInterstitial(Interstitial);
    // Unlike the rewarded layer, this one may take some frames to appear, because the picture is
    // decoded only when the ad is shown.
    ASSERT_TRUE(Until([] { return HouseAdView::Current() != nullptr; }));
    HouseAdView* view = HouseAdView::Current();
    EXPECT_FALSE(_app.Find("HouseAd/SafeArea/Close")->ActiveInHierarchy());
    EXPECT_TRUE(_app.Find("HouseAd/SafeArea/CloseCountdown")->ActiveInHierarchy());
    // Back before the delay does nothing.
    _touches.KeyDown(SDLK_ESCAPE);
    _app.StepFrames(1);
    _touches.KeyUp(SDLK_ESCAPE);
    EXPECT_EQ(HouseAdView::Current(), view);

    // A tap on the creative works during the closing delay too: it opens the page and leaves the
    // layer up.
    Tap("HouseAd/Creative");
    ASSERT_EQ(browser.opened->size(), 1u);
    EXPECT_NE(browser.opened->front().find("https://orvia.example/store/hidden-objects?promo="), std::string::npos);

    ASSERT_TRUE(Until([&] { return view->CanClose(); }));
    // One more frame lets the layer replace the countdown with the close button after CanClose()
    // has turned true.
    _app.StepFrames(1);
    EXPECT_TRUE(_app.Find("HouseAd/SafeArea/Close")->ActiveInHierarchy());
    Tap("HouseAd/SafeArea/Close");
    EXPECT_EQ(HouseAdView::Current(), nullptr);
    EXPECT_EQ(Events().back(), std::string("interstitial hidden ") + Interstitial);
}

TEST_F(HouseAdsSdkTest, AnInterstitialIsDecodedOnlyToShowItsCreativeAndItsPictureGoesWhenItCloses) {
    ASSERT_EQ(Load(Interstitial, AdCreativeKind::Interstitial), std::string("interstitial loaded ") + Interstitial);
    ASSERT_EQ(Load(Banner, AdCreativeKind::Banner), std::string("banner loaded ") + Banner);
    // Ready, the interstitial keeps its files compressed; the banner, which turns through its
    // pictures in the band, keeps them decoded.
    std::string creative;
    for (const HouseAdUnitStatus& unit : _sdk->Status()) {
        if (unit.AdUnitId == Interstitial) {
            EXPECT_EQ(unit.DecodedBytes, 0u);
            creative = unit.CreativeId;
        } else {
            EXPECT_GT(unit.DecodedBytes, 0u) << unit.AdUnitId;
        }
    }
    // The creative's picture for a portrait screen, as the server has it.
    std::string portrait;
    const auto manifest = nlohmann::json::parse(testing::ReadText(_folder / "server" / "ads" / "ads.json"));
    for (const auto& unit : manifest["AdUnits"]) {
        for (const auto& entry : unit["Creatives"]) {
            if (entry["Id"] == creative) {
                for (const auto& file : entry["Files"]) {
                    // A picture at least as high as it is wide counts as portrait. The creative's
                    // id comes from the SDK's status, because which creative was chosen is not
                    // fixed.
                    if (file["Height"].get<int>() >= file["Width"].get<int>()) {
                        portrait = file["Path"].get<std::string>();
                    }
                }
            }
        }
    }
    const SurfacePtr expected = Resources::DecodeImage(_folder / "server" / portrait);
    ASSERT_TRUE(expected) << creative << " " << portrait;

    ClearEvents();
    _sdk->ShowInterstitial(Interstitial);
    EXPECT_FALSE(_sdk->IsInterstitialReady(Interstitial)) << "a shown ad is used up";
    ASSERT_TRUE(Until([] { return HouseAdView::Current() != nullptr; }));
    EXPECT_EQ(Events(), std::vector<std::string>{std::string("interstitial displayed ") + Interstitial});
    _app.StepFrames(1);
    // The first frame with the layer shows the picture, fitted to the 540 x 960 screen.
    const float scale = std::min(540.0f / expected->w, 960.0f / expected->h);
    // Three points, given as fractions of the picture, are compared between the decoded file and
    // the screen; points off the centre would reveal a picture that is shifted, flipped or wrongly
    // scaled.
    for (const Vec2 at : {Vec2{0.5f, 0.5f}, Vec2{0.25f, 0.3f}, Vec2{0.7f, 0.8f}}) {
        const int x = static_cast<int>(expected->w * at.x);
        const int y = static_cast<int>(expected->h * at.y);
        SDL_Color want{};
        const Uint32 pixel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(expected->pixels) +
                                                              y * expected->pitch + x * expected->format->BytesPerPixel);
        SDL_GetRGB(pixel, expected->format, &want.r, &want.g, &want.b);
        // The picture is centred on (270, 480), so a point's distance from the picture's centre is
        // scaled and added to that. For a picture of 1080 x 1920 the scale is 0.5, and its pixel
        // (270, 576) lands at 270 - 135 = 135 and 480 - 192 = 288.
        const SDL_Color shown = _app.PixelAt(static_cast<int>(270.0f + (x - expected->w * 0.5f) * scale),
                                             static_cast<int>(480.0f + (y - expected->h * 0.5f) * scale));
        // The margin of 24 per channel leaves room for the blending of neighbouring pixels when
        // the picture is scaled.
        EXPECT_NEAR(shown.r, want.r, 24) << "at " << x << ", " << y;
        EXPECT_NEAR(shown.g, want.g, 24) << "at " << x << ", " << y;
        EXPECT_NEAR(shown.b, want.b, 24) << "at " << x << ", " << y;
    }
    // Held weakly, so the test does not itself keep the texture alive and can see when the last
    // owner lets it go.
    const std::weak_ptr<Texture> texture =
        _app.Find("HouseAd/Creative")->GetComponent<Image>()->GetSprite()->GetTexture();
    ASSERT_FALSE(texture.expired());
    EXPECT_EQ(texture.lock()->Size(), Vec2(static_cast<float>(expected->w), static_cast<float>(expected->h)));

    ASSERT_TRUE(Until([] { return HouseAdView::Current()->CanClose(); }));
    _app.StepFrames(1);
    Tap("HouseAd/SafeArea/Close");
    // The frame after the tap gives the closed layer's nodes time to go and release the picture.
    _app.StepFrames(1);
    EXPECT_EQ(HouseAdView::Current(), nullptr);
    EXPECT_TRUE(texture.expired()) << "the closed interstitial's picture is still held";
    EXPECT_EQ(Events().back(), std::string("interstitial hidden ") + Interstitial);
}

TEST_F(HouseAdsSdkTest, TheBannerSitsInTheBandAboveTheBottomInsetWhileShown) {
    // The safe area starts 60 pixels above the bottom and is 820 high, which leaves 960 - 60 - 820
    // = 80 at the top. The band's lower edge is therefore expected at 960 - 60 = 900, counted from
    // the top of the screen.
    Screen::SetSafeArea({0.0f, 60.0f, 540.0f, 820.0f});
    ASSERT_EQ(Load(Banner, AdCreativeKind::Banner), std::string("banner loaded ") + Banner);
    _sdk->SetBannerBackgroundColor(Banner, Color::Rgb(250, 240, 200));
    _sdk->ShowBanner(Banner);
    _app.StepFrames(2);
    ASSERT_NE(HouseAdBanner::Current(), nullptr);
    Node* band = _app.Find("HouseAdBanner/Band");
    ASSERT_NE(band, nullptr);
    const Vec2 bottomLeft = Canvas::LocalToScreen(*band, {band->LocalRect().x, band->LocalRect().y});
    const Vec2 topRight = Canvas::LocalToScreen(*band, {band->LocalRect().x + band->LocalRect().width,
                                                        band->LocalRect().y + band->LocalRect().height});
    // Screen y grows downwards while the node's own y grows upwards, so the smaller of the two
    // values is the band's upper edge.
    EXPECT_NEAR(std::min(bottomLeft.y, topRight.y), 960.0f - 60.0f - IAdsSdk::BannerHeight, 1.0f);
    EXPECT_NEAR(std::max(bottomLeft.y, topRight.y), 960.0f - 60.0f, 1.0f);
    EXPECT_NEAR(std::abs(topRight.x - bottomLeft.x), 540.0f, 1.0f);
    // A pixel close to the band's lower left corner, at (4, 896), where the background colour
    // shows rather than the creative.
    const SDL_Color fill = _app.PixelAt(4, static_cast<int>(960 - 60 - 4));
    EXPECT_EQ(fill.r, 250);
    EXPECT_EQ(fill.b, 200);
    _sdk->HideBanner(Banner);
    _app.StepFrames(1);
    EXPECT_EQ(HouseAdBanner::Current(), nullptr);
}

TEST_F(HouseAdsSdkTest, TheDebuggerListsEveryUnitWithItsStateAndLastError) {
    Load(Rewarded, AdCreativeKind::Rewarded);
    // A unit the inventory lacks fails with NoFill, which gives the list a failed entry beside the
    // ready one.
    Load("house-unknown", AdCreativeKind::Interstitial);
    _sdk->ShowMediationDebugger();
    ASSERT_NE(HouseAdDebugger::Current(), nullptr);
    const std::string shown = HouseAdDebugger::Current()->Shown();
    EXPECT_NE(shown.find(std::string(Rewarded) + " (rewarded): ready"), std::string::npos) << shown;
    EXPECT_NE(shown.find("house-unknown (interstitial): failed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("last error NoFill"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" ms"), std::string::npos) << shown;
    _touches.KeyDown(SDLK_ESCAPE);
    _app.StepFrames(1);
    _touches.KeyUp(SDLK_ESCAPE);
    _app.StepFrames(1);
    EXPECT_EQ(HouseAdDebugger::Current(), nullptr);
}

}  // namespace
}  // namespace orvia
