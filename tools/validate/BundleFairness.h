#pragma once

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "pack/SceneRecord.h"
#include "validate/FairnessRules.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

// What the validator learnt about one level's fairness and difficulty, for `validate --report`.
struct LevelFairnessSummary {
    std::string File;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::optional<SceneRecord> Scene;
    FairnessResult Result;
    std::size_t ItemCount = 0;
    // Whether the items' looks were known, so cover and icons could be judged.
    bool HasLooks = false;
};

// Runs the fairness rules on one opened bundle: decodes the picture and the atlas pages, cuts
// every item's look (the composer's recorded look for a plain level, the sprite itself for a
// vanishing one), icon and tap rectangle, and the masks, and reports each broken rule through
// `report` (key below "Bundle.asset", message). Items whose sprites do not fit their images or
// that land off the picture are left to the validator's other checks. Reads only; any thread.
class BundleFairness {
public:
    using ProblemSink = std::function<void(const std::string& key, const std::string& message)>;

    static LevelFairnessSummary Check(const BundleArchive& archive, const BundleDocument& document,
                                      std::string_view assetText, const ProblemSink& report,
                                      const FairnessLimits& limits = {});

    // One line a level (after a heading): kind, theme, rank, decoys, masks, decoy density, items,
    // the smallest item's long side on a phone, the least visible share, and the contrast set
    // and measured. Levels without a scene record show dashes where nothing was recorded.
    static std::string ReportTable(const std::vector<LevelFairnessSummary>& levels);
};

}  // namespace orvia
