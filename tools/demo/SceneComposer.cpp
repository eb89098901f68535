/*
 * Builds one find-the-object level from a background picture, a list of items to find and stocks
 * of decoy objects. Compose places the items first, scatters decoys around them, drops decoys that
 * would hide too much of an item, then paints, encodes and checks the result, repeating the
 * painting when the check finds an item covered. The placements vector is the shared state: its
 * entries refer to each other by index, are painted in order of depth, and are marked as dropped
 * instead of erased. In a plain level the items are painted into the picture; otherwise they and
 * the decoys lying over them stay separate images. A single seeded generator drives the choices,
 * so the order of its calls is part of the result.
 */
#include "demo/SceneComposer.h"

#include "demo/DemoRandom.h"
#include "demo/ValueNoise.h"
#include "image/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace orvia {

namespace {

constexpr float Pi = 3.14159265f;
// Decoys at least this long (picture pixels) are worth drawing.
constexpr float SmallestDecoy = 5.0f;
// Upper bound on the decoys kept as separate images over the items of a scene that is not plain;
// those beyond it are dropped.
constexpr int MaxMasks = 40;

// One object lying on the picture, item or decoy. The centre, long side and rotation are chosen
// first; Sprite comes from them, and the tint, corners and shadow come from Sprite.
struct Placement {
    const SceneObject* Object = nullptr;  // nullptr: a cut-out
    Surface CutOut;
    // Index into the request's items, or -1 for a decoy; later loops tell the two apart by this
    // sign alone.
    int Item = -1;
    // Larger lies higher. It sets the painting order and decides which decoys can cover an item.
    float Depth = 0.0f;
    float CentreX = 0.0f;
    float CentreY = 0.0f;
    // Length of the longer side before rotation, in picture pixels; a rotated Sprite can be larger
    // than this.
    float LongSide = 0.0f;
    float Rotation = 0.0f;
    Rgba Tint{};
    float TintAmount = 0.0f;
    Surface Sprite;
    Surface Shadow;
    int X = 0;  // the sprite's top-left corner on the picture
    int Y = 0;
    int ShadowX = 0;
    int ShadowY = 0;
    // Set on a decoy that overlaps an item in a scene that is not plain: it is delivered as its
    // own image and not painted into the picture.
    bool IsMask = false;
    // Takes the placement out of painting and counting while leaving it in the vector, so stored
    // indices keep their meaning.
    bool IsDropped = false;
};

// What is tracked for one item beyond its placement: the border drawn around it and how much of it
// decoys have hidden so far.
struct ItemPlan {
    // An index and not a pointer, because the placements vector goes on growing after this is set
    // and may move its elements.
    int Placement = -1;
    int Border = 0;
    bool IsGlow = false;
    // Largest share of the item's solid pixels that decoys may hide, 0.1 meaning a tenth.
    float Budget = 0.1f;
    // One flag per pixel at y * width + x, so that a pixel lying under two decoys is charged to
    // the budget once.
    std::vector<std::uint8_t> Covered;  // per sprite pixel
    int Pixels = 0;
    int CoveredPixels = 0;
};

// Rounds and clamps, so 127.6 gives 128 and 300 gives 255; a bare cast would not keep brightened
// colours in range.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }


// Reads the map at a position given as fractions of its size. The clamp matters: u = 1 would index
// one past the last column, and an extra mask may have its centre outside the picture.
Rgba Sample(const Surface& map, float u, float v) {
    const int x = std::clamp(static_cast<int>(u * map.Width()), 0, map.Width() - 1);
    const int y = std::clamp(static_cast<int>(v * map.Height()), 0, map.Height() - 1);
    return map.At(x, y);
}

// A horizontal and vertical box blur of radius r over a float plane.
void Blur(std::vector<float>& plane, int width, int height, int r) {
    // Results are collected here first because the sliding window still has to read the unblurred
    // values it is about to leave behind.
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    for (int y = 0; y < height; ++y) {
        float* row = &plane[static_cast<std::size_t>(y) * width];
        float sum = 0.0f;
        // Sums the 2r + 1 values around the first pixel, repeating the edge value for positions
        // outside the row.
        for (int x = -r; x <= r; ++x) {
            sum += row[std::clamp(x, 0, width - 1)];
        }
        for (int x = 0; x < width; ++x) {
            line[static_cast<std::size_t>(x)] = sum / (2 * r + 1);
            // Slides the window one step: the value entering on the right is added and the one
            // leaving on the left is taken off, so the cost does not grow with r. With r = 1 the
            // row 0 0 3 0 0 becomes 0 1 1 1 0.
            sum += row[std::clamp(x + r + 1, 0, width - 1)] - row[std::clamp(x - r, 0, width - 1)];
        }
        std::copy_n(line.begin(), width, row);
    }
    for (int x = 0; x < width; ++x) {
        float sum = 0.0f;
        for (int y = -r; y <= r; ++y) {
            sum += plane[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + x];
        }
        for (int y = 0; y < height; ++y) {
            line[static_cast<std::size_t>(y)] = sum / (2 * r + 1);
            sum += plane[static_cast<std::size_t>(std::clamp(y + r + 1, 0, height - 1)) * width + x] -
                   plane[static_cast<std::size_t>(std::clamp(y - r, 0, height - 1)) * width + x];
        }
        for (int y = 0; y < height; ++y) {
            plane[static_cast<std::size_t>(y) * width + x] = line[static_cast<std::size_t>(y)];
        }
    }
}

// A soft shadow of `sprite`: its silhouette blurred, `radius` larger on every side.
Surface ShadowOf(const Surface& sprite, int radius, Rgba colour, float opacity) {
    // The margin of `radius` on each side gives the blur room to fade out. It also means the
    // caller has to place the shadow `radius` further up and left than the sprite.
    const int width = sprite.Width() + radius * 2;
    const int height = sprite.Height() + radius * 2;
    std::vector<float> alpha(static_cast<std::size_t>(width) * height, 0.0f);
    for (int y = 0; y < sprite.Height(); ++y) {
        for (int x = 0; x < sprite.Width(); ++x) {
            alpha[static_cast<std::size_t>(y + radius) * width + x + radius] = sprite.PixelAt(x, y)[3] / 255.0f;
        }
    }
    // Two passes of half the radius spread as far as one full pass but fall off more softly:
    // radius 10 gives two passes of 5, which just reach the edge of the margin.
    const int pass = std::max(1, radius / 2);
    Blur(alpha, width, height, pass);
    Blur(alpha, width, height, pass);
    Surface shadow = Surface::Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float a = alpha[static_cast<std::size_t>(y) * width + x] * opacity;
            // Fainter values are left out and the pixel stays as Create made it.
            if (a > 0.002f) {
                shadow.Set(x, y, {colour.R, colour.G, colour.B, ToByte(a * 255.0f)});
            }
        }
    }
    return shadow;
}

