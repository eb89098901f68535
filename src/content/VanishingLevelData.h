#pragma once

#include "content/LevelData.h"
#include "content/MaskItem.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvia {

// The level data of a vanishing level: every item is drawn over the picture and disappears once
// found, and pieces of scenery (EnvironmentsItems, drawn in list order) partly cover some of
// them. An empty mask list still makes a vanishing level. Made by LevelData::ParseFrom; owned
// like any LevelData. Main thread only.
class VanishingLevelData final : public LevelData {
public:
    VanishingLevelData(std::string name, std::shared_ptr<Sprite> background, std::vector<HiddenItem> items,
                       std::vector<MaskItem> environmentsItems)
        : LevelData(std::move(name), std::move(background), std::move(items)),
          _environmentsItems(std::move(environmentsItems)) {}

    BundleLevelKind Kind() const override { return BundleLevelKind::Vanishing; }

    const std::vector<MaskItem>& EnvironmentsItems() const { return _environmentsItems; }

private:
    std::vector<MaskItem> _environmentsItems;
};

}  // namespace orvia
