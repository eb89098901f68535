/*
 * Walks a player through the consent popup, from the welcome page to the personalisation page and
 * on to the advertising options, and checks where each button leads, what is stored, and what
 * analytics and the ad network are told. Whether the pages after the welcome are shown depends on
 * an answer fetched over HTTP, so a real server on loopback serves it from a temporary folder.
 * Time therefore runs in two ways: fades are stepped by a fixed number of frames, while network
 * answers are awaited with Settle(). The last test feeds the answer's reader directly.
 */
#include "services/GDPRPopup.h"

#include "ads/Advertisement.h"
#include "analytics/Analytics.h"
#include "app/BackManager.h"
#include "app/GameSettings.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "platform/HttpClient.h"
#include "serve/ContentServer.h"
#include "services/GDPRAdvertising.h"
#include "services/GDPRContext.h"
#include "services/GDPRPersonalize.h"
#include "services/GDPRSettings.h"
#include "services/GDPRWelcome.h"
#include "support/FakeAdsSdk.h"
#include "support/FakeUrlOpener.h"
#include "support/JournalAnalytics.h"
#include "support/NetworkTesting.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Blocker.h"
#include "ui/Pool.h"
#include "ui/PopupFitter.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Localization::Texts;

// Serves as both the path asked of the server and the path of the file below the served folder, so
// the two cannot drift apart.
constexpr const char* Region = "getconfig/pubvendors";
// Ends in a slash because the helpers append the rest of a path directly to it.
constexpr const char* Popup = "PopupManager/GDPRPopup/Frame/";
// A page's 0.5 s fade at 60 frames per second, and a frame to spare.
constexpr int FadeFrames = 31;