// Resizes so that the longer side becomes `longSide`, keeping the proportions: 200 x 100 with 50
// gives 50 x 25. The floor of one pixel keeps very thin images from vanishing when the short side
// rounds to 0.
Surface Scaled(const Surface& source, float longSide) {
    const float scale = longSide / static_cast<float>(std::max(source.Width(), source.Height()));
    return ImageOps::Resize(source, std::max(1, static_cast<int>(std::lround(source.Width() * scale))),
                            std::max(1, static_cast<int>(std::lround(source.Height() * scale))));
}

// Inside-ness (0..1) of a unit-square point for one of the cut-out shapes.
float ShapeCoverage(int shape, float x, float y, float wobble) {
    const float dx = x - 0.5f;
    const float dy = y - 0.5f;
    switch (shape) {
        case 0: {  // a pebble: a wobbly ellipse
            const float angle = std::atan2(dy, dx);
            // The two waves move the edge between 0.33 and 0.51 from the centre; `wobble` shifts
            // them, so pebbles differ from one another.
            const float radius = 0.42f + 0.06f * std::sin(3.0f * angle + wobble) + 0.03f * std::sin(5.0f * angle + wobble * 2.0f);
            return std::hypot(dx, dy * 1.15f) < radius ? 1.0f : 0.0f;
        }
        case 1: {  // a leaf: where two discs overlap
            const float r = 0.62f;
            // The discs alone would meet in points about 0.54 above and below the centre, outside
            // the unit square, so the last test cuts the tips at 0.48.
            return std::hypot(dx - 0.3f, dy) < r && std::hypot(dx + 0.3f, dy) < r && std::abs(dy) < 0.48f ? 1.0f : 0.0f;
        }
        case 2: {  // a star
            const float angle = std::atan2(dy, dx) + wobble;
            // k runs from 0 to 1 five times around the circle, which makes five points reaching
            // 0.48 with notches at 0.22. Here `wobble` turns the star.
            const float k = std::cos(5.0f * angle) * 0.5f + 0.5f;
            return std::hypot(dx, dy) < 0.22f + 0.26f * k ? 1.0f : 0.0f;
        }
        default: {  // a torn scrap: a rounded square
            const float qx = std::max(std::abs(dx) - 0.3f, 0.0f);
            const float qy = std::max(std::abs(dy) - 0.3f, 0.0f);
            // Everything within 0.16 of an inner square of half-width 0.3 is inside, so the sides
            // lie at 0.46 and the corners are round.
            return std::hypot(qx, qy) < 0.16f ? 1.0f : 0.0f;
        }
    }
}

// A shape cut out of a photograph, `side` pixels across, with a thin paper rim now and then.
Surface CutOut(const Surface& photo, int side, DemoRandom& random) {
    // The crop takes 8 to 30 per cent of the photo's shorter side: 80 to 300 pixels of a photo
    // 1000 pixels high.
    const int cropSide = std::max(4, static_cast<int>(std::min(photo.Width(), photo.Height()) * random.Uniform(0.08f, 0.3f)));
    // Of a few spots, the busiest: a scrap of plain sky reads as a flat blob, not as a cut-out.
    int x = 0;
    int y = 0;
    // Below the lowest possible spread, so the first look is accepted even on a photo of one flat
    // colour.
    float busiest = -1.0f;
    for (int look = 0; look < 4; ++look) {
        const int cx = random.Range(0, std::max(0, photo.Width() - cropSide));
        const int cy = random.Range(0, std::max(0, photo.Height() - cropSide));
        float spread = 0.0f;
        Rgba first{};
        // Samples a 4 x 4 grid, k % 4 being the column and k / 4 the row; a crop of 100 is read at
        // offsets 0, 25, 50 and 75. The spread is the summed colour difference from the first
        // sample.
        for (int k = 0; k < 16; ++k) {
            const Rgba c = photo.At(std::min(photo.Width() - 1, cx + (k % 4) * cropSide / 4), std::min(photo.Height() - 1, cy + (k / 4) * cropSide / 4));
            if (k == 0) {
                first = c;
            }
            spread += std::abs(c.R - first.R) + std::abs(c.G - first.G) + std::abs(c.B - first.B);
        }
        if (spread > busiest) {
            busiest = spread;
            x = cx;
            y = cy;
        }
    }
    const float aspect = random.Uniform(0.7f, 1.0f);
    const int width = std::max(3, side);
    // The same aspect shapes both the crop and the target, so the photo is not stretched: with
    // 0.8, a 100 x 80 crop becomes 50 x 40.
    const int height = std::max(3, static_cast<int>(std::lround(side * aspect)));
    Surface cut = ImageOps::Resize(ImageOps::Crop(photo, {x, y, cropSide, static_cast<int>(cropSide * aspect)}), width, height);
    const int shape = random.Range(0, 3);
    const float wobble = random.Uniform(0.0f, 2.0f * Pi);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            float coverage = 0.0f;
            // Tests four points inside the pixel to smooth the edge. Three hits out of four on an
            // opaque pixel give an alpha of 191.
            for (int s = 0; s < 4; ++s) {
                coverage += ShapeCoverage(shape, (px + 0.25f + 0.5f * (s & 1)) / width, (py + 0.25f + 0.5f * (s >> 1)) / height, wobble);
            }
            std::uint8_t* p = cut.PixelAt(px, py);
            p[3] = ToByte(p[3] * coverage / 4.0f);
            // Lit from the top left, like the glyphs, so a flat scrap of sky still reads as a thing.
            const float light = 1.18f - 0.36f * (static_cast<float>(px) / width + static_cast<float>(py) / height) * 0.5f;
            // The factor falls from 1.18 in the top left corner to about 0.82 in the bottom right
            // one, so 200 becomes 236 or 164. ToByte holds bright values at 255.
            for (int k = 0; k < 3; ++k) {
                p[k] = ToByte(p[k] * light);
            }
        }
    }
    // Smaller scraps get no rim, as it would take up much of them. The rim is 1 pixel wide up to a
    // side of 71 and 2 from 72.
    if (side >= 16) {
        cut = ImageOps::Outline(cut, std::max(1, side / 36), {244, 238, 226, 255});
    }
    return cut;
}

