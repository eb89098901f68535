#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "mainscreen/BaseBar.h"
#include "mainscreen/NavigationBarButton.h"

#include <memory>
#include <string>
#include <vector>

namespace orvia {

class Category;
class Node;

// The main screen's bar of category tabs: one NavigationBarButton per category, in a row that
// scrolls sideways. At most one tab is selected; selecting one (a tap, or SetSelected) turns the
// former one off, scrolls the row so that the new one is centred as far as the ends allow, and
// raises CategoryChanged with its category id. Where the row goes on past an end of the bar, the
// tabs fade out into the screen's background there ("FadeLeft", "FadeRight") instead of being
// cut off. The screen adds the tabs in the catalogue's order and clears the bar when it closes.
// Lives on the bar's scene object; main thread only.
class NavigationBar final : public BaseBar<NavigationBarButton, std::shared_ptr<Category>> {
public:
    // Canvas units of the 1080-wide reference screen.
    static constexpr float Height = 132.0f;
    static constexpr int SidePadding = 40;
    static constexpr float Spacing = 20.0f;
    // How far the row fades out at an end it goes on past.
    static constexpr float FadeWidth = 96.0f;

    // Fills `node` with the bar's look: a clipping, sideways-scrolling view over the row
    // "Content", which places the tabs from the left, and the two edge fades over it; adds this
    // component, wired to them.
    static NavigationBar* Build(Node& node);

    // A tab was selected, with its category id.
    Event<std::string> CategoryChanged;

    // The id of the selected tab's category; empty while none is selected.
    std::string Current() const;
    NavigationBarButton* SelectedButton() const { return _selectedButton.Get(); }
    // The category ids of the tabs, in the order of Items.
    const std::vector<std::string>& Categories() const { return _categories; }

    // Selects `button`: the former tab goes off, this one on, and CategoryChanged is raised.
    void SetCurrentCategory(NavigationBarButton* button);
    // Selects the tab at `index` of Items and centres it; nothing for an index without a tab.
    void SetSelected(int index);
    // Selects the tab of the category `id` and centres it; nothing when no tab shows it.
    void SetSelected(const std::string& id);

    void SetFades(Node* left, Node* right);

protected:
    // Shows the fade of each end the row goes on past.
    void LateUpdate() override;
    void OnItemAdded(NavigationBarButton* button) override;
    void OnItemRemoved(NavigationBarButton* button) override;

private:
    Handle<NavigationBarButton> _selectedButton;
    Handle<Node> _fadeLeft;
    Handle<Node> _fadeRight;
    std::vector<std::string> _categories;
    // Each tab with its Selected subscription, parallel to _categories.
    struct Registration {
        Handle<NavigationBarButton> button;
        SubscriptionId selected = 0;
    };
    std::vector<Registration> _registrations;
};

}  // namespace orvia
