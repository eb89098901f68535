/*
 * Drives a pooled level button through binding, preview loading, progress badge, taps and
 * destruction, against a content server run by the test. A level bound with SetData starts a
 * preview download that holds one use of the picture; Reset, a rebind or the end of the node must
 * give that use back, which the tests follow through the holder count. Faults on the server delay
 * or refuse a picture, and a server clock that the test moves ends the delays. Taps go in as
 * touches, and the openers installed by the fixture write what they were asked to open into one
 * event list, so order can be checked as well as content.
 */
#include "mainscreen/LevelButton.h"

#include "ads/Advertisement.h"
#include "content/Level.h"
#include "engine/layout/AspectRatioFitter.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Text.h"
#include "level/ProgressIndicator.h"
#include "mainscreen/LevelListTestSupport.h"
#include "mainscreen/LoadingLevelPreview.h"
#include "serve/ContentServer.h"
#include "support/LogCapture.h"
#include "ui/Pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::LevelScene;

// An interstitial that is always ready and counts its showings.
class ReadyInterstitial final : public IVideoDispatcher {
public:
    // Stays at zero through the tap test although the ad is always ready, which shows that the
    // button did not ask for it.
    int shows = 0;
    bool IsReady() const override { return true; }
    Task<bool> LoadAsync() override { co_return true; }
    Task<AdDisplayResult> ShowAsync() override {
        ++shows;
        co_return AdDisplayResult::Success;
    }
};

// Holds one button from the pool for each test. A test that releases or destroys it must put
// another into the field before it ends, because TearDown releases whatever is there.
class LevelButtonTest : public ::testing::Test {
protected:
    // The openers are static, so they are replaced for all buttons. Recording the names instead of
    // opening anything keeps the tests on this one screen.
    void SetUp() override {
        LevelButton::SetLevelOpener([this](const std::shared_ptr<Level>& level) {
            events.push_back("open " + level->Name());
        });
        LevelButton::SetLevelInfoOpener([this](const std::shared_ptr<Level>& level) {
            events.push_back("info " + level->Name());
        });
        parent = scene.AddNode("Row", {1000.0f, 600.0f});
        button = Pool::Get<LevelButton>(parent);
        ASSERT_NE(button, nullptr);
        // Anchors and pivot in the middle with a fixed size put the button at the centre of its
        // row, whatever the row's own size, so a tap on its centre lands on it.
        button->GetNode()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        button->GetNode()->SetPivot({0.5f, 0.5f});
        button->GetNode()->SetAnchoredPosition({0.0f, 0.0f});
        button->GetNode()->SetSizeDelta(LevelButton::DefaultSize);
        scene.App().StepFrames(1);
    }

    // The opener lambdas capture this fixture, so they must be taken out before it is destroyed;
    // the static slots would otherwise keep a dangling pointer into the next test.
    void TearDown() override {
        Pool::Release(button);
        LevelButton::SetLevelOpener(nullptr);
        LevelButton::SetLevelInfoOpener(nullptr);
        Advertisement::SetInterstitial(nullptr);
    }

    // Makes a level and puts a picture of the given pixel size on the server for it. Different
    // sizes let a test tell by ShownSize whose picture is on the button.
    std::shared_ptr<Level> Served(const std::string& name, int width, int height) {
        std::shared_ptr<Level> level = LevelScene::MakeLevel(name);
        scene.ServePreview(*level, width, height);
        return level;
    }

    // A level that was started, with `found` of three items found.
    static std::shared_ptr<Level> Started(const std::string& name, int found) {
        std::shared_ptr<Level> level = LevelScene::MakeLevel(name);
        level->ProgressState().Init({"a", "b", "c"}, 1);
        // Marks items from the front: with found at 2, 'a' + 0 and 'a' + 1 set "a" and "b" and
        // leave "c". The ids match the list given to Init, so found may be at most 3.
        for (int i = 0; i < found; ++i) {
            level->Progress().SetItem(std::string(1, static_cast<char>('a' + i)), true);
        }
        return level;
    }

    // Returns whether loading ended while pumping, so callers assert on it; going on without that
    // would check a button that still shows its spinner.
    bool Loaded() { return scene.Pump([this] { return !button->IsLoading(); }); }

    // The size of the picture shown, (0, 0) for none.
    Vec2 ShownSize() const {
        const Image* image = button->PreviewImage();
        // A disabled image counts as no picture even if it still has a sprite, since nothing of it
        // is visible.
        if (!image->Enabled() || !image->GetSprite()) {
            return Vec2(0.0f);
        }
        return image->GetSprite()->PixelSize();
    }

    void Tap() { scene.Touches().Tap(LevelScene::ScreenCenterOf(*button->GetNode())); }