PixelRect RectOf(int x, int y, const Surface& surface) { return {x, y, surface.Width(), surface.Height()}; }

// Rectangles that only touch do not intersect: one ending at X = 10 and one starting there are
// apart.
bool Intersects(const PixelRect& a, const PixelRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

PixelRect Grown(const PixelRect& rect, int by) { return {rect.X - by, rect.Y - by, rect.Width + by * 2, rect.Height + by * 2}; }

// The sprite and its shadow as one image (a vanishing item or a mask), with its top-left corner.
Surface WithShadow(const Placement& p, int& x, int& y) {
    // The box around both images is needed because the shadow sticks out on some sides and the
    // sprite may do so on others.
    const int x0 = std::min(p.X, p.ShadowX);
    const int y0 = std::min(p.Y, p.ShadowY);
    const int x1 = std::max(p.X + p.Sprite.Width(), p.ShadowX + p.Shadow.Width());
    const int y1 = std::max(p.Y + p.Sprite.Height(), p.ShadowY + p.Shadow.Height());
    Surface both = Surface::Create(x1 - x0, y1 - y0);
    // The shadow goes in first so that the sprite lies on top of it. x and y then return where the
    // joined image belongs on the picture.
    ImageOps::Composite(both, p.Shadow, p.ShadowX - x0, p.ShadowY - y0);
    ImageOps::Composite(both, p.Sprite, p.X - x0, p.Y - y0);
    x = x0;
    y = y0;
    return both;
}

}  // namespace

// Trims the empty border first, so that sizes measure the visible object, and prepares smaller
// copies for images of 48 pixels or more. Without a family the object forms one of its own under
// its id, which keeps it from serving as a decoy for itself.
SceneObject SceneObject::Make(std::string id, std::string family, Surface image) {
    SceneObject object;
    object.Id = std::move(id);
    object.Family = family.empty() ? object.Id : std::move(family);
    object.Image = ImageOps::Trim(image);
    const int side = std::max(object.Image.Width(), object.Image.Height());
    if (side >= 48) {
        object.Half = Scaled(object.Image, side * 0.5f);
        object.Quarter = Scaled(object.Image, side * 0.25f);
    }
    return object;
}

// Picks the smallest copy that is still at least 1.5 times the wanted size, so that the final
// resize shrinks with pixels to spare. For a 400-pixel image, 60 needs 90 and takes Quarter (100),
// 70 needs 105 and takes Half (200), 150 needs 225 and takes Image. The reference is valid only as
// long as this object.
const Surface& SceneObject::SourceFor(float longSide) const {
    if (Quarter && std::max(Quarter.Width(), Quarter.Height()) >= longSide * 1.5f) {
        return Quarter;
    }
    if (Half && std::max(Half.Width(), Half.Height()) >= longSide * 1.5f) {
        return Half;
    }
    return Image;
}

// Maps a rank, clamped to 0..1, onto the settings in straight lines. Rank 0 gives density 210,
// item size 0.098 and contrast 0.82; rank 1 gives 380, 0.062 and 0.40, so harder scenes have more
// decoys and smaller, more strongly tinted items.
SceneDifficulty SceneComposer::DifficultyFor(float rank) {
    rank = std::clamp(rank, 0.0f, 1.0f);
    SceneDifficulty difficulty;
    difficulty.Rank = rank;
    difficulty.DecoyDensity = 210.0f + 170.0f * rank;
    difficulty.ItemSize = 0.098f - 0.036f * rank;
    difficulty.Contrast = 0.82f - 0.42f * rank;
    return difficulty;
}

