/*
 * Builds the consent popup's panel with its pages stacked in one frame, and runs a fresh flow
 * through them at each opening. Build makes the nodes once, connects each page's buttons and
 * links, and hands the pages to SetStates. On opening, the surviving pages go into a new
 * GDPRContext, each page is given that context, and the switch to the welcome page starts. When
 * the context reports the end, the popup closes and lets the context go.
 */
#include "services/GDPRPopup.h"

#include "analytics/AnalyticsEvents.h"
#include "engine/core/Node.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/layout/LayoutElement.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "localization/HyperlinkClicker.h"
#include "localization/Keys.h"
#include "localization/RichTextLocalizer.h"
#include "localization/UITextLocalizer.h"
#include "services/GDPRAdvertising.h"
#include "services/GDPRContext.h"
#include "services/GDPRPersonalize.h"
#include "services/GDPRSettings.h"
#include "services/GDPRWelcome.h"
#include "services/SettingsPopup.h"
#include "tasks/Awaitables.h"
#include "ui/LayoutTemplate.h"
#include "ui/PopupFitter.h"
#include "ui/Theme.h"

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

namespace orvia {

namespace {

using Localization::HyperlinkClicker;
using Localization::Keys;
using Localization::RichTextLocalizer;
using Localization::UITextLocalizer;

constexpr float SpinnerSide = 52.0f;
constexpr float SpinnerDot = 12.0f;
constexpr int SpinnerDots = 8;

// A page: a column of its own inside the panel; only the page shown is active (and laid out).
template <typename TPage>
TPage* AddPage(Node& frame, std::string name) {
    // Children keep their preferred heights and fill the column's width. The page component sits
    // on the same node as the column, so the builders below reach the column's node through
    // GetNode.
    Node* node = frame.CreateChild(std::move(name));
    auto* column = node->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(Theme::PanelSpacing);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    // Pages start hidden; otherwise all of them would show in the frame together.
    node->SetActive(false);
    return node->AddComponent<TPage>();
}

void AddIcon(Node& page, const char* emoji) {
    Node* icon = page.CreateChild("Icon");
    icon->AddComponent<LayoutElement>()->SetPreferredHeight(Theme::IconSize);
    Theme::AddText(*icon, "Glyph", emoji, Theme::IconSize * 0.85f);
}

Text* AddText(Node& page, std::string name, float size, FontFace face, Color color) {
    Node* node = page.CreateChild(std::move(name));
    auto* text = node->AddComponent<Text>();
    text->SetFontSize(size);
    text->SetFontFace(face);
    text->SetColor(color);
    text->SetAlignment(TextAnchor::UpperCenter);
    text->SetLineSpacing(1.1f);
    text->SetRaycastTarget(false);
    return text;
}

Text* AddTitle(Node& page, std::string_view key) {
    Text* title = AddText(page, "Title", Theme::TitleSize, FontFace::Bold, Theme::Ink);
    UITextLocalizer::Bind(title, key);
    return title;
}

// A text with tappable links, drawn in the accent colour.
HyperlinkClicker* AddLinkedText(Node& page, std::string name, std::string_view key) {
    Text* text = AddText(page, std::move(name), Theme::BodySize, FontFace::Regular, Theme::InkSoft);
    text->SetLinkColor(Theme::Accent);
    RichTextLocalizer::Bind(text, key);
    return text->GetNode()->AddComponent<HyperlinkClicker>();
}

Node* AddButtonRow(Node& page) {
    Node* row = page.CreateChild("Buttons");
    row->AddComponent<LayoutElement>()->SetPreferredHeight(Theme::ButtonHeight);
    auto* buttons = row->AddComponent<HorizontalLayoutGroup>();
    buttons->SetSpacing(Theme::ButtonSpacing);
    buttons->SetControlsChildWidth(true);
    buttons->SetControlsChildHeight(true);
    buttons->SetForcesChildExpandWidth(true);
    buttons->SetForcesChildExpandHeight(true);
    return row;
}

UIButton* AddButton(Node& row, std::string name, std::string_view key, Theme::ButtonStyle style) {
    UIButton* button = Theme::BuildButton(row, std::move(name), std::string(key), style);
    // Equal flexible widths make buttons in one row share the spare width evenly, whatever their
    // labels' lengths.
    button->GetNode()->AddComponent<LayoutElement>()->SetFlexibleWidth(1.0f);
    if (Text* label = Theme::ButtonLabel(button)) {
        // A long translation shrinks to fit, but not below size 28; the offsets pull the label 24
        // units in from its anchors on the left and right.
        label->SetBestFit(true);
        label->SetBestFitMinSize(28.0f);
        label->GetNode()->SetOffsets({24.0f, 0.0f}, {-24.0f, 0.0f});
        UITextLocalizer::Bind(label, key);
    }
    return button;
}

// A small ring of dots at the right end of a button, turned while the button waits.
Node* AddSpinner(UIButton& button) {
    Node* spinner = button.GetNode()->CreateChild("Spinner");
    spinner->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
    // The anchor is the middle of the button's right edge. The spinner sits 26 + 36 = 62 units to
    // the left of it, which leaves a gap of 36 beside a centred ring.
    spinner->SetAnchoredPosition({-(SpinnerSide * 0.5f + 36.0f), 0.0f});
    spinner->SetSizeDelta(Vec2(SpinnerSide));
    // Dots centred at (52 - 12) / 2 = 20 units reach 20 + 6 = 26, exactly half the spinner's side,
    // so the ring fills its square without crossing it.
    const float radius = (SpinnerSide - SpinnerDot) * 0.5f;
    for (int i = 0; i < SpinnerDots; ++i) {
        // Steps of 45 degrees starting from 90: dot 0 lies at (0, 20), dot 2 at (-20, 0).
        const float angle = 90.0f + 360.0f * static_cast<float>(i) / SpinnerDots;
        const float radians = angle * std::numbers::pi_v<float> / 180.0f;
        Node* dot = spinner->CreateChild("Dot" + std::to_string(i));
        dot->SetSizeDelta(Vec2(SpinnerDot));
        dot->SetAnchoredPosition({radius * std::cos(radians), radius * std::sin(radians)});
        auto* image = dot->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(SpinnerDot)));
        // Opacity falls by a tenth per dot, from 1.0 for dot 0 to 0.3 for dot 7, so the turning is
        // visible. More than ten dots would take it below zero.
        image->SetColor(Theme::Surface.WithAlpha(1.0f - 0.1f * static_cast<float>(i)));
        image->SetRaycastTarget(false);
    }
    // Hidden until the page that receives it has something to wait for.
    spinner->SetActive(false);
    return spinner;
}

