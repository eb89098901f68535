#pragma once

#include "engine/core/Component.h"

namespace orvia {

// Fades and gates a whole subtree: the renderer multiplies every graphic below by Alpha (and
// by any canvas group above), and the event system skips the subtree when it does not block
// raycasts or is not interactable.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace orvia
