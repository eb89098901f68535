#pragma once

#include "content/CategoryData.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "mainscreen/CategoryContainer.h"
#include "mainscreen/CategoryNavigatorBar.h"
#include "mainscreen/CategoryScroll.h"
#include "mainscreen/Roulette.h"

#include <memory>
#include <string>

namespace orvia {

class Node;

// The banner carousel at the top of the main screen: the catalogue's banners in an endless
// ring, the middle one shown whole and its neighbours peeking in at the sides, with a row of page
// dots under it that marks the banner in the middle. A tap on a banner reports "categoryopen"
// with its category id and raises CategoryChanged with it, which the main screen answers by
// switching to that category.
//
// The main screen adds the banners (AddItem, in DataMap::Banners order), calls Arrange once the
// layout has settled, and calls Clear when it closes. Build makes the carousel's layout; the
// pool needs the "CategoryContainer" template (RegisterTemplates) and an entry for it and for the
// "Blocker" in its asset. Lives on the carousel's scene object; main thread only.
class CategoryRoulette final : public Roulette<std::shared_ptr<CategoryData>, CategoryContainer> {
public:
    // Canvas units of the 1080-wide reference screen: the banners' band and the dots under it.
    static constexpr float Height = 560.0f;
    static constexpr float ScrollHeight = 504.0f;
    static constexpr float NavigatorHeight = 40.0f;

    // Registers the banner container's pool template (idempotent).
    static void RegisterTemplates();
    // Fills `node` (stretched along the top of its parent) with the drag area "Scroll" and its
    // "Scroll/Content", the page dots "Navigator" and this component, wired together.
    static CategoryRoulette* Build(Node& node);

    CategoryNavigatorBar* CategoryNavigator() const { return _categoryNavigator.Get(); }
    void SetCategoryNavigator(CategoryNavigatorBar* navigator) { _categoryNavigator = navigator; }

    // A banner was tapped, with its category id.
    Event<std::string> CategoryChanged;

    // Adds the banner and a page dot for it.
    void AddItem(std::shared_ptr<CategoryData> data) override;
    // As the carousel, then the dot of the current banner lights.
    void Arrange() override;
    void SetIndex(int index) override;
    // As the carousel, then the banners and the dots go too.
    void Clear() override;

protected:
    void OnClick(const std::string& id) override;

private:
    void LightCurrentCircle();

    Handle<CategoryNavigatorBar> _categoryNavigator;
};

}  // namespace orvia