// The request comes by value because its picture is flattened in place, but its items, decoys and
// photos are pointers that must stay valid during the call. On failure `error` is set and
// `outcome` is left as it was, since it is first written after the last check.
bool SceneComposer::Compose(SceneRequest request, SceneOutcome& outcome, std::string& error) {
    if (!request.Picture || request.Picture.Width() < 32 || request.Picture.Height() < 32) {
        error = "the picture is missing or smaller than 32 x 32";
        return false;
    }
    if (request.Items.empty()) {
        error = "a scene needs at least one item";
        return false;
    }
    // Draws happen in a fixed order, so adding, removing or moving one changes what follows it for
    // an existing seed.
    DemoRandom random(request.Seed);
    const bool isPlain = request.Kind == BundleLevelKind::Plain;
    const int width = request.Picture.Width();
    const int height = request.Picture.Height();
    const float unit = static_cast<float>(height);
    const SceneDifficulty& difficulty = request.Difficulty;
    ImageOps::Flatten(request.Picture, {0, 0, 0, 255});
    // A map of local colours, one cell for about 24 x 24 pixels: 1920 x 1080 gives 80 x 45. It is
    // taken before anything is painted, so objects are tinted by the background and not by their
    // neighbours.
    const Surface colourMap = ImageOps::Resize(request.Picture, std::max(1, width / 24), std::max(1, height / 24));
    // Low contrast means a strong pull towards the background colour: contrast 0.82 gives about
    // 0.11 and 0.40 gives about 0.37.
    const float tintBase = std::clamp((1.0f - difficulty.Contrast) * 0.62f, 0.0f, 0.7f);

    std::vector<Placement> placements;
    // Shapes, then colours (they depend on where the object lies), then shadows.
    auto finish = [&](Placement& p) {
        // Needs the centre and the Sprite to be set already, because the corner below is worked
        // out from the sprite's size. The tint is kept in the placement so that the icon can be
        // coloured the same way later.
        const Rgba local = Sample(colourMap, p.CentreX / width, p.CentreY / height);
        p.Tint = local;
        p.TintAmount = std::clamp(tintBase + random.Uniform(-0.07f, 0.07f), 0.0f, 0.8f);
        p.Sprite = ImageOps::Tinted(p.Sprite, local, p.TintAmount);
        p.X = static_cast<int>(std::lround(p.CentreX - p.Sprite.Width() * 0.5f));
        p.Y = static_cast<int>(std::lround(p.CentreY - p.Sprite.Height() * 0.5f));
        const int radius = std::max(1, static_cast<int>(p.LongSide * 0.06f));
        const Rgba dark{ToByte(local.R * 0.22f), ToByte(local.G * 0.2f), ToByte(local.B * 0.18f), 255};
        p.Shadow = ShadowOf(p.Sprite, radius, dark, 0.5f);
        // Steps back over the shadow's margin, then moves it right and down to match light from
        // the top left. With a long side of 210 the margin is 12 and the offsets are 9 and 15, so
        // the shadow image starts at X - 3 and Y + 3.
        p.ShadowX = p.X - radius + static_cast<int>(std::lround(p.LongSide * 0.045f));
        p.ShadowY = p.Y - radius + static_cast<int>(std::lround(p.LongSide * 0.07f));
    };
    // Scales first and rotates after, then trims the empty corners that rotation adds, so the
    // sprite's rectangle fits what is visible. Turns of half a degree or less are skipped to spare
    // the sprite a second resampling.
    auto shape = [&](Placement& p, const Surface& source) {
        Surface sized = Scaled(source, p.LongSide);
        p.Sprite = std::abs(p.Rotation) > 0.5f ? ImageOps::Trim(ImageOps::Rotate(sized, p.Rotation)) : std::move(sized);
    };

    // The items first, spread out over the picture.
    std::vector<ItemPlan> items(request.Items.size());
    std::vector<PixelRect> itemRects;
    for (std::size_t k = 0; k < request.Items.size(); ++k) {
        const SceneObject& object = *request.Items[k];
        Placement p;
        p.Object = &object;
        p.Item = static_cast<int>(k);
        // A share of the picture's height, so a wider picture does not get larger items. At height
        // 1080 and size 0.098 this gives about 95 to 122 pixels.
        p.LongSide = std::max(8.0f, unit * difficulty.ItemSize * random.Uniform(0.9f, 1.15f));
        p.Rotation = random.Chance(0.65f) ? random.Uniform(-35.0f, 35.0f) : 0.0f;
        p.Depth = random.Uniform(0.4f, 0.85f);
        shape(p, object.SourceFor(p.LongSide));
        ItemPlan& plan = items[k];
        plan.IsGlow = random.Chance(0.45f);
        // A glow is twice as wide as an outline: 10 against 5 pixels for an item of 100.
        plan.Border = std::max(2, static_cast<int>(std::lround(p.LongSide / (plan.IsGlow ? 10.0f : 20.0f))));
        // The budget starts at 6 per cent and ends at 14 on the lowest rank, 28 on the highest.
        plan.Budget = random.Uniform(0.06f, 0.14f + 0.14f * difficulty.Rank);
        // Free space kept around the sprite for border and shadow. A glowing item of 110 pixels
        // gets 11 + 13 + 2 = 26 on each side.
        const int reach = plan.Border + static_cast<int>(p.LongSide * 0.12f) + 2;
        const int halfW = p.Sprite.Width() / 2 + reach;
        const int halfH = p.Sprite.Height() / 2 + reach;
        const int edge = std::max(2, static_cast<int>(width * 0.015f));
        // Also guards the draws below: past this test the lower bound of the centre stays under
        // the upper one.
        if (halfW * 2 + edge * 2 >= width || halfH * 2 + edge * 2 >= height) {
            error = "item \"" + object.Id + "\" does not fit on the picture";
            return false;
        }
        // Anywhere far enough from the items so far: the first such spot, not the farthest one,
        // which would herd the items into the corners.
        const float spacing = 0.5f * std::sqrt(static_cast<float>(width) * height / request.Items.size());
        // Stays negative until a spot without overlap is found, which is how failure is recognised
        // after the loop. Twelve items on 1920 x 1080 give a spacing of about 208.
        float bestScore = -1.0f;
        PixelRect bestRect{};
        float bestX = 0.0f;
        float bestY = 0.0f;
        // Stops at the first spot that reaches the spacing; if none does in 80 attempts, the most
        // distant free one is used. The first item has no neighbours and takes its first spot.
        for (int attempt = 0; attempt < 80 && bestScore < spacing; ++attempt) {
            const float cx = random.Uniform(static_cast<float>(halfW + edge), static_cast<float>(width - halfW - edge));
            const float cy = random.Uniform(static_cast<float>(halfH + edge), static_cast<float>(height - halfH - edge));
            const PixelRect rect{static_cast<int>(cx) - halfW, static_cast<int>(cy) - halfH, halfW * 2, halfH * 2};
            if (std::any_of(itemRects.begin(), itemRects.end(), [&](const PixelRect& other) { return Intersects(rect, other); })) {
                continue;
            }
            float nearest = 1e9f;
            for (const PixelRect& other : itemRects) {
                // Vertical distance counts 1.3 times, so items may lie somewhat closer above one
                // another than side by side.
                nearest = std::min(nearest, std::hypot(cx - (other.X + other.Width * 0.5f), (cy - (other.Y + other.Height * 0.5f)) * 1.3f));
            }
            if (nearest > bestScore) {
                bestScore = nearest;
                bestRect = rect;
                bestX = cx;
                bestY = cy;
            }
        }
        if (bestScore < 0.0f) {
            error = "no room left on the picture for item \"" + object.Id + "\"";
            return false;
        }
        itemRects.push_back(bestRect);
        p.CentreX = bestX;
        p.CentreY = bestY;
        finish(p);
        // Must be read before the push, while the size is still the index the item is about to
        // get.
        plan.Placement = static_cast<int>(placements.size());
        placements.push_back(std::move(p));
    }

    // The decoys: a density that comes and goes over the picture, sizes from crumbs to large
    // pieces, any object of the theme but the items' own families.
    std::set<std::string> itemFamilies;
    // Leaving out whole families, not just the items themselves, keeps a second object of the same
    // kind from lying around as a false answer.
    for (const SceneObject* item : request.Items) {
        itemFamilies.insert(item->Family);
    }
    std::vector<const SceneObject*> pool;
    for (const SceneObject* decoy : request.Decoys) {
        if (!itemFamilies.count(decoy->Family)) {
            pool.push_back(decoy);
        }
    }
    std::vector<const SceneObject*> accents;
    for (const SceneObject* accent : request.Accents) {
        if (!itemFamilies.count(accent->Family)) {
            accents.push_back(accent);
        }
    }
    // How many phone fields of the picture's height fit side by side across it. Density is counted
    // per field, so a picture two fields wide at density 380 asks for 760 decoys.
    const float screens = width / (unit * FairnessLimits::PhoneFieldWidth / FairnessLimits::PhoneFieldHeight);
    const int wanted = static_cast<int>(std::lround(difficulty.DecoyDensity * screens));
    const std::uint32_t noiseSeed = static_cast<std::uint32_t>(random.Next());
    std::set<std::string> decoyFamilies;
    const bool hasCutOuts = !request.CutOutSources.empty();
    // `wanted` is the number of attempts, not the final count: tiny decoys are skipped here and
    // others are dropped later. With nothing to draw from, the loop does not start.
    for (int d = 0; d < wanted && (!pool.empty() || !accents.empty() || hasCutOuts); ++d) {
        Placement p;
        float cx = 0.0f;
        float cy = 0.0f;
        // Spots are accepted with a chance that follows the noise, which makes crowded and sparse
        // areas. After eight refusals the last spot is used anyway, so the loop cannot run on.
        for (int tries = 0; tries < 8; ++tries) {
            cx = random.Uniform(0.0f, static_cast<float>(width));
            cy = random.Uniform(0.0f, static_cast<float>(height));
            const float density = 0.45f + 0.55f * ValueNoise(cx / width * 3.5f, cy / height * 2.5f, noiseSeed);
            if (random.Uniform(0.0f, 1.0f) < density) {
                break;
            }
        }
        p.CentreX = cx;
        p.CentreY = cy;
        // Drawing evenly on a logarithmic scale favours small pieces: the range is 3.5 to 16 per
        // cent of the height, yet half of the draws fall below about 7.5 per cent.
        p.LongSide = unit * std::exp(random.Uniform(std::log(0.035f), std::log(0.16f)));
        p.Rotation = random.Chance(0.25f) ? random.Uniform(-180.0f, 180.0f) : random.Uniform(-50.0f, 50.0f);
        p.Depth = random.Uniform(0.0f, 1.0f);
        const bool isCutOut = hasCutOuts && ((pool.empty() && accents.empty()) || random.Chance(request.CutOutShare));
        // Takes effect only on pictures less than about 143 pixels high, where 3.5 per cent of the
        // height drops below the limit.
        if (p.LongSide < SmallestDecoy) {
            continue;
        }
        if (isCutOut) {
            const Surface& photo = *request.CutOutSources[static_cast<std::size_t>(random.Range(0, static_cast<int>(request.CutOutSources.size()) - 1))];
            p.CutOut = CutOut(photo, static_cast<int>(p.LongSide), random);
            shape(p, p.CutOut);
            decoyFamilies.insert("cut-out");
        } else {
            const bool isAccent = !accents.empty() && random.Chance(request.AccentShare);
            // The chosen list is not empty here: an accent is picked only if there are some, and
            // with both lists empty the branch above has taken a cut-out.
            const std::vector<const SceneObject*>& from = isAccent || pool.empty() ? accents : pool;
            p.Object = from[static_cast<std::size_t>(random.Range(0, static_cast<int>(from.size()) - 1))];
            shape(p, p.Object->SourceFor(p.LongSide));
            decoyFamilies.insert(p.Object->Family);
        }
        finish(p);
        placements.push_back(std::move(p));
    }

    // Cover budgets: a decoy above an item may hide only so much of it (its shadow counts too).
    for (ItemPlan& plan : items) {
        const Placement& item = placements[static_cast<std::size_t>(plan.Placement)];
        // Sized from the finished sprite, so an item's sprite must not change after this point.
        plan.Covered.assign(static_cast<std::size_t>(item.Sprite.Width()) * item.Sprite.Height(), 0);
        plan.Pixels = 0;
        for (int y = 0; y < item.Sprite.Height(); ++y) {
            for (int x = 0; x < item.Sprite.Width(); ++x) {
                // Only pixels at least about half opaque count as the item, so soft edges and
                // empty corners do not enlarge the budget.
                plan.Pixels += item.Sprite.PixelAt(x, y)[3] > 127 ? 1 : 0;
            }
        }
    }
    // Sorts indices and leaves the placements where they are, since the item plans refer to them
    // by position. The stable sort keeps creation order for equal depths, so the result repeats.
    std::vector<std::size_t> order(placements.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return placements[a].Depth < placements[b].Depth; });
    // Counts the solid item pixels that this decoy would newly hide. Without `commit` it is a
    // trial that changes nothing and `target` may be null; with it the pixels are marked, and the
    // caller must add the count to CoveredPixels itself.
    auto coverOf = [&](const Placement& decoy, const Placement& item, const ItemPlan& plan, bool commit, ItemPlan* target) {
        int added = 0;
        const PixelRect itemRect = RectOf(item.X, item.Y, item.Sprite);
        for (int y = 0; y < item.Sprite.Height(); ++y) {
            for (int x = 0; x < item.Sprite.Width(); ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * item.Sprite.Width() + x;
                if (plan.Covered[at] || item.Sprite.PixelAt(x, y)[3] <= 127) {
                    continue;
                }
                const int px = itemRect.X + x;
                const int py = itemRect.Y + y;
                bool isCovered = false;
                const int sx = px - decoy.X;
                const int sy = py - decoy.Y;
                if (sx >= 0 && sy >= 0 && sx < decoy.Sprite.Width() && sy < decoy.Sprite.Height()) {
                    // Alpha of 40 or less hides too little to count, for the sprite and for the
                    // shadow below alike.
                    isCovered = decoy.Sprite.PixelAt(sx, sy)[3] > 40;
                }
                const int hx = px - decoy.ShadowX;
                const int hy = py - decoy.ShadowY;
                if (!isCovered && hx >= 0 && hy >= 0 && hx < decoy.Shadow.Width() && hy < decoy.Shadow.Height()) {
                    isCovered = decoy.Shadow.PixelAt(hx, hy)[3] > 40;
                }
                if (isCovered) {
                    ++added;
                    if (commit) {
                        target->Covered[at] = 1;
                    }
                }
            }
        }
        return added;
    };
    // Goes from the lowest depth up, so the lower decoys use up the budgets first and later ones
    // are refused once little is left.
    for (std::size_t at = 0; at < order.size(); ++at) {
        Placement& decoy = placements[order[at]];
        if (decoy.Item >= 0) {
            continue;
        }
        // The box around sprite and shadow allows a cheap test before the scan pixel by pixel.
        const PixelRect reach = {std::min(decoy.X, decoy.ShadowX), std::min(decoy.Y, decoy.ShadowY),
                                 std::max(decoy.X + decoy.Sprite.Width(), decoy.ShadowX + decoy.Shadow.Width()) - std::min(decoy.X, decoy.ShadowX),
                                 std::max(decoy.Y + decoy.Sprite.Height(), decoy.ShadowY + decoy.Shadow.Height()) - std::min(decoy.Y, decoy.ShadowY)};
        // Collected first and booked only when all the items agree; otherwise a decoy refused
        // because of a second item would still have used up budget on the first.
        std::vector<std::pair<ItemPlan*, int>> hits;
        bool isTooMuch = false;
        for (ItemPlan& plan : items) {
            const Placement& item = placements[static_cast<std::size_t>(plan.Placement)];
            if (item.Depth >= decoy.Depth || !Intersects(reach, RectOf(item.X, item.Y, item.Sprite))) {
                continue;
            }
            const int added = coverOf(decoy, item, plan, false, nullptr);
            if (added == 0) {
                continue;
            }
            // For 6000 solid pixels and a budget of 0.1 the limit is 600: with 450 already hidden,
            // a decoy adding 200 is dropped.
            if (plan.CoveredPixels + added > plan.Budget * plan.Pixels) {
                isTooMuch = true;
                break;
            }
            hits.emplace_back(&plan, added);
        }
        if (isTooMuch) {
            decoy.IsDropped = true;
            continue;
        }
        for (auto& [plan, added] : hits) {
            const Placement& item = placements[static_cast<std::size_t>(plan->Placement)];
            coverOf(decoy, item, *plan, true, plan);
            plan->CoveredPixels += added;
        }
        // Over a sprite item a decoy can only lie as a mask.
        decoy.IsMask = !isPlain && !hits.empty();
    }

    if (!isPlain && !pool.empty()) {
        // A vanishing scene always has a few objects lying over its items.
        auto maskCount = [&] {
            return std::count_if(placements.begin(), placements.end(), [](const Placement& p) { return p.IsMask && !p.IsDropped; });
        };
        // Takes the items in turn and stops at three masks or after 24 attempts, so a scene can
        // still end up with fewer.
        for (int attempt = 0; attempt < 24 && maskCount() < 3; ++attempt) {
            ItemPlan& plan = items[static_cast<std::size_t>(attempt) % items.size()];
            // Refers into the placements vector, so it must not be used after the push_back that
            // ends this pass.
            const Placement& item = placements[static_cast<std::size_t>(plan.Placement)];
            Placement p;
            p.Object = pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(pool.size()) - 1))];
            p.LongSide = item.LongSide * random.Uniform(0.6f, 0.9f);
            p.Rotation = random.Uniform(-60.0f, 60.0f);
            // The order is already sorted, so this does not affect painting. It matters when
            // covered items are cleared later, because only decoys with a greater depth than the
            // item are removed there.
            p.Depth = std::min(1.0f, item.Depth + 0.01f);
            const float angle = random.Uniform(0.0f, 2.0f * Pi);
            // Puts the new object across the item's rim. With an item of 100 and a mask of 80 the
            // centres lie 70 to 82 apart, an overlap of roughly 8 to 20 pixels.
            const float reach = item.LongSide * 0.5f + p.LongSide * random.Uniform(0.25f, 0.4f);
            p.CentreX = item.CentreX + std::cos(angle) * reach;
            p.CentreY = item.CentreY + std::sin(angle) * reach;
            shape(p, p.Object->SourceFor(p.LongSide));
            finish(p);
            const int added = coverOf(p, item, plan, false, nullptr);
            // A candidate that misses the item is as useless as one that hides too much, so both
            // are rejected.
            bool fits = added > 0 && plan.CoveredPixels + added <= plan.Budget * plan.Pixels;
            for (const ItemPlan& other : items) {
                const Placement& below = placements[static_cast<std::size_t>(other.Placement)];
                if (&other != &plan && coverOf(p, below, other, false, nullptr) > 0) {
                    fits = false;  // over one item only
                }
            }
            if (!fits) {
                continue;
            }
            coverOf(p, item, plan, true, &plan);
            plan.CoveredPixels += added;
            p.IsMask = true;
            decoyFamilies.insert(p.Object->Family);
            // Appended at the end, hence above all the others; the index has to be taken before
            // the push.
            order.push_back(placements.size());
            placements.push_back(std::move(p));
        }
        int masks = 0;
        // Counts from the bottom up, so it is the topmost masks beyond the limit that go.
        for (const std::size_t index : order) {
            Placement& p = placements[index];
            if (p.IsMask && !p.IsDropped) {
                if (++masks > MaxMasks) {
                    p.IsDropped = true;
                }
            }
        }
    }

    // Paint, encode as the bundle will hold it, and check the result as the validator will.
    std::vector<std::uint8_t> jpeg;
    Surface decoded;
    std::vector<FairnessMask> maskViews;
    std::vector<Surface> maskImages;
    std::vector<std::pair<int, int>> maskCorners;
    std::vector<Surface> itemSprites(items.size());
    std::vector<std::pair<int, int>> itemCorners(items.size());
    std::vector<Surface> icons(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Placement& p = placements[static_cast<std::size_t>(items[k].Placement)];
        // Uses the tint the item got on the picture, so the icon shows the colours the player has
        // to look for, but not its rotation.
        icons[k] = ImageOps::FitInside(ImageOps::Tinted(p.Object->Image, p.Tint, p.TintAmount), request.IconSize, request.IconSize);
        if (isPlain) {
            itemSprites[k] = p.Sprite.Clone();
            itemCorners[k] = {p.X, p.Y};
        } else {
            int x = 0;
            int y = 0;
            // Such an item is not painted into the picture, so its image has to bring its own
            // shadow.
            itemSprites[k] = WithShadow(p, x, y);
            itemCorners[k] = {x, y};
        }
    }
    FairnessResult fairness;
    // Each round repaints from the untouched picture without the decoys that the round before
    // dropped. Four rounds at most.
    for (int round = 0; round < 4; ++round) {
        Surface canvas = request.Picture.Clone();
        maskImages.clear();
        maskCorners.clear();
        for (const std::size_t index : order) {
            const Placement& p = placements[index];
            // In a scene that is not plain the items stay out of the canvas, so that the
            // background is complete when one is taken away.
            if (p.IsDropped || (!isPlain && p.Item >= 0)) {
                continue;
            }
            if (p.IsMask) {
                int x = 0;
                int y = 0;
                maskImages.push_back(WithShadow(p, x, y));
                maskCorners.emplace_back(x, y);
                continue;
            }
            ImageOps::Composite(canvas, p.Shadow, p.ShadowX, p.ShadowY);
            ImageOps::Composite(canvas, p.Sprite, p.X, p.Y);
        }
        jpeg = canvas.EncodeJpg(request.PictureQuality);
        std::string decodeError;
        // The check runs on the decoded JPEG, so losses from compression are part of what is
        // judged.
        decoded = Surface::Decode(jpeg.data(), jpeg.size(), decodeError);
        if (!decoded) {
            error = "cannot encode the picture: " + decodeError;
            return false;
        }
        FairnessScene scene;
        scene.Kind = request.Kind;
        scene.Picture = &decoded;
        scene.DecoyObjects.assign(decoyFamilies.begin(), decoyFamilies.end());
        maskViews.clear();
        // The views point into maskImages, which must not grow from here on, or the pointers would
        // be left dangling.
        for (std::size_t m = 0; m < maskImages.size(); ++m) {
            maskViews.push_back({&maskImages[m], maskCorners[m].first, maskCorners[m].second});
        }
        scene.Masks = maskViews;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const Placement& p = placements[static_cast<std::size_t>(items[k].Placement)];
            FairnessItem view;
            view.Id = p.Object->Id;
            view.Object = p.Object->Family;
            view.Look = isPlain ? &p.Sprite : &itemSprites[k];
            view.LookX = isPlain ? p.X : itemCorners[k].first;
            view.LookY = isPlain ? p.Y : itemCorners[k].second;
            // A plain item can be tapped on its border too, while the others use the rectangle of
            // sprite and shadow together.
            view.TapRect = isPlain ? Grown(RectOf(p.X, p.Y, p.Sprite), items[k].Border) : RectOf(view.LookX, view.LookY, itemSprites[k]);
            view.Icon = &icons[k];
            view.RotationHint = p.Rotation;
            scene.Items.push_back(view);
        }
        fairness = FairnessRules::Check(scene, request.Limits);
        bool isCovered = false;
        for (const FairnessProblem& problem : fairness.Problems) {
            // Covering is the one problem that dropping decoys can solve; any other ends the
            // composition with its message.
            if (problem.Rule != FairnessRule::Covered) {
                error = problem.Message;
                return false;
            }
            isCovered = true;
            // Clear what lies over that item; the last round lifts it above everything.
            const Placement& item = placements[static_cast<std::size_t>(items[problem.Item].Placement)];
            const PixelRect rect = Grown(RectOf(item.X, item.Y, item.Sprite), static_cast<int>(item.LongSide * 0.2f));
            for (Placement& p : placements) {
                // Removes decoys and masks lying higher than the item within a margin of a fifth
                // of its size. Other items are spared, whatever their depth.
                if (p.Item < 0 && !p.IsDropped && p.Depth > item.Depth &&
                    Intersects(rect, RectOf(std::min(p.X, p.ShadowX), std::min(p.Y, p.ShadowY), p.Shadow))) {
                    p.IsDropped = true;
                }
            }
        }
        if (!isCovered) {
            break;
        }
        // What was just dropped would need another painting, and no round is left for it, so the
        // scene is given up.
        if (round == 3) {
            error = fairness.Problems.front().Message;
            return false;
        }
    }

    // The level source, as an author would keep it.
    LevelSource& source = outcome.Source;
    // Clears what an earlier scene may have left, as items and masks are appended below.
    source = LevelSource{};
    source.Name = request.Name;
    source.Kind = request.Kind;
    source.Picture = "picture.jpg";
    // Picture and JPEG come from the last round, the one that passed, so they belong together.
    source.PictureSurface = std::move(decoded);
    source.PictureJpeg = std::move(jpeg);
    SceneRecord record;
    record.Seed = request.Seed;
    record.Theme = request.Theme;
    record.Difficulty = difficulty;
    record.DecoyObjects.assign(decoyFamilies.begin(), decoyFamilies.end());
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Placement& p = placements[static_cast<std::size_t>(items[k].Placement)];
        LevelSourceItem item;
        item.Id = p.Object->Id;
        item.Image = "items/" + item.Id + ".png";
        item.Icon = "icons/" + item.Id + ".png";
        item.IconSurface = std::move(icons[k]);
        if (isPlain) {
            const Rgba colour = items[k].IsGlow ? Rgba{255, 214, 80, 255} : Rgba{255, 255, 255, 255};
            // The border is drawn only now, into the item's own image; the painted picture shows
            // the item without it.
            item.ImageSurface = items[k].IsGlow ? ImageOps::Glow(p.Sprite, items[k].Border, colour)
                                                : ImageOps::Outline(p.Sprite, items[k].Border, colour);
            // The border widens the image on each side, so its corner moves out by the same
            // amount: a sprite at 200 with a border of 5 starts at 195, and the object stays in
            // place.
            item.X = p.X - items[k].Border;
            item.Y = p.Y - items[k].Border;
            item.Look = "looks/" + item.Id + ".png";
            // The bare sprite, just as it was painted into the picture, with its own corner.
            item.LookSurface = p.Sprite.Clone();
            item.LookX = p.X;
            item.LookY = p.Y;
        } else {
            item.ImageSurface = std::move(itemSprites[k]);
            item.X = itemCorners[k].first;
            item.Y = itemCorners[k].second;
        }
        source.Items.push_back(std::move(item));
        record.Items.push_back({p.Object->Id, p.Object->Family, p.Rotation, std::nullopt, {}});
    }
    for (std::size_t m = 0; m < maskImages.size(); ++m) {
        LevelSourceMask mask;
        // File names count from 1, and the masks keep their order from bottom to top.
        mask.Image = "masks/mask" + std::to_string(m + 1) + ".png";
        mask.ImageSurface = std::move(maskImages[m]);
        mask.X = maskCorners[m].first;
        mask.Y = maskCorners[m].second;
        source.Masks.push_back(std::move(mask));
    }
    int decoys = 0;
    for (const Placement& p : placements) {
        // Masks are decoys too and are included here, so DecoyCount and MaskCount overlap and must
        // not be added up.
        decoys += p.Item < 0 && !p.IsDropped ? 1 : 0;
    }
    record.DecoyCount = decoys;
    record.MaskCount = static_cast<int>(source.Masks.size());
    source.Scene = std::move(record);
    outcome.Fairness = std::move(fairness);
    outcome.DecoyCount = decoys;
    outcome.MaskCount = static_cast<int>(source.Masks.size());
    return true;
}

}  // namespace orvia