// The consent popup over an empty scene, the consent-region endpoint served by the content
// server tool on loopback, a fake ad network and a journal of analytics events.
class GDPRPopupTest : public ::testing::Test {
protected:
    GDPRPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        UIManager::ResetState();
        GameSettings::Reset();
        GDPRWelcome::Reset();
        // The choice is kept outside the popup, so it is set to on before each test and put back
        // afterwards; a test that switches it off would otherwise change the next one's start.
        GDPRSettings::SetTrackingEnabled(true);
        Pool::Reset();
        Pool::Init();
        AnalyticsCore::Analytics::Reset();
        // The provider writes into the fixture's own journal, which is declared before app and so
        // outlives it.
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<test::JournalAnalytics>(journal));
        Advertisement::SetSdk(sdk);
        server = std::make_unique<ContentServer>(folder.Path());
        // Port 0 asks the system for a free port, so test runs do not collide. The address is
        // known only after the start, which is why the override comes next.
        EXPECT_TRUE(server->Start(0));
        EXPECT_TRUE(GameSettings::Override(GameSettings::ContentUrlKey, server->BaseUrl()));
        GDPRWelcome::SetHttpClient(std::make_shared<HttpClient>());
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({GDPRPopup::Template()});
        app.StepFrames(1);
        popup = manager->GetView<GDPRPopup>();
    }

    ~GDPRPopupTest() override {
        // The shared state is emptied while the server, the fake network and the journal still
        // exist, because members are destroyed only after this body has run.
        GDPRWelcome::Reset();
        server->Stop();
        Advertisement::SetSdk(nullptr);
        AnalyticsCore::Analytics::Reset();
        Pool::Reset();
        UIManager::ResetState();
        GameSettings::Reset();
        GDPRSettings::SetTrackingEnabled(true);
        Texts::SetLanguage(SystemLanguage::English);
    }

    // The file may be written or replaced at any time before the question is asked. Without it the
    // endpoint does not exist, which is a case of its own.
    void Answer(const std::string& body) { testing::WriteText(folder / Region, body); }

    // Opens the popup and waits for the welcome page to have faded in and the region to answer.
    // The popup's closing, for the tests that wait for it.
    Task<> Open() {
        IViewFlow* flow = PopupManager::Open<GDPRPopup>(true);
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_NE(flow, nullptr);
        Task<> closed = flow->WaitForClose();
        app.StepFrames(FadeFrames);
        // With the answer already in, a following tap on Accept changes the page directly instead
        // of waiting behind the spinner.
        EXPECT_TRUE(Settle([] { return GDPRWelcome::CachedAnswer().has_value(); }));
        return closed;
    }

    // Steps frames until `done` holds, for answers that arrive over the network.
    bool Settle(const std::function<bool()>& done) {
        // Frames step much faster here than a network answers, so each round that is not yet done
        // also sleeps 5 ms. That gives up to 600 rounds, or at least 3 seconds, before giving up.
        for (int i = 0; i < 600 && !done(); ++i) {
            app.StepFrames(1);
            if (!done()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return done();
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(std::string(Popup) + path);
        ASSERT_NE(node, nullptr) << path;
        // A page that is not showing can still be found by its path. Without this check the tap
        // would land on whatever is at that spot.
        ASSERT_TRUE(node->ActiveInHierarchy()) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    // A tap on the link `id` of the text at `path`.
    void TapLink(const std::string& path, const std::string& id) {
        const Text* text = app.Find<Text>(std::string(Popup) + path);
        ASSERT_NE(text, nullptr) << path;
        for (const Text::LinkBox& box : const_cast<Text*>(text)->LinkBoxes()) {
            if (box.id == id) {
                // The boxes are relative to the text's own node, so the centre has to be converted
                // to the screen before tapping.
                touches.Tap(Canvas::LocalToScreen(*text->GetNode(), box.rect.Center()));
                return;
            }
        }
        // Reached only when no box matched. It fails with the link's name instead of letting the
        // test go on as if it had tapped.
        ADD_FAILURE() << "no link " << id << " in " << path;
    }

    // Taps, then lets the page change run out.
    void TapAndFade(const std::string& path) {
        Tap(path);
        // Allows 62 frames, enough for two fades: the old page going and the new one coming.
        app.StepFrames(2 * FadeFrames);
    }

    std::vector<std::string> ConsentCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : sdk->Calls()) {
            // Keeps only the consent calls, so a test does not depend on what else the network was
            // told.
            if (call.starts_with("SetHasUserConsent")) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    bool Shows(const char* page) const {
        const Node* node = app.Find(std::string(Popup) + page);
        // False both for a page that does not exist and for one that is hidden, directly or
        // through a parent.
        return node && node->ActiveInHierarchy();
    }

    testing::TempFolder folder;
    std::vector<std::string> journal;
    std::shared_ptr<test::FakeAdsSdk> sdk = std::make_shared<test::FakeAdsSdk>();
    test::FakeUrlOpener::Scope browser;
    std::unique_ptr<ContentServer> server;
    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    GDPRPopup* popup = nullptr;
};

TEST_F(GDPRPopupTest, TheRegionAnswerDecidesWhereAcceptLeads) {
    struct Case {
        const char* answer;  // nullptr: the endpoint is not there
        bool applies;
    };
    // Only a clear false takes the player past the other pages. True, an unknown answer and no
    // endpoint at all count as the region where the rules apply.
    for (const Case& c : {Case{"{\"is_request_in_eea_or_unknown\": false}", false},
                          Case{"{\"is_request_in_eea_or_unknown\":true}", true},
                          Case{"{\"something_else\":false}", true},
                          Case{nullptr, true}}) {
        SCOPED_TRACE(c.answer ? c.answer : "no endpoint");
        // The answer is kept for the whole run, so each case has to forget the one before it. The
        // client is set again after the reset, as in the constructor.
        GDPRWelcome::Reset();
        GDPRWelcome::SetHttpClient(std::make_shared<HttpClient>());
        // Takes away the previous case's file, or the last case would still find an endpoint.
        std::filesystem::remove(folder / Region);
        if (c.answer) {
            Answer(c.answer);
        }
        journal.clear();
        Task<> closed = Open();
        ASSERT_TRUE(Shows("Welcome"));
        // The cached answer is optional, and an empty one equals neither true nor false, so this
        // also checks that there is an answer.
        EXPECT_EQ(GDPRWelcome::CachedAnswer(), c.applies);
        TapAndFade("Welcome/Buttons/Primary");
        if (c.applies) {
            EXPECT_TRUE(Shows("Personalize"));
            EXPECT_FALSE(Shows("Welcome"));
            EXPECT_FALSE(closed.IsCompleted());
            EXPECT_EQ(journal, (std::vector<std::string>{"gdprshown", "gdprpersonalizeopen"}));
            // Here the popup is still open on its second page and has to be closed by hand before
            // the next case opens it. In the other branch Accept closes it.
            PopupManager::Close(popup);
        } else {
            EXPECT_EQ(journal, (std::vector<std::string>{"gdprshown", "gdpraccepted"}));
        }
        app.StepFrames(30);
        EXPECT_TRUE(closed.IsCompleted());
    }
}

TEST_F(GDPRPopupTest, NoNetworkMeansTheRulesApply) {
    // The content address still points at the stopped server, so the request fails to connect
    // rather than being answered with an error.
    server->Stop();
    Task<bool> asked = GDPRWelcome::IsGDPRApplicable();
    ASSERT_TRUE(Settle([&] { return asked.IsCompleted(); }));
    EXPECT_TRUE(asked.Result());
}

TEST_F(GDPRPopupTest, TheRegionIsAskedOncePerRun) {
    Answer("{\"is_request_in_eea_or_unknown\":true}");
    // The closing is of no interest here, so the returned task is dropped on purpose.
    static_cast<void>(Open());
    TapAndFade("Welcome/Buttons/Primary");
    PopupManager::Close(popup);
    app.StepFrames(30);
    static_cast<void>(Open());
    TapAndFade("Welcome/Buttons/Primary");
    EXPECT_TRUE(Shows("Personalize"));
    // The popup was opened twice and led to the same page both times, yet the server saw one
    // request: the second opening used the kept answer.
    EXPECT_EQ(server->RequestCount(Region), 1u);
}

TEST_F(GDPRPopupTest, AcceptWaitsWithASpinnerUntilTheRegionAnswers) {
    // The server takes the request and holds it back. The popup is opened without Open(), which
    // would wait for an answer that does not come.
    server->AddFault(ContentFaultRule{ContentFault::Silence, Region});
    IViewFlow* flow = PopupManager::Open<GDPRPopup>(true);
    Task<> closed = flow->WaitForClose();
    app.StepFrames(FadeFrames);
    // Makes sure the question has reached the server before Accept is tapped, so the tap really
    // falls into the waiting time.
    ASSERT_TRUE(server->WaitForStalled(1, std::chrono::seconds(5)));
    Tap("Welcome/Buttons/Primary");
    app.StepFrames(5);
    EXPECT_TRUE(Shows("Welcome"));
    EXPECT_TRUE(Shows("Welcome/Buttons/Primary/Spinner"));
    EXPECT_FALSE(closed.IsCompleted());

    // Released, the server answers 503: a failure, so the rules apply.
    server->ReleaseStalled();
    // The tap made earlier is still remembered: the page changes without a second one.
    ASSERT_TRUE(Settle([&] { return Shows("Personalize"); }));
    EXPECT_FALSE(Shows("Welcome/Buttons/Primary/Spinner"));
    EXPECT_FALSE(closed.IsCompleted());
}

TEST_F(GDPRPopupTest, ThePlayerInTheRegionWalksToTheAdvertisingOptionsAndSaves) {
    Answer("{\"is_request_in_eea_or_unknown\":true}");
    Task<> closed = Open();
    TapAndFade("Welcome/Buttons/Primary");
    TapLink("Personalize/Options", "options");
    app.StepFrames(2 * FadeFrames);
    ASSERT_TRUE(Shows("Advertising"));
    GDPRAdvertising* advertising = popup->Context()->Get<GDPRAdvertising>();
    EXPECT_TRUE(advertising->ButtonToggle()->IsOn()) << "personalised ads start on";

    Tap("Advertising/Personalised");
    // The toggle changes only the page's own state. The stored setting follows when the primary
    // button saves it, as checked further down.
    EXPECT_FALSE(advertising->TrackingEnabled());
    TapAndFade("Advertising/Buttons/Primary");
    // The closing may need more frames than the page change allowed for, so it gets extra time
    // only if it is not over yet.
    EXPECT_TRUE(closed.IsCompleted() || Settle([&] { return closed.IsCompleted(); }));
    EXPECT_FALSE(GDPRSettings::TrackingEnabled());
    EXPECT_EQ(ConsentCalls(), std::vector<std::string>{})
        << "saving does not tell the ad network";
    EXPECT_EQ(journal, (std::vector<std::string>{"gdprshown", "gdprpersonalizeopen", "gdpradvertising"}));
}

TEST_F(GDPRPopupTest, AcceptOnThePersonalisationPageTellsTheAdNetworkTheChoice) {
    struct Case {
        bool switchOff;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.switchOff ? "switched off" : "left on");
        GDPRSettings::SetTrackingEnabled(true);
        // The fake network lives through both cases, so the first case's calls must go before the
        // second is counted.
        sdk->ClearCalls();
        Answer("{\"is_request_in_eea_or_unknown\":true}");
        Task<> closed = Open();
        TapAndFade("Welcome/Buttons/Primary");
        if (c.switchOff) {
            TapLink("Personalize/Options", "options");
            app.StepFrames(2 * FadeFrames);
            Tap("Advertising/Personalised");
            TapAndFade("Advertising/Buttons/Secondary");  // back
            ASSERT_TRUE(Shows("Personalize"));
            EXPECT_TRUE(GDPRSettings::TrackingEnabled()) << "back keeps nothing";
            TapLink("Personalize/Options", "options");
            app.StepFrames(2 * FadeFrames);
            // The page was left through back, so it starts from on again and one tap switches it
            // off. Had it kept the off from before, this tap would switch it on and the last check
            // would see true.
            Tap("Advertising/Personalised");
            TapAndFade("Advertising/Buttons/Primary");
            ASSERT_TRUE(Settle([&] { return closed.IsCompleted(); }));
            // A second opening in the same run: the choice stays.
            closed = Open();
            TapAndFade("Welcome/Buttons/Primary");
        }
        // In the switched-off case this is the second opening, and Accept has to pass on the false
        // saved during the first.
        TapAndFade("Personalize/Buttons/Primary");
        EXPECT_TRUE(Settle([&] { return closed.IsCompleted(); }));
        // One call for the whole case: saving on the options page added none, and Accept added
        // exactly one.
        EXPECT_EQ(ConsentCalls(),
                  std::vector<std::string>{c.switchOff ? "SetHasUserConsent false" : "SetHasUserConsent true"});
    }
}

TEST_F(GDPRPopupTest, TheLinksOpenTheirPagesAndAreReported) {
    Answer("{\"is_request_in_eea_or_unknown\":true}");
    static_cast<void>(Open());
    // Drops the event of the opening, so that only the clicks are left to compare.
    journal.clear();
    TapLink("Welcome/Message", "terms");
    TapLink("Welcome/Message", "privacy");
    EXPECT_EQ(*browser.opened, (std::vector<std::string>{GameSettings::TermsUrl(), GameSettings::PrivacyUrl()}));
    EXPECT_EQ(journal, (std::vector<std::string>{"gdprtermsclick", "gdprpolicyclick"}));

    TapAndFade("Welcome/Buttons/Primary");
    browser.opened->clear();
    journal.clear();
    TapLink("Personalize/Message", "networks");
    EXPECT_EQ(*browser.opened, std::vector<std::string>{GameSettings::AdvertisingPartnersUrl()});
    // On this page the link to the partners opens its page without an event.
    EXPECT_TRUE(journal.empty());

    TapLink("Personalize/Options", "options");
    app.StepFrames(2 * FadeFrames);
    browser.opened->clear();
    journal.clear();
    TapLink("Advertising/Message", "networks");
    TapLink("Advertising/Message", "privacy");
    EXPECT_EQ(*browser.opened,
              (std::vector<std::string>{GameSettings::AdvertisingPartnersUrl(), GameSettings::PrivacyUrl()}));
    EXPECT_EQ(journal, (std::vector<std::string>{"gdprtermsclick", "gdprpolicyclick"}));
}

TEST_F(GDPRPopupTest, PagesFadeIntoEachOtherBehindAnInputBlocker) {
    Answer("{\"is_request_in_eea_or_unknown\":true}");
    PopupManager::Open<GDPRPopup>(true);
    app.StepFrames(1);
    const Text* title = app.Find<Text>(std::string(Popup) + "Welcome/Title");
    ASSERT_NE(title, nullptr);
    // One frame is a thirtieth of the fade, so the title has barely begun to show.
    EXPECT_LT(title->Alpha(), 0.2f);
    EXPECT_NEAR(popup->Transform()->LocalScale().x, PopupFitter::ScaleOf(popup->Transform()), 1e-3f)
        << "the popup itself shows at once, at its fitted size";
    app.StepFrames(15);
    // After 16 of 30 frames the fade is about halfway. The wide band from 0.3 to 0.7 leaves room
    // for the shape of the easing.
    EXPECT_GT(title->Alpha(), 0.3f);
    EXPECT_LT(title->Alpha(), 0.7f);
    app.StepFrames(FadeFrames - 15);
    EXPECT_FLOAT_EQ(title->Alpha(), 1.0f);
    // Without the answer the next tap would show the spinner instead of starting the fade that is
    // examined here.
    ASSERT_TRUE(Settle([] { return GDPRWelcome::CachedAnswer().has_value(); }));

    Tap("Welcome/Buttons/Primary");
    app.StepFrames(10);
    // Mid-fade: the old page is going, a blocker takes the taps.
    EXPECT_TRUE(Shows("Welcome"));
    EXPECT_NE(popup->GetNode()->GetComponentInChildren<Blocker>(), nullptr);
    // Aimed at the button of the page that is fading out. It is still active, so the helper lets
    // the tap through and only the blocker can stop it.
    Tap("Welcome/Buttons/Primary");
    app.StepFrames(2 * FadeFrames);
    EXPECT_TRUE(Shows("Personalize"));
    // The blocker has to go with the fade, or the new page could not be tapped.
    EXPECT_EQ(popup->GetNode()->GetComponentInChildren<Blocker>(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"gdprshown", "gdprpersonalizeopen"})) << "the tap mid-fade was blocked";
}

