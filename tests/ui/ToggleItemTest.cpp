/*
 * Drives a settings row by simulated taps and direct calls and checks that label, picture and
 * events agree. A tap flips the UIToggle, whose Changed event reaches the ToggleItem; the item
 * then rewrites the label from the text table and raises its own Changed. Events of toggle and
 * item are recorded apart, so a doubled or lost report shows up. Texts and language are static
 * state, which the fixture resets before and after each test.
 */
#include "ui/ToggleItem.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "localization/DeviceLocale.h"
#include "localization/LocalizationDocument.h"
#include "localization/Settings.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/UIToggle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvia {
namespace {

using Localization::LocalizationDocument;

using Localization::Texts;
using test::TestApplication;

// The item's key Label_Vibration is the Group and Name columns joined by an underscore. A Message
// row supplies the second word, which gives "Vibration On" in English.
constexpr std::string_view Table =
    "Group,Name,English,Russian\n"
    "Label,Vibration,Vibration,Вибрация\n"
    "Message,On,On,Вкл.\n"
    "Message,Off,Off,Выкл.\n";

// Runs in both the constructor and the destructor, so a test starts clean even when an earlier
// suite in the same process left a document or language behind.
void ResetLocalization() {
    Texts::Unload();
    Localization::Settings::Unload();
    Localization::Settings::ResetChangeLanguage();
    Localization::DeviceLocale::SetPreferredLocalesOverride(std::nullopt);
}

// A settings row: the item on the row, its toggle with a picture, and the label beside it.
class ToggleItemTest : public ::testing::Test {
protected:
    // The simulator moves time on through this callback, one frame per call. It uses app, which is
    // declared ahead of touches and therefore built earlier and destroyed later.
    ToggleItemTest() : touches([this] { app.StepFrames(1); }) {
        ResetLocalization();
        Texts::SetDocument(std::make_unique<LocalizationDocument>(Table, "Test.csv"));
        Texts::SetLanguage(SystemLanguage::English);

        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        Node* canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        Node* row = canvas->CreateChild("VibrationRow");
        row->SetSizeDelta({500.0f, 100.0f});
        Node* labelNode = row->CreateChild("Label");
        labelNode->SetSizeDelta({300.0f, 100.0f});
        labelNode->SetAnchoredPosition({-100.0f, 0.0f});
        label = labelNode->AddComponent<Text>();
        // The text is no touch target, which leaves taps to the picture on the toggle's node.
        label->SetRaycastTarget(false);
        toggleNode = row->CreateChild("Toggle");
        toggleNode->SetSizeDelta({150.0f, 90.0f});
        toggleNode->SetAnchoredPosition({170.0f, 0.0f});
        picture = toggleNode->AddComponent<Image>();
        toggle = toggleNode->AddComponent<UIToggle>();
        toggle->SetOnSprite(onSprite);
        toggle->SetOffSprite(offSprite);
        toggle->SetTargetImage(picture);
        toggle->Changed.Subscribe([this](bool isOn) { toggleChanged.push_back(isOn); });

        item = row->AddComponent<ToggleItem>();
        item->SetLocalizationKey("Label_Vibration");
        item->SetLabel(label);
        item->SetToggle(toggle);
        // Subscribed after the wiring, so itemChanged holds nothing that the setters above may
        // have raised.
        item->Changed.Subscribe([this](bool isOn) { itemChanged.push_back(isOn); });
        app.StepFrames(1);
    }
    ~ToggleItemTest() override { ResetLocalization(); }

    // The position is worked out anew for each tap, from the centre of the toggle's rect through
    // the canvas to screen pixels.
    void Tap() { touches.Tap(Canvas::LocalToScreen(*toggleNode, toggleNode->LocalRect().Center())); }

