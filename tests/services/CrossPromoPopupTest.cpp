/*
 * Drives the popup that advertises other games through real frames and simulated mouse taps: its
 * slide in and out, the rows it builds from CrossPromoSettings, the store page behind a row, and
 * its texts in another language. The fixture prepares the pool, a camera and the popup manager;
 * each test then opens the popup and steps frames until the slide is over before it taps. The last
 * test needs no popup and checks only how the settings behave when their asset is missing.
 */
#include "services/CrossPromoPopup.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "engine/io/Paths.h"
#include "engine/layout/LayoutRebuilder.h"
#include "services/CrossPromoSettings.h"
#include "support/FakeUrlOpener.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Localization::Texts;

// The 0.5 s slide at 60 frames per second, and a frame to spare.
constexpr int SlideFrames = 31;

// The right edge of a node on screen, in pixels.
float ScreenRight(const Node& node) {
    // Taking the larger x of two opposite corners gives the right edge even if the way to the
    // screen mirrors the node.
    return std::max(Canvas::LocalToScreen(node, node.LocalRect().Min()).x,
                    Canvas::LocalToScreen(node, node.LocalRect().Max()).x);
}

// Language, settings, pool and UI state are shared by the whole process, so they are put back to a
// known state both before and after each test.
class CrossPromoPopupTest : public ::testing::Test {
protected:
    // The touch simulator moves time on by calling back into the application, which is why app is
    // declared before touches and destroyed after it.
    CrossPromoPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        CrossPromoSettings::Unload();
        UIManager::ResetState();
        Pool::Reset();
        // The templates are registered between the pool's Reset and its Init, so that they are in
        // place when Init runs.
        CrossPromoPopup::RegisterPoolTemplates();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({CrossPromoPopup::Template()});
        app.StepFrames(1);
        popup = manager->GetView<CrossPromoPopup>();
    }

    ~CrossPromoPopupTest() override {
        CrossPromoSettings::Unload();
        Pool::Reset();
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // test's later checks still run.
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    CrossPromoPopup* popup = nullptr;
};

TEST_F(CrossPromoPopupTest, ItSlidesInFromTheLeftListingTheGamesInOrderAndEmptiesOnClose) {
    IViewFlow* flow = PopupManager::Open<CrossPromoPopup>(false);
    Node* panel = popup->Container();
    ASSERT_NE(panel, nullptr);
    // No frame has run since the popup opened, so the layout is forced here; the edge measured
    // next needs the panel's final size.
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    EXPECT_LT(ScreenRight(*panel), 1.0f) << "it starts wholly off the left edge";
    app.StepFrames(16);
    const float halfWay = panel->AnchoredPosition().x;
    EXPECT_LT(halfWay, 0.0f);
    // Both numbers are negative. If the hidden position were -400, the panel would have to be to
    // the right of -200 after 16 of the 30 frames, which a linear slide would only just manage.
    EXPECT_GT(halfWay, popup->HiddenPosition().x * 0.5f) << "easing out: more than half the way after half the time";
    app.StepFrames(SlideFrames - 16);
    EXPECT_NEAR(panel->AnchoredPosition().x, 0.0f, 0.01f);

    const auto& items = popup->Bar()->Items();
    ASSERT_EQ(items.size(), 3u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->Header()->GetText(), Texts::Get(CrossPromoSettings::Items()[i].NameKey)) << i;
        EXPECT_FALSE(items[i]->Description()->GetText().empty());
        if (i > 0) {
            // World y grows upwards, so an earlier row has the larger y.
            EXPECT_GT(items[i - 1]->GetNode()->WorldRect().y, items[i]->GetNode()->WorldRect().y)
                << "in list order, top to bottom";
        }
    }
    EXPECT_EQ(items[0]->Header()->GetText(), "Orvia Spot the Difference");
    EXPECT_TRUE(app.CaptureFrame(test::TestApplication::OutputPath("popups/CrossPromoPopup-games.png")));

    // The task is taken before the tap so that the test can see it still pending halfway through
    // the slide and completed only once the panel is out.
    const Task<> closed = flow->WaitForClose();
    Tap("PopupManager/CrossPromoPopup/Frame/Close");
    app.StepFrames(15);
    EXPECT_LT(panel->AnchoredPosition().x, 0.0f);
    EXPECT_FALSE(closed.IsCompleted());
    app.StepFrames(SlideFrames);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_TRUE(popup->Bar()->Items().empty());
    EXPECT_EQ(popup->List()->ChildCount(), 0u) << "the rows went back to the pool";
}

TEST_F(CrossPromoPopupTest, ATapOnAGameOpensItsStorePage) {
    test::FakeUrlOpener::Scope store;
    PopupManager::Open<CrossPromoPopup>(false);
    app.StepFrames(SlideFrames);
    const auto& items = popup->Bar()->Items();
    ASSERT_EQ(items.size(), 3u);
    const Node* second = items[1]->GetNode();
    touches.Tap(Canvas::LocalToScreen(*second, second->LocalRect().Center()));
    // Comparing the whole list also proves that the tap opened one page and no more.
    EXPECT_EQ(*store.opened, std::vector<std::string>{CrossPromoSettings::Items()[1].LinkAndroid});
}

TEST_F(CrossPromoPopupTest, AGameWithoutTextsShowsItsKeysAndTheNamesFollowTheLanguage) {
    // The first entry has one key without a text and one with, which shows both outcomes in a
    // single row. The second entry's colour is a word instead of a hex number.
    CrossPromoSettings::Load(nlohmann::json::parse(R"({"items": [
        {"IconGlyph": "x", "IconColor": "#102030", "NameKey": "CrossPromo_Unknown_Name",
         "DescriptionKey": "CrossPromo_Jigsaw_Description", "LinkAndroid": "https://orvia.example/a"},
        {"IconColor": "red", "NameKey": "CrossPromo_Jigsaw_Name"}]})"));
    ASSERT_EQ(CrossPromoSettings::Items().size(), 1u) << "the entry with a bad colour is left out";
    PopupManager::Open<CrossPromoPopup>(false);
    app.StepFrames(SlideFrames);
    CrossPromoButton* button = popup->Bar()->Items().at(0).Get();
    EXPECT_EQ(button->Header()->GetText(), "CrossPromo_Unknown_Name");
    // In #102030 the red part is hex 10, which is 16.
    EXPECT_EQ(button->Icon()->GetColor().r, Color::Rgb(16, 32, 48).r);
    // The popup is open at this point, so the existing row has to pick up the new language without
    // being rebuilt by a new opening.
    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(button->Description()->GetText(), Texts::Get("CrossPromo_Jigsaw_Description", SystemLanguage::German));
}

TEST(CrossPromoSettingsTest, AMissingAssetGivesAnEmptyListAndAnError) {
    testing::TempFolder folder;
    Paths::SetResourcesDir(folder.Path());
    // Without this, a list loaded by an earlier test could be returned and the empty folder would
    // not be looked at.
    CrossPromoSettings::Unload();
    LogCapture log;
    EXPECT_TRUE(CrossPromoSettings::Items().empty());
    EXPECT_TRUE(log.Contains("CrossPromo settings no't found (SingletonSettingsAsset)"));
    Paths::SetResourcesDir({});
    // Forgets the empty list too, so that the next user loads the real asset from the restored
    // folder.
    CrossPromoSettings::Unload();
}

}  // namespace
}  // namespace orvia
