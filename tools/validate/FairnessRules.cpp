/*
 * Measures how well a player on a phone can find and recognise the items of a level, and turns
 * measures outside the limits into worded problems. Check drives it: it takes one scale for the
 * whole picture, then gives an item with a look its size, visible share, contrast and, if it has
 * an icon, the icon's difference. Tap rectangles and object names are compared afterwards, with or
 * without a look. The measuring methods work on borrowed surfaces and return plain numbers, so
 * they can be called alone and in any order. A negative measure means "not measured", and the
 * summaries of FairnessResult depend on that.
 */
#include "validate/FairnessRules.h"

#include "engine/render/CanvasScaler.h"
#include "level/LevelScreenView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvia {

// The phone field the rules judge sizes on is the level screen's own, with the banner's band.
static_assert(FairnessLimits::PhoneFieldWidth == CanvasScaler::DefaultReferenceResolution.x);
// The header holds the field size as plain constants, so a changed bar or banner height stops the
// build here instead of letting sizes be judged on an outdated field.
static_assert(FairnessLimits::PhoneFieldHeight == CanvasScaler::DefaultReferenceResolution.y -
                                                      LevelScreenView::TopBarHeight - LevelScreenView::BottomBarHeight -
                                                      LevelScreenView::BannerHeight);

namespace {

// A picture pixel still shows the look when one of its 3 × 3 neighbours lies this close in
// every channel: lossy JPEG and resampling move colours a little, a decoy on top moves them a lot.
constexpr int MatchTolerance = 40;
// Tested with >=, so pixels a shade below full opacity still count as solid.
constexpr std::uint8_t Solid = 250;
// Tested with > for "opaque" and <= for "not", so alpha 128 is the first that belongs to a
// silhouette.
constexpr std::uint8_t Half = 127;

// An inner pixel is solid together with its four direct neighbours, which keeps blended edge
// pixels out of colour comparisons. Positions outside the surface count as not solid, so the
// outermost row and column are not inner: a fully opaque 3 × 3 look has one inner pixel.
bool IsInner(const Surface& look, int x, int y) {
    auto solid = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < look.Width() && py < look.Height() && look.PixelAt(px, py)[3] >= Solid;
    };
    return solid(x, y) && solid(x - 1, y) && solid(x + 1, y) && solid(x, y - 1) && solid(x, y + 1);
}

// The largest single channel gap decides, not the sum, and alpha is ignored: (10, 20, 30) against
// (15, 60, 30) gives 40, which still matches under MatchTolerance.
int ChannelDistance(const std::uint8_t* a, const std::uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// The comparisons are strict, so rectangles that only share an edge do not intersect: X 0 with
// width 10 and X 10 are apart.
bool Intersects(const PixelRect& a, const PixelRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// Rounded for messages only; the limits are tested on the raw share. A share of 0.696 fails a
// limit of 0.7 although both print as 70%.
std::string Percent(float share) { return std::to_string(static_cast<int>(std::lround(share * 100.0f))) + "%"; }

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", value);
    return text;
}

}  // namespace

// Unmeasured shares are skipped, as their -1 would otherwise win the minimum. With no measured
// item the result is 1.
float FairnessResult::MinVisibleShare() const {
    float least = 1.0f;
    for (const ItemFairness& item : Items) {
        if (item.VisibleShare >= 0.0f) {
            least = std::min(least, item.VisibleShare);
        }
    }
    return least;
}

// An item without a look keeps its LongSide of 0 and so pulls the minimum to 0. The empty list is
// handled first, or the float maximum would be returned.
float FairnessResult::MinLongSide() const {
    float least = Items.empty() ? 0.0f : std::numeric_limits<float>::max();
    for (const ItemFairness& item : Items) {
        least = std::min(least, item.LongSide);
    }
    return least;
}

// Needs no test for unmeasured items: their -1 cannot beat a real difference, and -1 remains when
// no icon was compared.
float FairnessResult::MaxIconDifference() const {
    float most = -1.0f;
    for (const ItemFairness& item : Items) {
        most = std::max(most, item.IconDifference);
    }
    return most;
}

// Averages the measured contrasts only, so the -1 entries neither lower the sum nor count in the
// divisor.
float FairnessResult::MeanContrast() const {
    float sum = 0.0f;
    int count = 0;
    for (const ItemFairness& item : Items) {
        if (item.Contrast >= 0.0f) {
            sum += item.Contrast;
            ++count;
        }
    }
    return count > 0 ? sum / count : -1.0f;
}

