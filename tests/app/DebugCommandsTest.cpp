/*
 * Runs the debug commands as typed console lines and checks what they do to the language, the
 * advertisement switch, the scene and the running application. Commands, console, advertisement
 * and language are static state shared by the tests, so the fixture registers the commands before
 * each test and puts the state back afterwards. A command that cannot do its job says so in the
 * log, which the fixture captures.
 */
#include "app/DebugCommands.h"

#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/Keys.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "localization/UITextLocalizer.h"

#include "ads/Advertisement.h"
#include "engine/core/SceneManager.h"
#include "platform/DebugConsole.h"
#include "support/FakeAdsSdk.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

// The application and the log capture are members, so they exist before the constructor body
// registers the commands and go away only after the destructor body has reset the static state.
class DebugCommandsTest : public ::testing::Test {
protected:
    DebugCommandsTest() {
        UIManager::ResetState();
        DebugCommands::Register();
    }

    ~DebugCommandsTest() override {
        DebugCommands::Reset();
        DebugConsole::Reset();
        // The tests flip this switch and install a fake ad network; left in place, both would
        // carry over into the next test.
        Advertisement::SetEnabled(true);
        Advertisement::SetSdk(nullptr);
        Localization::Texts::SetLanguage(SystemLanguage::English);
        UIManager::ResetState();
    }

    test::TestApplication app;
    LogCapture log;
};

TEST_F(DebugCommandsTest, HelpListsTheCommandsWithTheirDescriptions) {
    const std::string help = DebugConsole::Execute("help").Message;
    for (const char* line : {"Restart - Restart the application", "ShowAd - Show AD info",
                             "TestNotification - Fire test notification", "OnOffAd - Turns off or on ad",
                             "Language <string> - Switch the language"}) {
        // Each line is searched for on its own, so the order of the listing does not matter.
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    DebugCommands::Unregister();
    EXPECT_EQ(DebugConsole::Commands().Find(DebugCommands::Restart), nullptr);
    EXPECT_TRUE(DebugConsole::Commands().Commands().empty());
}

TEST_F(DebugCommandsTest, LanguageSwitchesTheTextsInPlace) {
    Text* label = app.SceneRoot()->CreateChild("Label")->AddComponent<Text>();
    // The label is bound to a key and not given a fixed text, so a language switch has to reach a
    // label that already exists.
    Localization::UITextLocalizer::Bind(label, Localization::Keys::Button_Ok);
    EXPECT_TRUE(DebugConsole::Execute("Language German").HasRun());
    EXPECT_EQ(Localization::Texts::Language(), SystemLanguage::German);
    EXPECT_EQ(label->GetText(), Localization::Texts::Get("Button_Ok", SystemLanguage::German));
    // Not a language, or one the table has no column for: nothing changes.
    DebugConsole::Execute("Language Klingon");
    DebugConsole::Execute("Language Japanese");
    EXPECT_EQ(Localization::Texts::Language(), SystemLanguage::German);
    DebugConsole::Execute("Language English");
    // After two names that changed nothing, a valid one must still work and reach the same label.
    EXPECT_EQ(label->GetText(), Localization::Texts::Get("Button_Ok", SystemLanguage::English));
}

TEST_F(DebugCommandsTest, OnOffAdFlipsTheAdvertisementSwitch) {
    ASSERT_TRUE(Advertisement::IsEnabled());
    EXPECT_TRUE(DebugConsole::Execute("OnOffAd").HasRun());
    EXPECT_FALSE(Advertisement::IsEnabled());
    // Lower case on purpose: the command is listed as OnOffAd, and its name must match regardless
    // of case. The two runs take the switch from on to off and back to on.
    DebugConsole::Execute("onoffad");
    EXPECT_TRUE(Advertisement::IsEnabled());
}

TEST_F(DebugCommandsTest, ShowAdOpensTheMediationDebuggerWhenTheAdNetworkGaveOne) {
    // No ad network is set yet, so the log message is the only result to look for.
    DebugConsole::Execute("ShowAd");
    EXPECT_TRUE(log.Contains("[Debug commands] No ad network is running: there is no mediation debugger to show"));

    auto sdk = std::make_shared<test::FakeAdsSdk>();
    Advertisement::SetSdk(sdk);
    DebugConsole::Execute("ShowAd");
    // Exactly one call is expected: the first ShowAd ran before the fake was set and must not
    // reach it later.
    EXPECT_EQ(sdk->Calls(), std::vector<std::string>{"ShowMediationDebugger"});
}

TEST_F(DebugCommandsTest, TestNotificationSchedulesItAndThenQuits) {
    int scheduled = 0;
    // The callback runs inside the command, so finding the application still running here proves
    // the order. The counter is already 1 when Execute returns, before a frame has passed.
    DebugCommands::SetTestNotification([this, &scheduled] {
        EXPECT_TRUE(app.App().IsRunning()) << "scheduled before the application quits";
        ++scheduled;
    });
    DebugConsole::Execute("TestNotification");
    EXPECT_EQ(scheduled, 1);
    // The quit is given one frame to take effect before the state is read.
    app.StepFrames(1);
    EXPECT_FALSE(app.App().IsRunning());
}

TEST_F(DebugCommandsTest, TestNotificationWithoutNotificationsStillQuits) {
    DebugConsole::Execute("TestNotification");
    EXPECT_TRUE(log.Contains("[Debug commands] Local notifications are not set up: no test notification scheduled"));
    app.StepFrames(1);
    EXPECT_FALSE(app.App().IsRunning());
}

TEST_F(DebugCommandsTest, RestartOpensTheLoadingSceneAgain) {
    SceneManager::Register("Main", [](Node& root) { root.CreateChild("MainScreen"); });
    // The scene is registered under the name the command itself uses, so the restart finds it; the
    // check for "Loading" below then pins that name.
    SceneManager::Register(DebugCommands::LoadingScene, [](Node& root) { root.CreateChild("LoadingScreen"); });
    SceneManager::LoadScene("Main");
    app.StepFrames(1);

    EXPECT_TRUE(DebugConsole::Execute("Restart").HasRun());
    EXPECT_TRUE(UIManager::IsTransition());
    // The switch takes several frames, so the test steps until the transition is over instead of
    // relying on a fixed number.
    ASSERT_TRUE(app.RunUntil([] { return !UIManager::IsTransition(); }));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
    EXPECT_NE(app.Find("LoadingScreen"), nullptr);
}

TEST_F(DebugCommandsTest, RestartWithoutALoadingSceneSaysSoAndStays) {
    SceneManager::Register("Main", [](Node& root) { root.CreateChild("MainScreen"); });
    SceneManager::LoadScene("Main");
    DebugConsole::Execute("Restart");
    EXPECT_FALSE(UIManager::IsTransition());
    EXPECT_TRUE(log.Contains("[Debug commands] There is no scene \"Loading\" to restart with"));
    // A switch that started late would show within these frames; Main must still be the active
    // scene.
    app.StepFrames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
}

}  // namespace
}  // namespace orvia
