#include "services/CrossPromoPopup.h"

#include "engine/core/Node.h"
#include "engine/layout/LayoutElement.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "localization/Keys.h"
#include "localization/Texts.h"
#include "localization/UITextLocalizer.h"
#include "services/CrossPromoSettings.h"
#include "ui/LayoutTemplate.h"
#include "ui/PopupFitter.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <algorithm>

namespace orvia {

namespace {

constexpr float RowSpacing = 20.0f;

}  // namespace

VariableViews<View> CrossPromoPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &CrossPromoPopup::Build));
}

void CrossPromoPopup::RegisterPoolTemplates() {
    Pool::RegisterTemplate<CrossPromoButton>(CrossPromoButton::TemplateName, &CrossPromoButton::Build);
}

void CrossPromoPopup::Build(Node& root) {
    auto* popup = root.AddComponent<CrossPromoPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x8E\xAE";  // game controller
    layout.title = Localization::Texts::Label_MoreGames();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetContainer(frame.frame);
    Localization::UITextLocalizer::Bind(frame.title, Localization::Keys::Label_MoreGames);

    // The column grows with its rows, and the panel with it.
    Node* list = frame.content;
    list->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = list->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(RowSpacing);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    auto* bar = list->AddComponent<CrossPromoBar>();
    bar->SetContainer(list);
    popup->SetList(list, bar);
}

void CrossPromoPopup::SetList(Node* list, CrossPromoBar* bar) {
    _list = list;
    _crossPromoBar = bar;
}

void CrossPromoPopup::PlaceHidden() {
    Node* container = _container.Get();
    if (!container) {
        return;
    }
    // From the middle of the screen to beyond its left edge: half the screen and half the panel,
    // in the units of the popup's node, which its fitter may show smaller or larger.
    const Node* parent = container->Parent();
    const float screenWidth = parent ? parent->Size().x : 0.0f;
    const float scale = std::max(PopupFitter::ScaleOf(parent), 0.01f);
    _hiddenPosition = {-(screenWidth / scale + container->Size().x) * 0.5f - Theme::ShadowBlur, 0.0f};
    container->SetAnchoredPosition(_hiddenPosition);
}

void CrossPromoPopup::OnCreate() { PlaceHidden(); }

void CrossPromoPopup::OnOpenStart() {
    if (CrossPromoBar* bar = _crossPromoBar.Get()) {
        for (const CrossPromoItem& item : CrossPromoSettings::Items()) {
            bar->AddItem(item);
        }
    }
}

Task<> CrossPromoPopup::OnPlayOpenAnimation() {
    Node* container = _container.Get();
    if (!container) {
        co_return;
    }
    // The panel slides; the popup itself is there at its fitted size at once.
    if (Node* node = Transform()) {
        if (auto* fitter = node->GetComponent<PopupFitter>()) {
            fitter->SetPresence(1.0f);
        } else {
            node->SetLocalScale(1.0f);
        }
    }
    // The screen may have changed shape since the last time.
    PlaceHidden();
    Tween slide = Tweens::AnchoredPosition(container, {0.0f, 0.0f}, SlideDuration).SetEase(Ease::OutSine);
    co_await slide.AwaitCompletion();
}

Task<> CrossPromoPopup::OnPlayCloseAnimation() {
    Node* container = _container.Get();
    if (!container) {
        co_return;
    }
    Tween slide = Tweens::AnchoredPosition(container, _hiddenPosition, SlideDuration).SetEase(Ease::InSine);
    co_await slide.AwaitCompletion();
}

void CrossPromoPopup::OnCloseComplete() {
    if (CrossPromoBar* bar = _crossPromoBar.Get()) {
        bar->Clear();
    }
}

}  // namespace orvia