TEST_F(GDPRPopupTest, NeitherTheBackKeyNorATapBesideThePanelClosesIt) {
    Answer("{\"is_request_in_eea_or_unknown\":false}");
    // Set up in this test alone, since the others do not use the back key. The reset at the end
    // keeps it from reaching them.
    BackManager::Init();
    Task<> closed = Open();
    // Press and release fall in different frames, so the key is seen held for one frame, as a real
    // one would be.
    touches.KeyDown(SDLK_ESCAPE);
    app.StepFrames(1);
    touches.KeyUp(SDLK_ESCAPE);
    app.StepFrames(30);
    // Five pixels from the screen's corner, well away from the panel.
    touches.Tap({5.0f, 5.0f});
    app.StepFrames(30);
    EXPECT_FALSE(closed.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), popup);
    BackManager::Reset();
}

TEST_F(GDPRPopupTest, TheTextsFollowALanguageChangeInPlace) {
    Answer("{\"is_request_in_eea_or_unknown\":false}");
    static_cast<void>(Open());
    // Both pointers are kept across the language change, so the checks below also show that the
    // texts are changed in place and the page is not built anew.
    const Text* content = app.Find<Text>(std::string(Popup) + "Welcome/Message");
    const Text* accept = app.Find<Text>(std::string(Popup) + "Welcome/Buttons/Primary/Label");
    ASSERT_NE(content, nullptr);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(content->GetText(), Texts::GDRP_Welcome_Content());
    // The text itself carries its links as tags; what is displayed must have none left.
    EXPECT_EQ(content->DisplayedText().find('<'), std::string::npos);
    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(content->GetText(), Texts::Get("GDRP_Welcome_Content", SystemLanguage::German));
    EXPECT_EQ(accept->GetText(), Texts::Get("Button_Accept", SystemLanguage::German));
}

