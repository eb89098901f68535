// The real game binary, headless, with the demo's house ads: a player with no hints left taps the
// lamp and closes the video early (after the question), which gives nothing; then taps again,
// watches the video to its end, closes it and gets the hint.

#include "e2e/ScriptedGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvia::test {
namespace {

constexpr const char* HintButton = "Canvas/LevelScreen/BottomBar/HintButton";

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(RewardedHintEndToEndTest, AVideoClosedEarlyPaysNothingAndOneWatchedToItsEndPaysTheHint) {
    // The demo content, with no free hints to start with.
    testing::TempFolder content;
    std::filesystem::copy(testing::DemoContent::Get().Server(), content / "server", std::filesystem::copy_options::recursive);
    const auto settingsFile = content / "server" / "remote_config.json";
    nlohmann::json settings = nlohmann::json::parse(testing::ReadText(settingsFile));
    settings["start_hints"] = 0;
    settings["is_promo_hint_enabled"] = false;
    testing::WriteText(settingsFile, settings.dump());

    std::string levelName;
    for (const auto& info : testing::DemoContent::Get().Summary().Levels) {
        if (info.Kind == BundleLevelKind::Plain && info.IsReleased) {
            levelName = info.Name;
            break;
        }
    }
    ASSERT_FALSE(levelName.empty());

    ScriptedGame game;
    game.SetContent(content / "server");
    game.SetHouseAds(true);
    const std::filesystem::path watched = game.File("watched.txt");
    const std::filesystem::path closed = game.File("closed.txt");
    const std::string script = std::string(ScriptedGame::AcceptConsent) + "wait-until " + ScriptedGame::ItemsPath +
                               " 60\nwait 3\n"
                               // Closed early, once it plays: the question, then leave. The
                               // first video loads the video libraries before it plays, which a
                               // busy machine takes its time over; closed while it still loads,
                               // a video goes without asking.
                               "tap-node " + HintButton + "\nwait-until HouseAd/SafeArea/Countdown 20\nwait 0.3\n"
                               "tap-node HouseAd/SafeArea/Close\nwait 0.3\n"
                               "dump-tree " + closed.string() + "\n"
                               "tap-node HouseAd/Confirm/Panel/Buttons/Leave\nwait 2\n"
                               // Watched to the end (the small demo's videos last 2 s).
                               "tap-node " + HintButton + "\nwait-until HouseAd/SafeArea/Countdown 20\nwait 3\n"
                               "dump-tree " + watched.string() + "\n"
                               "tap-node HouseAd/SafeArea/Close\nwait 2\nquit\n";
    ASSERT_EQ(game.Play("hint", script, levelName), 0) << game.Log();

    const auto atEnd = ScriptedGame::ReadDump(watched);
    const auto countdown = ScriptedGame::Find(atEnd, "HouseAd/SafeArea/Countdown/Seconds");
    ASSERT_TRUE(countdown && countdown->text) << "no countdown on the video";
    EXPECT_EQ(*countdown->text, "Reward earned");
    const auto question = ScriptedGame::Find(ScriptedGame::ReadDump(closed), "HouseAd/Confirm/Panel/QuestionArea/Question");
    ASSERT_TRUE(question && question->text);
    EXPECT_EQ(*question->text, "Close the video? You will not get the hint.");

    // The game's own record: two videos shown, one hint paid for.
    const std::string journal = testing::ReadText(game.Data() / "analytics.jsonl");
    EXPECT_EQ(CountOf(journal, "\"ads_rewarded_showed\""), 2u) << journal;
    EXPECT_EQ(CountOf(journal, "\"rewarded_hint_shown\""), 1u) << journal;
    EXPECT_NE(game.Log().find("[house-rewarded] video watched to the end"), std::string::npos);
    // Loading the video at the start left the video libraries alone; playing it loaded them.
    const std::size_t videoLoaded = game.Log().find("[House ads] [house-rewarded] loaded");
    const std::size_t librariesLoaded = game.Log().find("[Video] FFmpeg libraries loaded");
    ASSERT_NE(videoLoaded, std::string::npos) << game.Log();
    ASSERT_NE(librariesLoaded, std::string::npos) << game.Log();
    EXPECT_GT(librariesLoaded, game.Log().find("[Startup] Main drawn")) << game.Log();
    EXPECT_GT(librariesLoaded, videoLoaded);
}

}  // namespace
}  // namespace orvia::test
