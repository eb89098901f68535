/*
 * Builds a level button's badge and keeps its bar, tick and count in step with an ILevelProgress.
 * Build creates the child nodes and hands them over through SetParts; SetData then subscribes to
 * the progress, and Setup copies its current state into the parts. SetParts redraws nothing
 * itself, so it belongs before SetData.
 */
#include "level/ProgressIndicator.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "localization/Texts.h"
#include "save/ILevelProgress.h"
#include "ui/Theme.h"

#include <string>

namespace orvia {

namespace {

constexpr float BarHeight = 12.0f;
constexpr int BarRadius = 6;
constexpr float CountSize = 34.0f;
// U+2705, the white heavy check mark in its green box.
constexpr const char* CompleteGlyph = "\xE2\x9C\x85";

// The sliced type stretches the shape without distorting its corners. With raycasts off, the image
// doesn't take taps meant for the button.
Image* AddRounded(Node& node, int radius, Color color) {
    auto* image = node.AddComponent<Image>(ShapeTextures::RoundedRect(radius));
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

}  // namespace

ProgressIndicator* ProgressIndicator::Build(Node& node) {
    // The container holds everything, so a level never started shows nothing at all.
    Node* container = node.CreateChild("Container");
    container->StretchToParent();
    AddRounded(*container, Theme::ButtonRadius / 2, Theme::Surface.WithAlpha(0.92f));

    Node* track = container->CreateChild("Track");
    track->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    track->SetPivot({0.5f, 0.0f});
    // The bar lies 12 to 24 units above the container's bottom edge, inset 16 on each side; the
    // label's area starts at that same 24, so the two don't overlap.
    track->SetOffsets({16.0f, 12.0f}, {-16.0f, 12.0f + BarHeight});
    AddRounded(*track, BarRadius, Theme::Track);
    Node* fillNode = track->CreateChild("Fill");
    fillNode->StretchToParent();
    auto* fill = fillNode->AddComponent<Image>();
    fill->SetColor(Theme::Accent);
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(Image::FillOrigin::Left);
    fill->SetRaycastTarget(false);

    Node* label = container->CreateChild("Label");
    label->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    label->SetOffsets({8.0f, 12.0f + BarHeight}, {-8.0f, 0.0f});
    Text* count = Theme::AddText(*label, "Count", "", CountSize, FontFace::Bold, Theme::Ink);
    Text* tick = Theme::AddText(*label, "Complete", CompleteGlyph, CountSize, FontFace::Regular, Theme::Ink);

    auto* indicator = node.AddComponent<ProgressIndicator>();
    indicator->SetParts(fill, container, tick, count);
    container->SetActive(false);
    tick->SetEnabled(false);
    return indicator;
}

void ProgressIndicator::SetParts(Image* progress, Node* container, Graphic* icon, Text* text) {
    _progress = progress;
    _container = container;
    _icon = icon;
    _text = text;
    // -1 matches no real count, so the next Setup writes the text into the new widget even when
    // the numbers are the same as before.
    _shownFound = -1;
    _shownTotal = -1;
}

void ProgressIndicator::SetData(ILevelProgress* progress) {
    // Must come before _data changes, because the old subscription is removed through the old
    // progress.
    Unsubscribe();
    _data = progress;
    if (!_data) {
        return;
    }
    _changed = _data->Changed().Subscribe([this] { Setup(); });
    // The event reports only later changes, so the present state is drawn here.
    Setup();
}

void ProgressIndicator::Setup() {
    if (!_data) {
        return;
    }
    const std::int32_t found = _data->FoundedCount();
    const std::int32_t total = _data->TotalCount();
    const bool complete = _data->IsComplete();
    if (Node* container = _container.Get()) {
        container->SetActive(_data->IsInited());
    }
    if (Image* progress = _progress.Get()) {
        // The casts keep the fraction: 3 of 12 fills 0.25, where integer division would give 0. An
        // empty level gives 0 instead of dividing by zero.
        progress->SetFillAmount(total > 0 ? static_cast<float>(found) / static_cast<float>(total) : 0.0f);
    }
    if (Graphic* icon = _icon.Get()) {
        icon->SetEnabled(complete);
    }
    if (Text* text = _text.Get()) {
        // The count and the tick share the label's area, so just one of them is enabled at a time.
        text->SetEnabled(!complete);
        // Made only when the numbers change: a rebound level button sets up its badge each time.
        if (found != _shownFound || total != _shownTotal) {
            text->SetText(Localization::Texts::Format("{0}/{1}", {std::to_string(found), std::to_string(total)}));
            _shownFound = found;
            _shownTotal = total;
        }
    }
}

void ProgressIndicator::OnDestroy() { Unsubscribe(); }

void ProgressIndicator::Unsubscribe() {
    if (_data) {
        _data->Changed().Unsubscribe(_changed);
    }
    _changed = 0;
}

}  // namespace orvia
