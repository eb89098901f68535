#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "mainscreen/BaseBarButton.h"
#include "ui/IReleasable.h"

#include <memory>
#include <string>

namespace orvia {

class Category;
class Node;
class Text;

// One category tab of the main screen's tab bar (NavigationBar): a pill with the category's
// localized name. The selected tab is filled with the accent and its name turns white; it is not
// interactive, so tapping the tab that is already selected does nothing. A tap on another tab
// selects it and raises Selected; the bar then turns the former tab off and tells the screen.
// Its node is named "Category <id>" while it shows a category.
//
// A pooled element: the template "NavigationBarButton" (Build) makes its parts, and the pool
// drops its Selected handlers when it goes back (OnRelease). Owned by its node; main thread only.
class NavigationBarButton final : public BaseBarButton<std::shared_ptr<Category>>, public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "NavigationBarButton";
    // Canvas units of the 1080-wide reference screen.
    static constexpr float Height = 96.0f;
    static constexpr int SidePadding = 44;
    static constexpr float LabelSize = 40.0f;

    // The look: the pill, its label and this component with its button.
    static void Build(Node& node);

    // The player picked this tab (or the bar was told to select it), with the tab.
    Event<NavigationBarButton*> Selected;

    // The id of the category shown; empty when none is bound.
    std::string Id() const;
    bool IsSelected() const { return _isSelected; }
    // A selected tab is filled, shows a white name and takes no taps; an unselected one is the
    // other way round.
    void SetSelected(bool isSelected);

    Text* Label() const { return _label.Get(); }
    void SetLabel(Text* label);

    void OnClick() override;
    void OnRelease() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnSetData(const std::shared_ptr<Category>& data) override;

private:
    void ShowSelected(bool isSelected);
    void ShowName();

    Handle<Text> _label;
    bool _isSelected = false;
    SubscriptionId _languageChanged = 0;
};

}  // namespace orvia