const char* FairnessRules::RuleName(FairnessRule rule) {
    switch (rule) {
        case FairnessRule::TooSmall: return "too small";
        case FairnessRule::Covered: return "covered";
        case FairnessRule::Overlapping: return "overlapping";
        case FairnessRule::DecoyLikeItem: return "decoy like the item";
        case FairnessRule::IconMismatch: return "icon unlike the item";
    }
    return "?";
}

// Sizes below 1 are raised to 1 so that the divisions stay defined. A 1080 × 1920 picture first
// fits the width at 1.0, is then too tall for 1432 and ends at 1432 / 1920, about 0.746. A 2000 ×
// 1000 picture takes the height branch and gets 1.432.
float FairnessRules::PhoneScale(int pictureWidth, int pictureHeight) {
    const float width = static_cast<float>(std::max(1, pictureWidth));
    const float height = static_cast<float>(std::max(1, pictureHeight));
    const float viewWidth = FairnessLimits::PhoneFieldWidth;
    const float viewHeight = FairnessLimits::PhoneFieldHeight;
    // The level screen fits the view to the picture, then scales the picture to cover the view.
    float fit = 0.0f;
    if (width <= height) {
        fit = viewWidth / width;
        if (fit * height > viewHeight) {
            fit = viewHeight / height;
        }
    } else {
        fit = viewHeight / height;
    }
    // A wide picture has its view cut to the field's width, so the width ratio drops and the
    // maximum below picks the height ratio. The picture's sides then reach beyond the view.
    const float originWidth = std::min(fit * width, viewWidth);
    const float originHeight = fit * height;
    return std::max(originWidth / width, originHeight / height);
}

float FairnessRules::VisibleOnPicture(const Surface& picture, const Surface& look, int x, int y) {
    int inner = 0;
    int shown = 0;
    // Resets both counters at its start, so a second pass replaces the first instead of adding to
    // it. The looser pass takes pixels of alpha 200 and up, without looking at their neighbours.
    auto count = [&](bool innerOnly) {
        inner = 0;
        shown = 0;
        for (int ly = 0; ly < look.Height(); ++ly) {
            for (int lx = 0; lx < look.Width(); ++lx) {
                if (innerOnly ? !IsInner(look, lx, ly) : look.PixelAt(lx, ly)[3] < 200) {
                    continue;
                }
                // Counted before the bounds test on purpose: a part of the look that hangs over
                // the picture's edge belongs to the total but not to the shown pixels, and so
                // lowers the share.
                ++inner;
                const int px = x + lx;
                const int py = y + ly;
                if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) {
                    continue;
                }
                const std::uint8_t* want = look.PixelAt(lx, ly);
                int best = 255;
                // The search ends after the first row of neighbours that holds a match; only
                // whether the best is within the tolerance matters, not its exact value.
                for (int dy = -1; dy <= 1 && best > MatchTolerance; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // At the picture's border the neighbours are clamped, so edge pixels are
                        // read again rather than reading outside the surface.
                        const int qx = std::clamp(px + dx, 0, picture.Width() - 1);
                        const int qy = std::clamp(py + dy, 0, picture.Height() - 1);
                        best = std::min(best, ChannelDistance(want, picture.PixelAt(qx, qy)));
                    }
                }
                shown += best <= MatchTolerance ? 1 : 0;
            }
        }
    };
    count(true);
    if (inner < 12) {
        count(false);  // a very small look has hardly any inner pixels
    }
    return inner > 0 ? static_cast<float>(shown) / inner : 0.0f;
}

