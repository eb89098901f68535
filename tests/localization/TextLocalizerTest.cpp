/*
 * Checks the components that tie a text to a localization key and rewrite it when the language
 * changes. The fixture replaces the game's table with a small one of its own, and the tests bind
 * texts to its keys, switch between English and German and read the result. They also cover
 * formatted values, hidden nodes, unknown keys and rich text with links.
 */
#include "localization/RichTextLocalizer.h"
#include "localization/UITextLocalizer.h"

#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/widgets/Text.h"
#include "localization/LocalizationDocument.h"
#include "localization/Settings.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace orvia::Localization {
namespace {

// Group and Name join into the key, so the first row is Button_Ok. The rows are chosen for their
// differences: On has no German text, Found swaps its two placeholders, and Terms carries a link
// tag.
constexpr std::string_view Table =
    "Group,Name,English,German\n"
    "Button,Ok,OK,Gut\n"
    "Message,On,On,\n"
    "Message,Found,Found: {0} of {1},{1} Dinge; {0} gefunden\n"
    "Label,Terms,Read the <link=\"terms\">terms</link>,Lies die <link=\"terms\">Bedingungen</link>\n";

class TextLocalizerTest : public ::testing::Test {
protected:
    // The test table is set before any text is bound, so the bindings find its keys and not those
    // of the shipped table.
    TextLocalizerTest() {
        Texts::Unload();
        Texts::SetDocument(std::make_unique<LocalizationDocument>(Table, "Test.csv"));
        Texts::SetLanguage(SystemLanguage::English);
    }
    // Drops the test table and the settings, since both are static and would otherwise reach the
    // next suite.
    ~TextLocalizerTest() override {
        Texts::Unload();
        Settings::Unload();
        Texts::SetLanguage(SystemLanguage::English);
    }

    Text* AddText(const char* name) { return app.SceneRoot()->CreateChild(name)->AddComponent<Text>(); }

    test::TestApplication app;
};

TEST_F(TextLocalizerTest, ABoundTextFollowsTheLanguageInPlace) {
    Text* ok = AddText("Ok");
    Text* on = AddText("On");
    UITextLocalizer::Bind(ok, "Button_Ok");
    UITextLocalizer::Bind(on, "Message_On");
    EXPECT_EQ(ok->GetText(), "OK");

    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(ok->GetText(), "Gut");
    EXPECT_EQ(on->GetText(), "On") << "no German text: the English one";
    Texts::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(ok->GetText(), "OK");
}

TEST_F(TextLocalizerTest, AFormattedTextIsFormattedAgainInTheNewLanguageWithItsValues) {
    Text* found = AddText("Found");
    // Value 0 is "3" and value 1 is "10". German puts {1} first, so the same values give "10
    // Dinge; 3 gefunden".
    UITextLocalizer* binding = UITextLocalizer::Bind(found, "Message_Found", {"3", "10"});
    EXPECT_EQ(found->GetText(), "Found: 3 of 10");
    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(found->GetText(), "10 Dinge; 3 gefunden") << "the values keep their places in the sentence";

    // New values are written at once, in the current language, without waiting for a language
    // change.
    binding->SetArguments({"4", "10"});
    EXPECT_EQ(found->GetText(), "10 Dinge; 4 gefunden");
    // Binding a text again reuses its component: the older binding pointer sees the new key and
    // its own values emptied.
    UITextLocalizer::Bind(found, "Button_Ok");
    EXPECT_EQ(found->GetText(), "Gut") << "another key drops the values";
    EXPECT_TRUE(binding->Arguments().empty());

    // Without a key there is nothing to look up, so the switch to English passes the text by.
    binding->ClearKey();
    Texts::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(found->GetText(), "Gut") << "an unbound text keeps what it shows";
}

TEST_F(TextLocalizerTest, AHiddenTextCatchesUpWhenItShowsAgain) {
    Text* ok = AddText("Ok");
    UITextLocalizer::Bind(ok, "Button_Ok");
    // Deactivating the node also disables its binding. The missed language change is made up for
    // on activation, when the text is read afresh.
    ok->GetNode()->SetActive(false);
    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(ok->GetText(), "OK") << "a disabled binding does not listen";
    ok->GetNode()->SetActive(true);
    EXPECT_EQ(ok->GetText(), "Gut");
}

TEST_F(TextLocalizerTest, AnUnknownKeyLeavesTheBindingAsItWas) {
    Text* ok = AddText("Ok");
    UITextLocalizer* binding = UITextLocalizer::Bind(ok, "Button_Ok");
    // The key is checked before anything is replaced: neither the stored key nor the visible text
    // changes.
    binding->SetKey("Button_Missing");
    EXPECT_EQ(binding->Key(), "Button_Ok");
    EXPECT_EQ(ok->GetText(), "OK");

    Text* fresh = AddText("Fresh");
    fresh->SetText("as built");
    // A text that never had a valid key keeps the words it was built with, so a wrong key does not
    // blank it.
    UITextLocalizer::Bind(fresh, "No_Such_Key");
    EXPECT_EQ(fresh->GetText(), "as built");
}

TEST_F(TextLocalizerTest, ABindingWritesTheTextOfItsOwnNodeAndMakesOneWhenThereIsNone) {
    Node* bare = app.SceneRoot()->CreateChild("Bare");
    auto* binding = bare->AddComponent<UITextLocalizer>();
    // The node starts without a text component; by the time the key is set there is one, and it
    // already shows the translation.
    binding->SetKey("Button_Ok");
    ASSERT_NE(bare->GetComponent<Text>(), nullptr);
    EXPECT_EQ(bare->GetComponent<Text>()->GetText(), "OK");
    EXPECT_EQ(binding->GetText(), "OK");
}

TEST_F(TextLocalizerTest, ARichBindingKeepsTheMarkupForTheTextToRead) {
    Text* terms = AddText("Terms");
    RichTextLocalizer::Bind(terms, "Label_Terms");
    EXPECT_TRUE(terms->IsRichText());
    // The displayed text has the tags stripped, while GetText still returns them. Both matter: the
    // link ids live only in the marked-up form.
    EXPECT_EQ(terms->DisplayedText(), "Read the terms");
    Texts::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(terms->DisplayedText(), "Lies die Bedingungen");
    EXPECT_EQ(terms->GetText(), "Lies die <link=\"terms\">Bedingungen</link>");
}

}  // namespace
}  // namespace orvia::Localization
