/*
 * Collects a page's visible parts and fades them together. Setup fills two handle lists and sets
 * every collected part to alpha 0; both fade methods then run FadeTo, which drives those lists
 * with a single tween. Setup must come before the first fade, since FadeTo reaches only what it
 * collected.
 */
#include "services/GDPRStateView.h"

#include "engine/core/Node.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace orvia {

void GDPRStateView::Setup(const std::shared_ptr<GDPRContext>& context) {
    _context = context;
    _images.clear();
    _texts.clear();
    std::vector<Image*> images;
    GetNode()->GetComponentsInChildren<Image>(images, true);
    for (Image* image : images) {
        // An image without a sprite is left out, so it keeps its own alpha through the fades.
        if (image->GetSprite()) {
            image->SetAlpha(0.0f);
            _images.emplace_back(image);
        }
    }
    std::vector<Text*> texts;
    GetNode()->GetComponentsInChildren<Text>(texts, true);
    for (Text* text : texts) {
        text->SetAlpha(0.0f);
        _texts.emplace_back(text);
    }
}

Task<> GDPRStateView::OnPlayOpenFadeAsync() {
    GetNode()->SetActive(true);
    co_await FadeTo(1.0f);
}

Task<> GDPRStateView::OnPlayCloseFadeAsync() { co_await FadeTo(0.0f); }

Task<> GDPRStateView::FadeTo(float alpha) {
    // One tween drives every part, so they fade together and end in the same frame.
    float from = 1.0f - alpha;
    if (!_texts.empty() && _texts.front().Get()) {
        from = _texts.front()->Alpha();
    } else if (!_images.empty() && _images.front().Get()) {
        from = _images.front()->Alpha();
    }
    // The lambda owns copies of the handles, so it never touches this page.
    Tween fade = Tweens::Value(from, alpha, FadeDuration, [images = _images, texts = _texts](float value) {
        for (const Handle<Image>& image : images) {
            if (Image* target = image.Get()) {
                target->SetAlpha(value);
            }
        }
        for (const Handle<Text>& text : texts) {
            if (Text* target = text.Get()) {
                target->SetAlpha(value);
            }
        }
    });
    fade.SetEase(Ease::Linear);
    co_await fade.AwaitCompletion();
}

}  // namespace orvia
