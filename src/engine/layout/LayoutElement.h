#pragma once

#include "engine/core/Component.h"
#include "engine/layout/ILayoutElement.h"

namespace orvia {

// Fixed layout sizes for its node, overriding what the node's texts and images report (its
// priority, 1 by default, is above theirs). A value below zero leaves that size to the others.
// IgnoreLayout takes the node out of its parent's layout group altogether. Every change marks
// the parent's layout for the next layout pass.
// Owned by its node; main thread only.
class LayoutElement final : public Component, public ILayoutElement {
public:
    LayoutElement() = default;
    LayoutElement(float preferredWidth, float preferredHeight)
        : _preferredWidth(preferredWidth), _preferredHeight(preferredHeight) {}

    float MinWidth() const override { return _minWidth; }
    float MinHeight() const override { return _minHeight; }
    float PreferredWidth() const override { return _preferredWidth; }
    float PreferredHeight() const override { return _preferredHeight; }
    float FlexibleWidth() const override { return _flexibleWidth; }
    float FlexibleHeight() const override { return _flexibleHeight; }
    int LayoutPriority() const override { return _layoutPriority; }
    bool IgnoreLayout() const override { return _ignoreLayout; }

    void SetMinWidth(float value) { SetProperty(_minWidth, value); }
    void SetMinHeight(float value) { SetProperty(_minHeight, value); }
    void SetPreferredWidth(float value) { SetProperty(_preferredWidth, value); }
    void SetPreferredHeight(float value) { SetProperty(_preferredHeight, value); }
    void SetFlexibleWidth(float value) { SetProperty(_flexibleWidth, value); }
    void SetFlexibleHeight(float value) { SetProperty(_flexibleHeight, value); }
    void SetLayoutPriority(int value) { SetProperty(_layoutPriority, value); }
    void SetIgnoreLayout(bool value) { SetProperty(_ignoreLayout, value); }

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }

private:
    template <typename T>
    void SetProperty(T& field, T value) {
        if (field != value) {
            field = value;
            SetDirty();
        }
    }
    void SetDirty();

    float _minWidth = -1.0f;
    float _minHeight = -1.0f;
    float _preferredWidth = -1.0f;
    float _preferredHeight = -1.0f;
    float _flexibleWidth = -1.0f;
    float _flexibleHeight = -1.0f;
    int _layoutPriority = 1;
    bool _ignoreLayout = false;
};

}  // namespace orvia
