#pragma once

#include "content/BundleDocument.h"
#include "image/Surface.h"
#include "pack/LevelSource.h"
#include "pack/SceneRecord.h"
#include "validate/FairnessRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvia {

// One object a scene can draw — an emoji glyph, an author's item image or a decoy image — at its
// full size with two smaller copies to resample from, so a small decoy never averages a large
// image. Made once, then only read (by any number of threads).
struct SceneObject {
    std::string Id;
    std::string Family;
    Surface Image;
    Surface Half;
    Surface Quarter;

    static SceneObject Make(std::string id, std::string family, Surface image);
    // The smallest copy at least `longSide` pixels long (the full image when none is).
    const Surface& SourceFor(float longSide) const;
};

struct SceneRequest {
    std::string Name;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::string Theme;
    std::uint64_t Seed = 1;
    Surface Picture;
    // The listed items, in list order; their ids become the item ids.
    std::vector<const SceneObject*> Items;
    // What decoys are drawn from, besides shapes cut out of `CutOutSources`.
    std::vector<const SceneObject*> Decoys;
    // Objects from elsewhere drawn now and then among the decoys, so not every object but the
    // items comes up again and again.
    std::vector<const SceneObject*> Accents;
    float AccentShare = 0.3f;
    std::vector<const Surface*> CutOutSources;
    float CutOutShare = 0.14f;
    SceneDifficulty Difficulty;
    int PictureQuality = 90;
    int IconSize = 128;
    FairnessLimits Limits;
};

struct SceneOutcome {
    LevelSource Source;
    FairnessResult Fairness;
    int DecoyCount = 0;
    int MaskCount = 0;
};

// Builds a hidden-object scene over a photograph: hundreds of decoys, scattered with a density
// that comes and goes, overlapping, turned and scaled, each with a soft shadow and its colours
// drawn toward the picture beneath it; the listed items lie among them in the same style, some
// partly under decoys. In a plain level everything is painted into the picture and the item's
// found look is its look with an outline or a glow; in a vanishing level the items stay sprites
// and the decoys that lie over them become the masks. The item icons are the items' own look,
// upright. The fairness rules are enforced while placing and checked on the encoded picture
// before the level is handed back. Deterministic for a seed; one call per thread, any thread.
class SceneComposer {
public:
    // Density, item size and contrast for a level at `rank` (0 the first, easiest level, 1 the last).
    static SceneDifficulty DifficultyFor(float rank);

    static bool Compose(SceneRequest request, SceneOutcome& outcome, std::string& error);
};

}  // namespace orvia