float FairnessRules::VisibleUnderMasks(const Surface& look, int x, int y, const std::vector<FairnessMask>& masks) {
    const PixelRect lookRect{x, y, look.Width(), look.Height()};
    std::vector<const FairnessMask*> over;
    // Masks that do not touch the look are dropped once here, which spares the pixel loop below
    // from testing them. Entries without an image are dropped too.
    for (const FairnessMask& mask : masks) {
        if (mask.Image && Intersects(lookRect, {mask.X, mask.Y, mask.Image->Width(), mask.Image->Height()})) {
            over.push_back(&mask);
        }
    }
    int total = 0;
    int shown = 0;
    for (int ly = 0; ly < look.Height(); ++ly) {
        for (int lx = 0; lx < look.Width(); ++lx) {
            if (look.PixelAt(lx, ly)[3] <= Half) {
                continue;
            }
            ++total;
            // The light let through is multiplied over stacked masks, so several faint ones can
            // hide a pixel together. Two masks of alpha 77 let through about 0.70 each but 0.49
            // together, which counts as covered.
            float through = 1.0f;
            for (const FairnessMask* mask : over) {
                const int mx = x + lx - mask->X;
                const int my = y + ly - mask->Y;
                if (mx >= 0 && my >= 0 && mx < mask->Image->Width() && my < mask->Image->Height()) {
                    through *= 1.0f - mask->Image->PixelAt(mx, my)[3] / 255.0f;
                }
            }
            shown += through > 0.5f ? 1 : 0;
        }
    }
    return total > 0 ? static_cast<float>(shown) / total : 0.0f;
}

// Crops look and icon to their opaque bounds, brings both to one size and tries the icon at
// several turns. The colour difference of the best turn is returned and its silhouette overlap
// goes into shape. If either has no opaque pixel, or no turn leaves any, the result is 255 with a
// shape of 0.
float FairnessRules::IconDifference(const Surface& icon, const Surface& look, std::optional<float> rotationHint,
                                    float& shape) {
    shape = 0.0f;
    const PixelRect lookBounds = ImageOps::OpaqueBounds(look, Half);
    const PixelRect iconBounds = ImageOps::OpaqueBounds(icon, Half);
    if (lookBounds.IsEmpty() || iconBounds.IsEmpty()) {
        return 255.0f;
    }
    // Compare at half the look's size (at least 12 px long): both are averaged down alike, so the
    // fine detail that two resamplings draw a little differently does not count, colours do.
    const float shrink = std::min(1.0f, std::max(0.5f, 12.0f / std::max(lookBounds.Width, lookBounds.Height)));
    // A 100 × 40 look is compared at 50 × 20, a 16 × 8 one at 12 × 6, and one of 10 px keeps its
    // size because shrink is capped at 1.
    const int width = std::max(1, static_cast<int>(std::lround(lookBounds.Width * shrink)));
    const int height = std::max(1, static_cast<int>(std::lround(lookBounds.Height * shrink)));
    const Surface target = ImageOps::Resize(ImageOps::Crop(look, lookBounds), width, height);
    // The box for turning is at least twice the comparison's long side, so the icon is turned at a
    // finer scale than it is compared at.
    const int box = std::max(64, 2 * std::max(width, height));
    const Surface base = ImageOps::FitInside(ImageOps::Crop(icon, iconBounds), box, box);

    // Upright is tried first even when a hint exists, since an icon may be drawn unturned. Without
    // a hint there are 19 candidates: 0 and both directions of 5 to 45 degrees.
    std::vector<float> turns{0.0f};
    if (rotationHint) {
        turns.push_back(*rotationHint);
    } else {
        for (int step = 5; step <= 45; step += 5) {
            turns.push_back(static_cast<float>(step));
            turns.push_back(static_cast<float>(-step));
        }
    }
    float bestScore = std::numeric_limits<float>::max();
    float bestDifference = 255.0f;
    for (const float turn : turns) {
        const Surface turned = std::abs(turn) < 0.01f ? base.Clone() : ImageOps::Rotate(base, turn);
        // Turning changes the extent of the opaque pixels, so the bounds are taken again. The crop
        // is then stretched to exactly width × height, which lets the loops below read both
        // surfaces at the same coordinates.
        const PixelRect bounds = ImageOps::OpaqueBounds(turned, Half);
        if (bounds.IsEmpty()) {
            continue;
        }
        const Surface candidate = ImageOps::Resize(ImageOps::Crop(turned, bounds), width, height);
        // Silhouettes agree where a pixel of one has a pixel of the other within one pixel, so
        // resampling's half-pixel shifts do not count against a thin object.
        auto near = [&](const Surface& surface, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = x + dx;
                    const int qy = y + dy;
                    if (qx >= 0 && qy >= 0 && qx < width && qy < height && surface.PixelAt(qx, qy)[3] > Half) {
                        return true;
                    }
                }
            }
            return false;
        };
        int both = 0;
        int either = 0;
        double difference = 0.0;
        int compared = 0;
        // A thin or tiny look has few inner pixels; then its whole silhouette is compared.
        double looseDifference = 0.0;
        int looseCompared = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* a = target.PixelAt(x, y);
                const std::uint8_t* b = candidate.PixelAt(x, y);
                const bool inA = a[3] > Half;
                const bool inB = b[3] > Half;
                // Both silhouettes vote with their own pixels. If 90 of 100 look pixels and all 80
                // icon pixels have a partner nearby, the overlap is 170 / 180, about 0.94.
                both += (inA && near(candidate, x, y) ? 1 : 0) + (inB && near(target, x, y) ? 1 : 0);
                either += (inA ? 1 : 0) + (inB ? 1 : 0);
                if (a[3] > Half && b[3] > Half) {
                    const double d = (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
                    // The strict comparison leaves out blended edges, where the background's
                    // colour or the resampling would count as a difference.
                    if (IsInner(target, x, y) && b[3] >= Solid) {
                        difference += d;
                        ++compared;
                    }
                    looseDifference += d;
                    ++looseCompared;
                }
            }
        }
        const float overlap = either > 0 ? static_cast<float>(both) / either : 0.0f;
        // Fewer than 6 inner pixels are too few for a mean, so the loose one steps in; with no
        // shared pixel at all the difference is the maximum of 255.
        const float mean = compared >= 6        ? static_cast<float>(difference / compared)
                           : looseCompared > 0 ? static_cast<float>(looseDifference / looseCompared)
                                               : 255.0f;
        // One percent of missing overlap weighs as much as one step of colour. A turn with mean 10
        // and overlap 0.9 scores 20 and beats mean 5 with overlap 0.7, which scores 35; the
        // returned difference is then 10, not the smaller 5. On a tie the earlier turn stays.
        const float score = mean + (1.0f - overlap) * 100.0f;
        if (score < bestScore) {
            bestScore = score;
            bestDifference = mean;
            shape = overlap;
        }
    }
    return bestDifference;
}

