#include "services/GDPRPopup.h"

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

class GDPRPopupTest : public ::testing::Test {
protected:
    GDPRPopupTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({GDPRPopup::Template()});
        app.StepFrames(1);
    }

    ~GDPRPopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
    }

    IViewFlow* Open() {
        IViewFlow* popup = PopupManager::Open<GDPRPopup>(true);
        app.StepFrames(AnimationFrames);
        return popup;
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    std::string Content() const {
        const Text* text = app.Find<Text>("PopupManager/GDPRPopup/Frame/Message");
        return text ? text->GetText() : std::string();
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
};

TEST_F(GDPRPopupTest, AcceptClosesThePopup) {
    IViewFlow* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(PopupManager::TopPopup(), manager->GetView<GDPRPopup>());
    EXPECT_EQ(app.Find("PopupManager/GDPRPopup/Frame/Close"), nullptr) << "the player answers with Accept";

    const Task<> closed = popup->WaitForClose();
    Tap("PopupManager/GDPRPopup/Frame/Buttons/Primary");
    app.StepFrames(AnimationFrames + 1);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TEST_F(GDPRPopupTest, TheLinksOfTheConsentTextShowAsPlainWords) {
    Open();
    const std::string content = Content();
    EXPECT_NE(content.find("Terms of Use"), std::string::npos) << content;
    EXPECT_NE(content.find("Privacy Policy"), std::string::npos) << content;
    EXPECT_EQ(content.find('<'), std::string::npos) << content;
    EXPECT_EQ(content, GDPRPopup::WithoutLinks(Texts::GDRP_Welcome_Content()));
}

TEST_F(GDPRPopupTest, ItWelcomesThePlayerInTheLanguageOfTheMomentItOpens) {
    Texts::SetLanguage(SystemLanguage::German);
    Open();
    EXPECT_EQ(Content(), GDPRPopup::WithoutLinks(Texts::Get("GDRP_Welcome_Content", SystemLanguage::German)));
    const Text* header = app.Find<Text>("PopupManager/GDPRPopup/Frame/Title");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetText(), Texts::Get("GDRP_Welcome_Header", SystemLanguage::German));
    const Text* accept = app.Find<Text>("PopupManager/GDPRPopup/Frame/Buttons/Primary/Label");
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->GetText(), Texts::Get("Button_Accept", SystemLanguage::German));
}

TEST(GDPRPopupLinksTest, WithoutLinksKeepsTheWordsAndDropsOnlyTheLinkMarkup) {
    struct Case {
        const char* rich;
        const char* plain;
    };
    for (const Case& c : {
             Case{"Read our <link=\"terms\">Terms</link> and <link=\"privacy\">Policy</link>.",
                  "Read our Terms and Policy."},
             Case{"No links here.", "No links here."},
             Case{"", ""},
             Case{"<link=\"options\">options</link>", "options"},
             Case{"a <link id=\"x\">b</link> c", "a b c"},
             // Not link tags: left as they are.
             Case{"a <linkage> b", "a <linkage> b"},
             Case{"size <b>bold</b>", "size <b>bold</b>"},
             Case{"cut off <link=\"terms\"", "cut off <link=\"terms\""},
             Case{"stray </link>end", "stray end"},
         }) {
        EXPECT_EQ(GDPRPopup::WithoutLinks(c.rich), c.plain) << c.rich;
    }
}

}  // namespace
}  // namespace orvia