TEST(GDPRWelcomeTest, TheRegionAnswerIsReadAsItIsWritten) {
    struct Case {
        const char* body;
        bool applies;
    };
    // Only a bare false after the exact key lifts the rules, with spaces or line breaks allowed in
    // between. A false in quotes, a cut-off answer, a shorter key, an empty body or an error page
    // all leave them in force.
    for (const Case& c : {Case{"{\"is_request_in_eea_or_unknown\":false}", false},
                          Case{"{\"is_request_in_eea_or_unknown\":   \n false, \"x\": 1}", false},
                          Case{"{\"is_request_in_eea_or_unknown\":true}", true},
                          Case{"{\"is_request_in_eea_or_unknown\":", true},
                          Case{"{\"is_request_in_eea_or_unknown\": \"false\"}", true},
                          Case{"{\"is_request_in_eea\":false}", true},
                          Case{"", true},
                          Case{"<html>Not found</html>", true}}) {
        EXPECT_EQ(GDPRWelcome::IsApplicableAnswer(c.body), c.applies) << c.body;
    }
    // The name has 28 characters, and the quotes around it make 30. Matching them too keeps a
    // longer or shorter key from being taken for this one.
    EXPECT_EQ(GDPRWelcome::RegionKey.size(), 30u);
}

}  // namespace
}  // namespace orvia
