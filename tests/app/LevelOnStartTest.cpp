/*
 * Runs the whole game with a level name requested before the start and checks where it comes to
 * rest. A name taken from the demo catalogue must lead on to the level screen, while an unknown
 * one must leave the game on "Main" with a log line. The request is static state, so it is made
 * before Start and cleared after each test.
 */
#include "app/LevelOnStart.h"

#include "content/Level.h"
#include "level/LevelScreenView.h"

#include "app/GameFlowSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace orvia::test {
namespace {

class LevelOnStartTest : public ::testing::Test {
protected:
    ~LevelOnStartTest() override { LevelOnStart::Reset(); }

    LogCapture log;
    GameFlow flow;
};

TEST_F(LevelOnStartTest, TheRequestedLevelOpensOnceTheMainScreenIsUp) {
    const std::string name = testing::DemoContent::Get().Summary().Levels.front().Name;
    LevelOnStart::Request(name);
    flow.AcceptConsentBeforeStart();
    flow.Start();
    // The level screen is read right after this wait, so the transition has to be over as well.
    ASSERT_TRUE(flow.Pump([] { return SceneManager::ActiveSceneName() == LevelScreenView::SceneName && !UIManager::IsTransition(); },
                          std::chrono::seconds(40)));
    auto* screen = dynamic_cast<LevelScreenView*>(UIManager::OpenedScene());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->Data(), nullptr);
    EXPECT_EQ(screen->Data()->Name(), name);
    EXPECT_TRUE(LevelOnStart::RequestedName().empty()) << "a request is carried out once";
}

TEST_F(LevelOnStartTest, AnUnknownNameIsLoggedAndTheGameStaysOnTheMainScreen) {
    LevelOnStart::Request("no-such-level");
    flow.AcceptConsentBeforeStart();
    flow.Start();
    ASSERT_TRUE(flow.PumpUntilScene("Main"));
    // The extra frames give a wrongly started level transition time to show itself.
    flow.App().StepFrames(5);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
    EXPECT_FALSE(UIManager::IsTransition());
    EXPECT_TRUE(log.Contains("The catalogue has no level named \"no-such-level\""));
}

}  // namespace
}  // namespace orvia::test