// Compares the mean colour of the look's solid pixels with the mean colour of the picture around
// it. Returns -1 when either side has no pixels to average.
float FairnessRules::Contrast(const Surface& picture, const Surface& look, int x, int y) {
    double item[3] = {0, 0, 0};
    int itemCount = 0;
    for (int ly = 0; ly < look.Height(); ++ly) {
        for (int lx = 0; lx < look.Width(); ++lx) {
            const std::uint8_t* p = look.PixelAt(lx, ly);
            if (p[3] >= Solid) {
                item[0] += p[0];
                item[1] += p[1];
                item[2] += p[2];
                ++itemCount;
            }
        }
    }
    // The ring reaches out by 30% of the look's long side, cut to whole pixels, but by at least 2:
    // a long side of 64 gives 19.
    const int reach = std::max(2, static_cast<int>(std::max(look.Width(), look.Height()) * 0.3f));
    double ring[3] = {0, 0, 0};
    int ringCount = 0;
    for (int py = std::max(0, y - reach); py < std::min(picture.Height(), y + look.Height() + reach); ++py) {
        for (int px = std::max(0, x - reach); px < std::min(picture.Width(), x + look.Width() + reach); ++px) {
            const int lx = px - x;
            const int ly = py - y;
            // Pixels the look touches even faintly are left out of the ring, so its soft edge does
            // not count as surroundings. Holes and clear corners inside the look's rectangle do
            // count.
            const bool onLook = lx >= 0 && ly >= 0 && lx < look.Width() && ly < look.Height() && look.PixelAt(lx, ly)[3] >= 8;
            if (onLook) {
                continue;
            }
            const std::uint8_t* p = picture.PixelAt(px, py);
            ring[0] += p[0];
            ring[1] += p[1];
            ring[2] += p[2];
            ++ringCount;
        }
    }
    if (itemCount == 0 || ringCount == 0) {
        return -1.0f;
    }
    double distance = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = item[k] / itemCount - ring[k] / ringCount;
        distance += d * d;
    }
    // The distance over three channels can exceed 255, as black against white does, hence the cap
    // at 1. A gap of 51 in all three channels gives about 0.35.
    return static_cast<float>(std::min(1.0, std::sqrt(distance) / 255.0));
}