GDPRWelcome* BuildWelcome(Node& frame) {
    auto* page = AddPage<GDPRWelcome>(frame, "Welcome");
    Node& node = *page->GetNode();
    AddIcon(node, "\xF0\x9F\x91\x8B");  // waving hand
    AddTitle(node, Keys::GDRP_Welcome_Header);
    HyperlinkClicker* links = AddLinkedText(node, "Message", Keys::GDRP_Welcome_Content);
    UIButton* accept = AddButton(*AddButtonRow(node), "Primary", Keys::Button_Accept, Theme::ButtonStyle::Primary);
    // The spinner is a child of the Accept button and goes to the page along with it.
    page->SetParts(accept, links, AddSpinner(*accept));
    return page;
}

GDPRPersonalize* BuildPersonalize(Node& frame) {
    auto* page = AddPage<GDPRPersonalize>(frame, "Personalize");
    Node& node = *page->GetNode();
    AddIcon(node, "\xF0\x9F\x8E\xAF");  // target
    AddTitle(node, Keys::GDRP_First_Header);
    HyperlinkClicker* first = AddLinkedText(node, "Message", Keys::GDRP_First_Content1);
    HyperlinkClicker* second = AddLinkedText(node, "Options", Keys::GDRP_First_Content2);
    UIButton* accept = AddButton(*AddButtonRow(node), "Primary", Keys::Button_Accept, Theme::ButtonStyle::Primary);
    // Both texts report to the same handler, which tells the links apart by id, so their order
    // here does not matter.
    page->SetParts(accept, {first, second});
    return page;
}

GDPRAdvertising* BuildAdvertising(Node& frame) {
    auto* page = AddPage<GDPRAdvertising>(frame, "Advertising");
    Node& node = *page->GetNode();
    AddTitle(node, Keys::GDRP_Second_Header);
    HyperlinkClicker* links = AddLinkedText(node, "Message", Keys::GDRP_Second_Content1);
    // The same row builder as the settings popup uses, so the switch looks alike in both places.
    ToggleItem* toggle = SettingsPopup::BuildToggleRow(node, "Personalised", Keys::GDRP_Second_Label);
    Text* note = AddText(node, "Note", Theme::BodySize * 0.85f, FontFace::Regular, Theme::InkSoft);
    UITextLocalizer::Bind(note, Keys::GDRP_Second_Content2);
    Node* row = AddButtonRow(node);
    UIButton* back = AddButton(*row, "Secondary", Keys::Button_Back, Theme::ButtonStyle::Secondary);
    UIButton* save = AddButton(*row, "Primary", Keys::Button_SaveAndExit, Theme::ButtonStyle::Primary);
    // Back is created first and so comes first in the row, but SetParts takes save first. Both are
    // UIButton pointers, so swapping them would still compile and would exchange their actions.
    page->SetParts(save, back, toggle, {links});
    return page;
}

