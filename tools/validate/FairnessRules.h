#pragma once

#include "content/BundleDocument.h"
#include "image/ImageOps.h"
#include "image/Surface.h"

#include <optional>
#include <string>
#include <vector>

namespace orvia {

// The limits a fair level keeps. Sizes are reference pixels of the 1080 × 1920 phone canvas at
// zoom 1, where the level screen leaves the picture a field of 1080 × 1432 (the bars and the
// ad band take the rest).
struct FairnessLimits {
    static constexpr float PhoneFieldWidth = 1080.0f;
    static constexpr float PhoneFieldHeight = 1432.0f;

    float MinLongSide = 56.0f;       // the item's long side on the phone
    float MinAreaSide = 30.0f;       // the side of a square as large as its opaque pixels
    float MinVisibleShare = 0.7f;    // of its pixels, not covered by decoys or masks
    float MaxIconDifference = 22.0f; // mean channel difference between icon and look (0..255)
    float MinIconShape = 0.72f;      // overlap of their silhouettes (intersection over union)
};

// One item as the rules see it: the look (the object as it appears on the picture, without a
// found outline) with its top-left corner on the picture, the rectangle that takes its taps, and
// its list icon. `RotationHint` is the turn recorded by the composer, when there is one.
struct FairnessItem {
    std::string Id;
    std::string Object;
    const Surface* Look = nullptr;
    int LookX = 0;
    int LookY = 0;
    PixelRect TapRect;
    const Surface* Icon = nullptr;
    std::optional<float> RotationHint;
};

struct FairnessMask {
    const Surface* Image = nullptr;
    int X = 0;  // top-left corner on the picture
    int Y = 0;
};

// A level laid out for the checks. Surfaces are borrowed; the caller keeps them alive.
struct FairnessScene {
    BundleLevelKind Kind = BundleLevelKind::Plain;
    const Surface* Picture = nullptr;
    std::vector<FairnessItem> Items;
    std::vector<FairnessMask> Masks;
    // Family names of the objects the decoys were drawn from (empty when nobody recorded them).
    std::vector<std::string> DecoyObjects;
};

// The measures of one item; a negative value was not measured.
struct ItemFairness {
    float LongSide = 0.0f;  // reference pixels on the phone at zoom 1
    float AreaSide = 0.0f;
    float VisibleShare = -1.0f;
    float IconDifference = -1.0f;
    float IconShape = -1.0f;
    float Contrast = -1.0f;  // 0..1, the look against the picture around it
};

enum class FairnessRule { TooSmall, Covered, Overlapping, DecoyLikeItem, IconMismatch };

struct FairnessProblem {
    std::size_t Item = 0;
    FairnessRule Rule = FairnessRule::TooSmall;
    std::string Message;
};

struct FairnessResult {
    std::vector<ItemFairness> Items;
    std::vector<FairnessProblem> Problems;

    float MinVisibleShare() const;
    float MinLongSide() const;
    float MeanContrast() const;
    float MaxIconDifference() const;
};

// The rules that keep a hidden-object level fair: every item large enough on a phone at zoom 1,
// mostly visible, apart from every other item, unlike every decoy, and shown in the strip the
// way it looks in the picture (same colours, the same turn or upright). The scene composer runs
// them on what it made and the validator on what it reads, so both judge alike. Stateless; any
// thread.
class FairnessRules {
public:
    // The scale from picture pixels to phone reference pixels at zoom 1: the picture covers the
    // phone's field the way the level screen lays it out.
    static float PhoneScale(int pictureWidth, int pictureHeight);

    static FairnessResult Check(const FairnessScene& scene, const FairnessLimits& limits = {});

    // The share of the look's inner pixels that the picture shows unchanged at (x, y) (plain levels).
    static float VisibleOnPicture(const Surface& picture, const Surface& look, int x, int y);
    // The share of the look's pixels that no mask covers (vanishing levels).
    static float VisibleUnderMasks(const Surface& look, int x, int y, const std::vector<FairnessMask>& masks);
    // How far the icon differs from the look: the best of the candidate turns. `shape` gets the
    // silhouettes' overlap of that turn.
    static float IconDifference(const Surface& icon, const Surface& look, std::optional<float> rotationHint,
                                float& shape);
    static float Contrast(const Surface& picture, const Surface& look, int x, int y);

    static const char* RuleName(FairnessRule rule);
};

}  // namespace orvia
