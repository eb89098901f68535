/*
 * Runs the loading indicator on three parts: an endless spin tween, a progress fill and a single
 * fade tween shared by Show and Hide. The pool calls OnReceive, which makes the group transparent
 * and resumes the spin, before Show fades it in; OnRelease pauses the spin and stops any fade. A
 * part that is not set is skipped.
 */
#include "ui/LoadingBlocker.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace orvia {

void LoadingBlocker::Awake() { EnsureSpinner(); }

void LoadingBlocker::SetProgressSlider(Node* bar, Node* fill) {
    _progressSlider = bar;
    _progressFill = fill;
    // Applies the progress kept so far, so a bar attached late starts at the current value.
    SetProgress(_progress);
}

void LoadingBlocker::EnsureSpinner() {
    Node* icon = _icon.Get();
    if (!icon || _animationTweener.IsActive()) {
        return;
    }
    // A turn about the axis into the screen, from wherever the icon stands, again and again.
    _animationTweener = Tweens::Rotation(icon, -360.0f, SpinDuration)
                            .SetRelative()
                            .SetEase(Ease::Linear)
                            .SetLoops(-1, LoopType::Restart);
}

bool LoadingBlocker::IsSpinning() const { return _animationTweener.IsPlaying(); }

void LoadingBlocker::OnReceive() {
    if (CanvasGroup* group = _canvasGroup.Get()) {
        group->SetAlpha(0.0f);
    }
    EnsureSpinner();
    _animationTweener.Play();
}

void LoadingBlocker::OnRelease() {
    _animationTweener.Pause();
    _fade.Kill();
}

void LoadingBlocker::SetProgress(float progress) {
    _progress = std::clamp(progress, 0.0f, 1.0f);
    Node* fill = _progressFill.Get();
    if (!fill) {
        return;
    }
    // The anchors alone set the width: progress 0.25 spans the left quarter of the parent.
    fill->SetAnchors({0.0f, 0.0f}, {_progress, 1.0f});
    fill->SetOffsets({0.0f, 0.0f}, {0.0f, 0.0f});
    fill->SetActive(_progress > 0.0f);
}

Task<> LoadingBlocker::Show(bool showProgress) {
    if (Node* bar = _progressSlider.Get()) {
        bar->SetActive(showProgress);
    }
    SetProgress(0.0f);
    co_await FadeTo(1.0f);
}

Task<> LoadingBlocker::Hide() { co_await FadeTo(0.0f); }

Task<> LoadingBlocker::FadeTo(float alpha) {
    CanvasGroup* group = _canvasGroup.Get();
    if (!group) {
        co_return;
    }
    // A hide that comes while the indicator still fades in takes over from where it is.
    _fade.Kill();
    // The local copy is awaited because a later FadeTo replaces _fade while this one is suspended.
    Tween fade = Tweens::Fade(group, alpha, FadeDuration);
    _fade = fade;
    co_await fade.AwaitCompletion();
}

}  // namespace orvia
