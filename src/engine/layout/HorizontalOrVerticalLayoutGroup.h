#pragma once

#include "engine/layout/LayoutGroup.h"

namespace orvia {

// The shared workings of HorizontalLayoutGroup and VerticalLayoutGroup: children in one line
// along the main axis, separated by Spacing, each filling the group across the other axis as
// far as its sizes allow.
//
// Along the main axis a child gets its minimum size when the group is at its total minimum, its
// preferred size at the total preferred, a blend in between, and above that a share of the
// surplus in proportion to its flexible size. With ControlsChild* off the group leaves the
// child's size as it is and only places it; with ForcesChildExpand* on every child counts as at
// least 1 flexible. UsesChildScale* makes the group lay children out by their scaled size.
//
// Owned by its node; main thread only.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { SetProperty(_spacing, spacing); }

    bool ControlsChildWidth() const { return _controlsChildWidth; }
    void SetControlsChildWidth(bool value) { SetProperty(_controlsChildWidth, value); }
    bool ControlsChildHeight() const { return _controlsChildHeight; }
    void SetControlsChildHeight(bool value) { SetProperty(_controlsChildHeight, value); }

    bool ForcesChildExpandWidth() const { return _forcesChildExpandWidth; }
    void SetForcesChildExpandWidth(bool value) { SetProperty(_forcesChildExpandWidth, value); }
    bool ForcesChildExpandHeight() const { return _forcesChildExpandHeight; }
    void SetForcesChildExpandHeight(bool value) { SetProperty(_forcesChildExpandHeight, value); }

    bool UsesChildScaleWidth() const { return _usesChildScaleWidth; }
    void SetUsesChildScaleWidth(bool value) { SetProperty(_usesChildScaleWidth, value); }
    bool UsesChildScaleHeight() const { return _usesChildScaleHeight; }
    void SetUsesChildScaleHeight(bool value) { SetProperty(_usesChildScaleHeight, value); }

    // Lays the children out from the last to the first sibling.
    bool IsReverseArrangement() const { return _reverseArrangement; }
    void SetReverseArrangement(bool value) { SetProperty(_reverseArrangement, value); }

    bool IsVertical() const { return _isVertical; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool isVertical) : _isVertical(isVertical) {}

    void ComputeAlongAxis(int axis) override;

private:
    struct ChildSizes {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
    };
    ChildSizes SizesOf(std::size_t index, int axis) const;
    void CalculateAlongAxis(int axis);
    bool ControlsSize(int axis) const { return axis == 0 ? _controlsChildWidth : _controlsChildHeight; }
    bool ForcesExpand(int axis) const {
        return axis == 0 ? _forcesChildExpandWidth : _forcesChildExpandHeight;
    }
    bool UsesScale(int axis) const { return axis == 0 ? _usesChildScaleWidth : _usesChildScaleHeight; }

    bool _isVertical;
    float _spacing = 0.0f;
    bool _controlsChildWidth = true;
    bool _controlsChildHeight = true;
    bool _forcesChildExpandWidth = true;
    bool _forcesChildExpandHeight = true;
    bool _usesChildScaleWidth = false;
    bool _usesChildScaleHeight = false;
    bool _reverseArrangement = false;
};

}  // namespace orvia