// Problems refer to items by their index in the scene, and one item can collect several. A scene
// without a picture returns an empty result, with neither measures nor problems.
FairnessResult FairnessRules::Check(const FairnessScene& scene, const FairnessLimits& limits) {
    FairnessResult result;
    if (!scene.Picture) {
        return result;
    }
    const float scale = PhoneScale(scene.Picture->Width(), scene.Picture->Height());
    auto problem = [&](std::size_t index, FairnessRule rule, std::string message) {
        result.Problems.push_back({index, rule, std::move(message)});
    };
    for (std::size_t i = 0; i < scene.Items.size(); ++i) {
        const FairnessItem& item = scene.Items[i];
        ItemFairness measure;
        const std::string name = "item \"" + item.Id + "\"";
        // Without a look the pixel measures keep their defaults and raise no problem; the tap
        // rectangle and the object name are still checked below.
        if (item.Look) {
            const Surface& look = *item.Look;
            const PixelRect bounds = ImageOps::OpaqueBounds(look, Half);
            int opaque = 0;
            for (int y = 0; y < look.Height(); ++y) {
                for (int x = 0; x < look.Width(); ++x) {
                    opaque += look.PixelAt(x, y)[3] > Half ? 1 : 0;
                }
            }
            measure.LongSide = std::max(bounds.Width, bounds.Height) * scale;
            measure.AreaSide = std::sqrt(static_cast<float>(opaque)) * scale;
            // Both sizes must hold, because a thin object can be long and still hard to see. At
            // scale 0.746 a solid 100 × 10 bar is about 75 px long but only 24 px across, so it
            // fails the default 30.
            if (measure.LongSide < limits.MinLongSide || measure.AreaSide < limits.MinAreaSide) {
                problem(i, FairnessRule::TooSmall,
                        name + " is " + Number(measure.LongSide) + " px long and " + Number(measure.AreaSide) +
                            " px across on a phone at zoom 1 (at least " + Number(limits.MinLongSide) + " and " +
                            Number(limits.MinAreaSide) + ")");
            }
            // In a plain level the look is searched for in the picture's own pixels, so anything
            // painted over it counts as cover. In other kinds only the scene's masks are
            // considered.
            measure.VisibleShare = scene.Kind == BundleLevelKind::Plain
                                       ? VisibleOnPicture(*scene.Picture, look, item.LookX, item.LookY)
                                       : VisibleUnderMasks(look, item.LookX, item.LookY, scene.Masks);
            if (measure.VisibleShare < limits.MinVisibleShare) {
                problem(i, FairnessRule::Covered,
                        name + " shows " + Percent(measure.VisibleShare) + " of itself (at least " +
                            Percent(limits.MinVisibleShare) + "): " +
                            (scene.Kind == BundleLevelKind::Plain ? "the picture does not show it there"
                                                                  : "masks cover the rest"));
            }
            // Recorded as a measure only; no limit is applied to it here.
            measure.Contrast = Contrast(*scene.Picture, look, item.LookX, item.LookY);
            if (item.Icon) {
                float shape = 0.0f;
                measure.IconDifference = IconDifference(*item.Icon, look, item.RotationHint, shape);
                measure.IconShape = shape;
                // Either limit alone is enough for a mismatch: the right colours in the wrong
                // outline fail just as the right outline in other colours does.
                if (measure.IconDifference > limits.MaxIconDifference || shape < limits.MinIconShape) {
                    problem(i, FairnessRule::IconMismatch,
                            "the icon of " + name + " does not look like the item in the picture (colour difference " +
                                Number(measure.IconDifference) + ", at most " + Number(limits.MaxIconDifference) +
                                "; shape overlap " + Percent(shape) + ", at least " + Percent(limits.MinIconShape) + ")");
                }
            }
        }
        // Only earlier items are visited, so an overlapping pair is reported once, under the later
        // item.
        for (std::size_t j = 0; j < i; ++j) {
            if (!item.TapRect.IsEmpty() && Intersects(item.TapRect, scene.Items[j].TapRect)) {
                problem(i, FairnessRule::Overlapping, name + " overlaps item \"" + scene.Items[j].Id + "\"");
            }
        }
        // An item without an object name is matched against the decoys by its id.
        const std::string& object = item.Object.empty() ? item.Id : item.Object;
        if (std::find(scene.DecoyObjects.begin(), scene.DecoyObjects.end(), object) != scene.DecoyObjects.end()) {
            problem(i, FairnessRule::DecoyLikeItem, "decoys of the scene are the same object as " + name + " (" + object + ")");
        }
        // Pushed for items without a look as well, which keeps result.Items in step with
        // scene.Items and the problem indexes valid for both.
        result.Items.push_back(measure);
    }
    return result;
}

}  // namespace orvia
