/*
 * Checks that tapping a link inside a rich text raises that link's id, and that taps elsewhere
 * raise nothing. The fixture lays out one sentence with two links and records the raised ids. The
 * tests ask the text for its link boxes and convert points near them to screen positions for a
 * simulated mouse.
 */
#include "localization/HyperlinkClicker.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Text.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::Localization {
namespace {

class HyperlinkClickerTest : public ::testing::Test {
protected:
    // The screen size, node size and font size together decide where the sentence wraps. The tests
    // rely on both links starting far enough apart on the first line, so changing one of these
    // values can move the tap points.
    HyperlinkClickerTest() : app(540, 960), touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        Node* canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        Node* node = canvas->CreateChild("Consent");
        node->SetSizeDelta({500.0f, 300.0f});
        text = node->AddComponent<Text>("Read the <link=\"terms\">Terms of Use</link> and the <link=\"privacy\">Privacy "
                                        "Policy</link> first.");
        text->SetFontSize(28.0f);
        clicker = node->AddComponent<HyperlinkClicker>();
        clicker->HyperlinkClick.Subscribe([this](const std::string& id) { clicked.push_back(id); });
        app.StepFrames(1);
    }

    // Takes a point in the text node's own space, the same space as the link boxes, with y growing
    // upwards.
    void TapLocal(Vec2 local) { touches.Tap(Canvas::LocalToScreen(*text->GetNode(), local)); }

    test::TestApplication app;
    TouchSimulator touches;
    Text* text = nullptr;
    HyperlinkClicker* clicker = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(HyperlinkClickerTest, ATapOnALinkRaisesItsIdAndATapBetweenLinksNothing) {
    EXPECT_TRUE(text->IsRichText());
    const auto boxes = text->LinkBoxes();
    // At least two boxes, not exactly two: only the first, which belongs to terms, and the last,
    // which belongs to privacy, are used.
    ASSERT_GE(boxes.size(), 2u);
    TapLocal(boxes.front().rect.Center());
    TapLocal(boxes.back().rect.Center());
    EXPECT_EQ(clicked, (std::vector<std::string>{"terms", "privacy"}));

    clicked.clear();
    const Rect terms = boxes.front().rect;
    // "and the" lies between the two links on the first line.
    TapLocal({terms.x + terms.width + 40.0f, terms.Center().y});
    // Well below the text.
    TapLocal({0.0f, -140.0f});
    EXPECT_TRUE(clicked.empty());
}

TEST_F(HyperlinkClickerTest, TheTapAreaIsFingerSizedAboveAndBelowTheLetters) {
    const Rect terms = text->LinkBoxes().front().rect;
    // If the letters were as tall as the finger area, the tap below would prove nothing about the
    // added height.
    ASSERT_LT(terms.height, HyperlinkClicker::FingerHeight);
    // With a finger height of 60, for example, this is 27 above the centre: inside the area's half
    // height of 30, but outside letters 28 high, whose half is 14.
    TapLocal(terms.Center() + Vec2(0.0f, HyperlinkClicker::FingerHeight * 0.45f));
    EXPECT_EQ(clicked, std::vector<std::string>{"terms"});
}

}  // namespace
}  // namespace orvia::Localization