    TestApplication app{540, 960};
    TouchSimulator touches;
    // Tests compare these shared pointers by address, so what matters is that on and off are two
    // separate objects.
    std::shared_ptr<const Sprite> onSprite = ShapeTextures::Circle(64);
    std::shared_ptr<const Sprite> offSprite = ShapeTextures::RoundedRect(12);
    Node* toggleNode = nullptr;
    Text* label = nullptr;
    Image* picture = nullptr;
    UIToggle* toggle = nullptr;
    ToggleItem* item = nullptr;
    std::vector<bool> toggleChanged;
    std::vector<bool> itemChanged;
};

TEST_F(ToggleItemTest, ATapFlipsTheToggleUpdatesTheLabelAndReportsOnce) {
    Tap();
    EXPECT_TRUE(item->IsOn());
    EXPECT_EQ(label->GetText(), "Vibration On");
    EXPECT_EQ(picture->GetSprite(), onSprite);
    EXPECT_EQ(itemChanged, std::vector<bool>{true});
    EXPECT_EQ(toggleChanged, std::vector<bool>{true});

    Tap();
    EXPECT_FALSE(item->IsOn());
    EXPECT_EQ(label->GetText(), "Vibration Off");
    EXPECT_EQ(picture->GetSprite(), offSprite);
    EXPECT_EQ(itemChanged, (std::vector<bool>{true, false}));
}

TEST_F(ToggleItemTest, SetValueReportsOnlyAChange) {
    struct Step {
        const char* name;
        bool value;
        const char* label;
        std::vector<bool> changed;  // the item's Changed events raised by this step
    };
    // The steps share one item and their order matters: each starts from the state the step before
    // it left, and the first from the toggle's initial off.
    const Step steps[] = {
        {"off while off: refresh only", false, "Vibration Off", {}},
        {"on while off: the toggle's change comes back as one event", true, "Vibration On", {true}},
        {"on while on: refresh only", true, "Vibration On", {}},
        {"off while on", false, "Vibration Off", {false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Wrong text and an empty picture go in first, so a step without a change still has to
        // redraw both. The first step expects "Vibration Off" instead of "stale", with no event.
        label->SetText("stale");
        picture->SetSprite(nullptr);
        itemChanged.clear();
        item->SetValue(step.value);
        EXPECT_EQ(item->IsOn(), step.value);
        EXPECT_EQ(toggle->IsOn(), step.value);
        EXPECT_EQ(label->GetText(), step.label);
        EXPECT_EQ(picture->GetSprite(), step.value ? onSprite : offSprite);
        EXPECT_EQ(itemChanged, step.changed);
    }
}

TEST_F(ToggleItemTest, SettingIsOnAlwaysReports) {
    // The toggle is already off and reports no change, so the single event comes from the setter
    // itself.
    item->SetIsOn(false);
    EXPECT_EQ(itemChanged, std::vector<bool>{false}) << "even the state it already has";
    EXPECT_EQ(label->GetText(), "Vibration Off");

    // A new state reaches the item twice: once as the toggle's change coming back through the
    // item, once from the setter itself. Listeners that count should use SetValue.
    itemChanged.clear();
    item->SetIsOn(true);
    EXPECT_EQ(itemChanged, (std::vector<bool>{true, true}));
    // This vector was not cleared after SetIsOn(false), so one entry also proves that the earlier
    // call raised nothing on the toggle.
    EXPECT_EQ(toggleChanged, std::vector<bool>{true});
    EXPECT_EQ(label->GetText(), "Vibration On");
}

TEST_F(ToggleItemTest, TheLabelIsInTheCurrentLanguage) {
    Texts::SetLanguage(SystemLanguage::Russian);
    // The label is read after SetValue, not right after the language change, because it is this
    // call that rebuilds the text.
    item->SetValue(true);
    EXPECT_EQ(label->GetText(), "Вибрация Вкл.");
    item->SetValue(false);
    EXPECT_EQ(label->GetText(), "Вибрация Выкл.");
}

TEST_F(ToggleItemTest, TheItemFollowsOnlyTheToggleItWasGiven) {
    Node* otherNode = app.SceneRoot()->Find("Canvas")->CreateChild("Other");
    // This toggle gets neither sprites nor an image, so toggle and item have to cope without them.
    auto* other = otherNode->AddComponent<UIToggle>();
    item->SetToggle(other);
    toggle->SetIsOn(true);
    EXPECT_TRUE(itemChanged.empty()) << "the old toggle no longer reaches the item";
    other->SetIsOn(true);
    EXPECT_EQ(itemChanged, std::vector<bool>{true});
    EXPECT_TRUE(item->IsOn());

    // The item goes first: its toggle keeps working without it.
    Node::DestroyImmediate(item->GetNode());
    // If the destroyed item had left its handler on the toggle, this change would call into freed
    // memory.
    other->SetIsOn(false);
    EXPECT_FALSE(other->IsOn());
}

}  // namespace
}  // namespace orvia
