#pragma once

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/render/CanvasGroup.h"
#include "engine/tween/Tween.h"
#include "tasks/Task.h"
#include "ui/Element.h"
#include "ui/IReceiveble.h"
#include "ui/IReleasable.h"

namespace orvia {

// The full-screen loading indicator that covers a scene switch: an opaque cover with a spinner
// that turns while the indicator is in use and, for level loads, a progress bar. Taken from the
// element pool by the screen transitions (under PopupManager::Transform, beneath every popup),
// shown with Show, fed with SetProgress, hidden with Hide and handed back to the pool. Its
// template is Theme::BuildLoadingBlocker, which sets the parts. Main thread only.
class LoadingBlocker final : public Element, public virtual IReceiveble, public virtual IReleasable {
public:
    static constexpr float FadeDuration = 0.4f;
    // One turn of the spinner, in seconds.
    static constexpr float SpinDuration = 5.0f;

    // Fades the indicator in; the progress bar shows only when `showProgress`, starting at 0.
    Task<> Show(bool showProgress);
    // 0 to 1; values outside are clamped.
    void SetProgress(float progress);
    float Progress() const { return _progress; }
    Task<> Hide();

    // Alpha 0 and the spinner turning.
    void OnReceive() override;
    // The spinner stops.
    void OnRelease() override;

    bool IsSpinning() const;
    Node* Icon() const { return _icon.Get(); }
    Node* ProgressSlider() const { return _progressSlider.Get(); }
    CanvasGroup* Group() const { return _canvasGroup.Get(); }

    // The parts, set by the template: the spinner image, the bar and its fill, the fading group.
    void SetIcon(Node* icon) { _icon = icon; }
    void SetProgressSlider(Node* bar, Node* fill);
    void SetCanvasGroup(CanvasGroup* group) { _canvasGroup = group; }

    void Awake() override;

private:
    void EnsureSpinner();
    Task<> FadeTo(float alpha);

    Handle<Node> _icon;
    Handle<Node> _progressSlider;
    Handle<Node> _progressFill;
    Handle<CanvasGroup> _canvasGroup;
    Tween _animationTweener;
    Tween _fade;
    float _progress = 0.0f;
};

}  // namespace orvia