    LevelScene scene;
    Node* parent = nullptr;
    LevelButton* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(LevelButtonTest, ShowsTheSpinnerUntilThePreviewComesAndLetsGoOfThePreviewWhenReset) {
    const auto level = Served("lake", 64, 32);
    button->SetData(level);
    EXPECT_TRUE(button->IsLoading());
    EXPECT_TRUE(button->LoadingPreview()->IsSpinning());
    EXPECT_TRUE(button->LoadingPreview()->ImageLoading()->Enabled());
    EXPECT_TRUE(button->LoadingPreview()->Background()->Enabled());
    EXPECT_EQ(ShownSize(), Vec2(0.0f));

    ASSERT_TRUE(Loaded());
    EXPECT_EQ(ShownSize(), Vec2(64.0f, 32.0f));
    EXPECT_FLOAT_EQ(button->Fitter()->AspectRatio(), 2.0f) << "the fitter takes the picture's shape";
    EXPECT_FALSE(button->LoadingPreview()->IsSpinning());
    EXPECT_FALSE(button->LoadingPreview()->ImageLoading()->Enabled());
    EXPECT_FALSE(button->LoadingPreview()->Background()->Enabled());
    // One use, held by the button itself; the picture stays in memory for as long as this is above
    // zero.
    EXPECT_EQ(level->Preview().Holders(), 1);
    EXPECT_FALSE(button->Indicator()->Container()->ActiveSelf()) << "a new level has no badge";

    // Nothing else holds this level's preview, so the reset takes the count from 1 to 0 and the
    // sprite is freed at once.
    button->Reset();
    EXPECT_EQ(button->Data(), nullptr);
    EXPECT_EQ(level->Preview().Holders(), 0);
    EXPECT_FALSE(level->Preview().HasSprite()) << "the last holder freed the picture";
    EXPECT_EQ(ShownSize(), Vec2(0.0f));
    EXPECT_EQ(button->PreviewImage()->GetSprite(), nullptr);
}

TEST_F(LevelButtonTest, APictureThatArrivesAfterARebindNeverShows) {
    std::string error;
    // The old level's picture is held at the server until the test lets it go.
    scene.Server().AddFault(*ContentFaultRule::Parse("delay:5000@previews/old.jpg", error));
    const auto old = Served("old", 80, 20);
    const auto next = Served("next", 30, 60);
    // Another screen shows the old level too: the picture does come, for that screen.
    const Task<std::shared_ptr<Sprite>> other = old->Preview().GetSprite();
    button->SetData(old);
    // One use is the test's own request, the other the button's. Both must be there before the
    // rebind, or the count of 1 expected later would prove nothing.
    ASSERT_TRUE(scene.Pump([&] { return old->Preview().Holders() == 2; })) << "the button waits for the picture";
    // The request has to be stuck at the server first, so that the rebind really happens in the
    // middle of the download.
    ASSERT_TRUE(scene.Pump([&] { return scene.Server().StalledCount() == 1; }));

    button->Reset();
    button->SetData(next);
    EXPECT_EQ(old->Preview().Holders(), 1) << "the button let go of the old picture at once";

    // Six seconds on the server's clock pass the 5000 ms delay without the test waiting for them.
    scene.ServerClock().Advance(std::chrono::seconds(6));
    // Collects every size seen while pumping. Vec2 is a plain vector, so the set is given an order
    // of its own: by x, then by y.
    std::set<Vec2, bool (*)(const Vec2&, const Vec2&)> shown(
        [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Samples on each pass, not only at the end, so the old picture would be caught even if it
    // flashed up briefly before the new one replaced it.
    ASSERT_TRUE(scene.Pump([&] {
        shown.insert(ShownSize());
        return other.IsCompleted() && !button->IsLoading();
    }));
    ASSERT_NE(other.Result(), nullptr) << "the old picture came";
    EXPECT_EQ(shown.count(Vec2(80.0f, 20.0f)), 0u) << "and never showed on the rebound button";
    EXPECT_EQ(ShownSize(), Vec2(30.0f, 60.0f));
    EXPECT_NE(button->PreviewImage()->GetSprite(), other.Result());
    EXPECT_EQ(old->Preview().Holders(), 1);
    EXPECT_EQ(next->Preview().Holders(), 1);
    // Gives back the use that the test took for the other screen.
    old->Preview().Dispose();
}

TEST_F(LevelButtonTest, APreviewThatCannotBeHadIsAskedForAgainUntilItComes) {
    std::string error;
    scene.Server().AddFault(*ContentFaultRule::Parse("404@previews/far.jpg", error));
    const auto level = Served("far", 40, 40);
    button->SetData(level);
    const auto requests = [&] { return scene.Server().RequestCount("previews/far.jpg"); };
    // A request alone would only show that the try began. The holder count back at 0 shows that it
    // also ended, and that a failed try does not keep its use.
    ASSERT_TRUE(scene.Pump([&] { return requests() > 0 && level->Preview().Holders() == 0; }))
        << "the first try gave nothing and gave its use back";
    const std::size_t firstTry = requests();
    // Two seconds of frames: the button tries again after each pause.
    for (int frame = 0; frame < 120; ++frame) {
        scene.App().StepFrames(1);
        // A retry that started before the last one gave back its use would show up here as 2.
        EXPECT_LE(level->Preview().Holders(), 1) << "one try at a time";
    }
    ASSERT_TRUE(scene.Pump([&] { return requests() > firstTry; })) << "and it asks again";
    EXPECT_TRUE(button->IsLoading());
    EXPECT_TRUE(button->LoadingPreview()->IsSpinning());
    EXPECT_EQ(ShownSize(), Vec2(0.0f));

    // The picture itself was on the server from the start, so without the fault the next try
    // succeeds and the button needs no new SetData.
    scene.Server().ClearFaults();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(ShownSize(), Vec2(40.0f, 40.0f));
    EXPECT_EQ(level->Preview().Holders(), 1);

    // A reset during a pause stops the tries.
    scene.Server().AddFault(*ContentFaultRule::Parse("404@previews/lost.jpg", error));
    const auto lost = Served("lost", 40, 40);
    button->Reset();
    button->SetData(lost);
    // Waits for the same state as above, a failed try that has given back its use, so the reset
    // falls between two tries.
    ASSERT_TRUE(scene.Pump([&] { return scene.Server().RequestCount("previews/lost.jpg") > 0 && lost->Preview().Holders() == 0; }));
    button->Reset();
    const std::size_t asked = scene.Server().RequestCount("previews/lost.jpg");
    // Longer than the 120 frames stepped above, so a retry still pending would have had time to
    // send its request.
    scene.App().StepFrames(180);
    EXPECT_EQ(scene.Server().RequestCount("previews/lost.jpg"), asked);
    EXPECT_EQ(lost->Preview().Holders(), 0);
}

TEST_F(LevelButtonTest, TheBadgeShowsTheProgressOfTheBoundLevelOnly) {
    struct Case {
        const char* name;
        int found;  // of three; -1 for a level never started
        bool badge;
        float fill;
        bool done;
        const char* count;
    };
    const Case cases[] = {
        {"never started", -1, false, 0.0f, false, ""},
        {"started", 1, true, 1.0f / 3.0f, false, "1/3"},
        {"complete", 3, true, 1.0f, true, "3/3"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own name, and with it its own preview on the server, so no row can be
        // served by an earlier one's picture.
        const std::string name = "badge" + std::to_string(index++);
        const auto level = c.found < 0 ? LevelScene::MakeLevel(name) : Started(name, c.found);
        scene.ServePreview(*level, 16, 16);
        button->Reset();
        button->SetData(level);
        ASSERT_TRUE(Loaded());
        EXPECT_EQ(button->Indicator()->Container()->ActiveSelf(), c.badge);
        if (c.badge) {
            // The fill is found over total: 1 of 3 gives 0.333, 3 of 3 gives 1.
            EXPECT_NEAR(button->Indicator()->Progress()->FillAmount(), c.fill, 1e-5f);
            EXPECT_EQ(button->Indicator()->Icon()->Enabled(), c.done);
            EXPECT_EQ(button->Indicator()->CountText()->Enabled(), !c.done) << "the count or the mark, not both";
            if (!c.done) {
                EXPECT_EQ(button->Indicator()->CountText()->GetText(), c.count);
            }
        }
    }

    // The badge follows the level while it is bound...
    const auto playing = Started("playing", 1);
    scene.ServePreview(*playing, 16, 16);
    button->Reset();
    button->SetData(playing);
    ASSERT_TRUE(Loaded());
    // The second item of three is found while the level is bound. Neither SetData nor a frame
    // follows, so the badge must react to the change event itself.
    playing->Progress().SetItem("b", true);
    EXPECT_EQ(button->Indicator()->CountText()->GetText(), "2/3");
    EXPECT_NEAR(button->Indicator()->Progress()->FillAmount(), 2.0f / 3.0f, 1e-5f);

    // ...and not after: a change to the old level does not reach the rebound button.
    const auto fresh = LevelScene::MakeLevel("fresh");
    scene.ServePreview(*fresh, 16, 16);
    button->Reset();
    button->SetData(fresh);
    // Checked before the new preview has loaded: the badge must not wait for the picture.
    EXPECT_FALSE(button->Indicator()->Container()->ActiveSelf()) << "the old badge goes with the rebind";
    ASSERT_TRUE(Loaded());
    playing->Progress().SetItem("c", true);
    EXPECT_FALSE(button->Indicator()->Container()->ActiveSelf());
    // The badge alone could stay hidden for other reasons; no subscribers left on the old level
    // proves that the button has unsubscribed.
    EXPECT_EQ(playing->Progress().Changed().SubscriberCount(), 0u);
}

TEST_F(LevelButtonTest, ATapRaisesClickThenOpensTheInformationOfAStartedLevelOrTheLevelItself) {
    auto interstitial = std::make_shared<ReadyInterstitial>();
    Advertisement::SetInterstitial(interstitial);
    // Goes into the same list as the openers, so the comparisons below also fix that Click is
    // raised before anything opens.
    button->Click.Subscribe([this](const std::shared_ptr<Level>& level) { events.push_back("click " + level->Name()); });

    const auto fresh = Served("fresh", 16, 16);
    button->SetData(fresh);
    ASSERT_TRUE(Loaded());
    Tap();
    EXPECT_EQ(events, (std::vector<std::string>{"click fresh", "open fresh"}));
    // The strategy of this build allows no interstitial, so a ready one is not shown either.
    EXPECT_EQ(interstitial->shows, 0);

    events.clear();
    const auto started = Started("started", 1);
    scene.ServePreview(*started, 16, 16);
    button->Reset();
    button->SetData(started);
    ASSERT_TRUE(Loaded());
    Tap();
    EXPECT_EQ(events, (std::vector<std::string>{"click started", "info started"}))
        << "a started level shows its information and never an interstitial";
    EXPECT_EQ(interstitial->shows, 0);

    events.clear();
    // Reset takes the level away but leaves the button on screen, so the tap still reaches it and
    // must find nothing to open.
    button->Reset();
    Tap();
    EXPECT_TRUE(events.empty()) << "a button without a level does nothing";

    // Going back to the pool drops the handlers.
    Pool::Release(button);
    EXPECT_EQ(button->Click.SubscriberCount(), 0u);
    // Puts a button back into the field for TearDown to release.
    button = Pool::Get<LevelButton>(parent);
}

TEST_F(LevelButtonTest, ByDefaultAStartedLevelAsksThePopupManagerForItsInformation) {
    // Taking the opener out brings back the default path, which goes to the popup manager.
    LevelButton::SetLevelInfoOpener(nullptr);
    LogCapture log;
    const auto started = Started("alone", 2);
    scene.ServePreview(*started, 16, 16);
    button->SetData(started);
    ASSERT_TRUE(Loaded());
    Tap();
    // This scene has no popup manager to ask.
    EXPECT_TRUE(log.Contains("[LevelButton] No popup shows the information of level alone"));
    // The level opener is still installed, so an empty list shows that the button did not fall
    // back to opening the level.
    EXPECT_TRUE(events.empty());
}

// Covers both states at the moment of destruction: one button already shows its picture, the other
// still waits for a download. Neither goes through Reset or the pool first, so the destruction
// itself has to give back the uses.
TEST_F(LevelButtonTest, AButtonThatDiesWithItsScreenGivesThePreviewBack) {
    std::string error;
    scene.Server().AddFault(*ContentFaultRule::Parse("delay:5000@previews/slow.jpg", error));
    const auto shown = Served("shown", 16, 16);
    const auto slow = Served("slow", 16, 16);
    button->SetData(shown);
    ASSERT_TRUE(Loaded());
    LevelButton* second = Pool::Get<LevelButton>(parent);
    second->SetData(slow);
    // The second button holds its use while the download is still under way, before any picture
    // has come.
    ASSERT_TRUE(scene.Pump([&] { return slow->Preview().Holders() == 1; }));

    Node::DestroyImmediate(button->GetNode());
    Node::DestroyImmediate(second->GetNode());
    // The pointer is dead from here on; a new button is fetched at the end so that TearDown has
    // one to release.
    button = nullptr;
    EXPECT_EQ(shown->Preview().Holders(), 0);
    EXPECT_EQ(slow->Preview().Holders(), 0);
    // The held download ends with nobody to show it.
    scene.ServerClock().Advance(std::chrono::seconds(6));
    ASSERT_TRUE(scene.Pump([&] { return !slow->Preview().IsLoading(); }));
    // The download finished with no holders left, so its picture must not be kept.
    EXPECT_FALSE(slow->Preview().HasSprite());
    button = Pool::Get<LevelButton>(parent);
}

}  // namespace
}  // namespace orvia