GDPRSettings* BuildSettings(Node& frame) {
    auto* page = AddPage<GDPRSettings>(frame, "Settings");
    Node& node = *page->GetNode();
    AddIcon(node, "\xE2\x9A\x99\xEF\xB8\x8F");  // gear
    Text* message = AddText(node, "Message", Theme::BodySize, FontFace::Regular, Theme::InkSoft);
    UITextLocalizer::Bind(message, Keys::GDRP_Third_Content);
    // This page has a single button and no links, hence a plain setter instead of SetParts.
    page->SetButtonAccept(
        AddButton(*AddButtonRow(node), "Primary", Keys::Button_Accept, Theme::ButtonStyle::Primary));
    return page;
}

}  // namespace

VariableViews<View> GDPRPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &GDPRPopup::Build));
}

void GDPRPopup::Build(Node& root) {
    auto* popup = root.AddComponent<GDPRPopup>();
    // Taps beside the panel land here and go nowhere (the backdrop would close the popup).
    Node* catcher = root.CreateChild("TapCatcher");
    catcher->StretchToParent();
    // The clear colour keeps the image invisible; the image is there only to receive taps.
    catcher->AddComponent<Image>()->SetColor(Color::Clear());

    Theme::PopupFrameLayout layout;
    layout.hasCloseButton = false;
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    // The pages bring their own parts; the frame's empty content row goes.
    frame.content->SetActive(false);
    // A braced list is evaluated from left to right, so the pages are created in the order that
    // States() later reports.
    popup->SetStates({BuildWelcome(*frame.frame), BuildPersonalize(*frame.frame), BuildAdvertising(*frame.frame),
                      BuildSettings(*frame.frame)});
}

// Replaces the whole list. A flow already open keeps the pages it was made with, since its context
// holds its own map; the new list counts from the next opening.
void GDPRPopup::SetStates(std::vector<GDPRStateView*> states) {
    _states.clear();
    for (GDPRStateView* state : states) {
        _states.emplace_back(state);
    }
}

void GDPRPopup::OnOpenStart() {
    std::vector<GDPRStateView*> states;
    for (const Handle<GDPRStateView>& state : _states) {
        // Pages destroyed since they were built are left out, so the context and the loop below
        // get live pointers only.
        if (GDPRStateView* page = state.Get()) {
            states.push_back(page);
        }
    }
    _context = std::make_shared<GDPRContext>(states, Transform());
    for (GDPRStateView* page : states) {
        // Woken once, so that the texts of the pages not shown yet take the language of the
        // moment too (a hidden binding catches up only when it is enabled).
        page->GetNode()->SetActive(true);
        // This also hides the page on which an earlier opening ended, as completing the flow does
        // not itself hide it.
        page->GetNode()->SetActive(false);
        page->Setup(_context);
    }
    // Subscribed before the first switch, so no end of the flow can be missed. The event belongs
    // to this opening's context, so subscriptions do not pile up over several openings.
    _context->FlowComplete.Subscribe(WhileAlive(this, &GDPRPopup::Close));
    // A new context has no current page, so this switch skips the fade-out and only fades the
    // welcome page in.
    _context->SwitchStateTo<GDPRWelcome>();
    AnalyticsEvents::GDPRShown();
}

// The context lasts until closing is complete. A page change still running then holds its own
// reference and can finish.
void GDPRPopup::OnCloseComplete() { _context.reset(); }

Task<> GDPRPopup::OnPlayOpenAnimation() {
    if (Node* node = Transform()) {
        // With a PopupFitter, full size is set through its presence; without one, the node's scale
        // is set directly.
        if (auto* fitter = node->GetComponent<PopupFitter>()) {
            fitter->SetPresence(1.0f);
        } else {
            node->SetLocalScale(1.0f);
        }
    }
    // Shown at once; the opening completes with the next frame, as every popup's does, so that
    // whoever asks for it right after Open still sees it.
    co_await NextFrame();
}

}  // namespace orvia
