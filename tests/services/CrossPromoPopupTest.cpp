#include "services/CrossPromoPopup.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int AnimationFrames = 19;

class CrossPromoPopupTest : public ::testing::Test {
protected:
    CrossPromoPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({CrossPromoPopup::Template()});
        app.StepFrames(1);
        popup = manager->GetView<CrossPromoPopup>();
    }

    ~CrossPromoPopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    CrossPromoPopup* popup = nullptr;
};

TEST_F(CrossPromoPopupTest, ItsCloseButtonClosesIt) {
    IViewFlow* flow = PopupManager::Open<CrossPromoPopup>(false);
    app.StepFrames(AnimationFrames);
    ASSERT_EQ(PopupManager::TopPopup(), popup);
    const Text* title = app.Find<Text>("PopupManager/CrossPromoPopup/Frame/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "More games");

    const Task<> closed = flow->WaitForClose();
    Tap("PopupManager/CrossPromoPopup/Frame/Close");
    app.StepFrames(AnimationFrames + 1);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(CrossPromoPopupTest, ThePanelGrowsWithTheRowsOfItsList) {
    PopupManager::Open<CrossPromoPopup>(false);
    app.StepFrames(AnimationFrames);
    Node* panel = popup->Container();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(popup->List(), nullptr);
    const float emptyHeight = panel->Size().y;

    Node* first = CrossPromoPopup::AddRow(*popup->List(), Texts::Get("CrossPromo_Jigsaw_Name"),
                                          Texts::Get("CrossPromo_Jigsaw_Description"));
    Node* second = CrossPromoPopup::AddRow(*popup->List(), Texts::Get("CrossPromo_Mahjong_Name"),
                                           Texts::Get("CrossPromo_Mahjong_Description"));
    app.StepFrames(1);
    const float rowHeight = first->Size().y;
    EXPECT_GT(rowHeight, 100.0f);
    EXPECT_GT(panel->Size().y, emptyHeight + 2.0f * rowHeight);
    EXPECT_GT(first->WorldRect().y, second->WorldRect().y) << "in list order, top to bottom";

    ASSERT_NE(first->Find("Icon"), nullptr);
    const Text* name = first->Find("Name") ? first->Find("Name")->GetComponent<Text>() : nullptr;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), "Orvia Jigsaw");
    EXPECT_NE(first->Find("Description"), nullptr);
    EXPECT_TRUE(app.CaptureFrame(test::TestApplication::OutputPath("popups/CrossPromoPopup-rows.png")));
}

}  // namespace
}  // namespace orvia
