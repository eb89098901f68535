/*
 * Turns an opened bundle into the scene that FairnessRules judges, and prints the collected
 * results as a text table. Sprites are cut from cached images, placed by their centres, and handed
 * to the rules as borrowed pointers, so the cut pixels have to stay alive until the rules return.
 * Items that cannot be placed or cut are left out of the scene, and an index list leads each
 * problem back to its item in the document.
 */
#include "validate/BundleFairness.h"

#include "image/ImageOps.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace orvia {

namespace {

// The decoded image entries of a bundle, each decoded once.
class EntryImages {
public:
    explicit EntryImages(const BundleArchive& archive) : _archive(archive) {}

    // The result points into the cache and stays valid as long as this object, because std::map
    // does not move its elements on insertion. Null means that the entry could not be read or
    // decoded.
    const Surface* Get(const std::string& name) {
        if (const auto found = _images.find(name); found != _images.end()) {
            return found->second ? &found->second : nullptr;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        Surface surface;
        if (_archive.ReadEntry(name, bytes, error)) {
            surface = Surface::Decode(bytes.data(), bytes.size(), error);
        }
        // A failure is stored too, as an empty surface, so a broken image is tried once and not
        // again for each sprite on it.
        Surface& stored = _images[name] = std::move(surface);
        return stored ? &stored : nullptr;
    }

    // The sprite's pixels; empty when its image is missing or the rectangle does not fit it.
    Surface Cut(const BundleSprite& sprite) {
        const Surface* image = Get(sprite.Image);
        const BundleRect& r = sprite.Rect;
        // A rectangle may touch the edge: in an image 100 wide, X 60 with Width 40 fits and Width
        // 41 does not.
        if (!image || r.X + r.Width > image->Width() || r.Y + r.Height > image->Height()) {
            return {};
        }
        return ImageOps::Crop(*image, {r.X, r.Y, r.Width, r.Height});
    }

private:
    const BundleArchive& _archive;
    std::map<std::string, Surface> _images;
};

// Gives the left or top edge of something `size` pixels long around `centre`. Halves round away
// from zero: centre 100 and size 41 give 79.5, so 80.
int Corner(float centre, int size) { return static_cast<int>(std::lround(centre - size * 0.5f)); }

}  // namespace

// Fills the summary as far as it gets: without a picture it returns early with kind, item count
// and scene record, and HasLooks still false. The caller sets File.
LevelFairnessSummary BundleFairness::Check(const BundleArchive& archive, const BundleDocument& document,
                                           std::string_view assetText, const ProblemSink& report,
                                           const FairnessLimits& limits) {
    LevelFairnessSummary summary;
    summary.Kind = document.Kind;
    summary.ItemCount = document.Items.size();
    std::string recordError;
    // A bad scene record is reported but does not end the check; each later use first tests that
    // summary.Scene is there.
    if (!SceneRecord::FromAsset(assetText, summary.Scene, recordError)) {
        report(SceneRecord::Key, recordError);
    }
    EntryImages images(archive);
    const Surface picture = images.Cut(document.Background);
    if (!picture) {
        return summary;  // the validator reports the picture itself
    }
    const float width = static_cast<float>(picture.Width());
    const float height = static_cast<float>(picture.Height());
    const bool isPlain = document.Kind == BundleLevelKind::Plain;

    // Owned pixels for the borrowed views of the rules.
    std::vector<std::unique_ptr<Surface>> owned;
    // Each surface gets its own allocation, so the pointers handed out survive the growth of
    // `owned`. An empty surface gives null and is not stored.
    auto keep = [&](Surface surface) -> const Surface* {
        if (!surface) {
            return nullptr;
        }
        owned.push_back(std::make_unique<Surface>(std::move(surface)));
        return owned.back().get();
    };

    FairnessScene scene;
    scene.Kind = document.Kind;
    scene.Picture = &picture;
    if (summary.Scene) {
        scene.DecoyObjects = summary.Scene->DecoyObjects;
    }
    for (const BundleMask& mask : document.EnvironmentsItems) {
        if (const Surface* image = keep(images.Cut(mask.Sprite))) {
            const glm::vec2 centre = BundleDocument::CentreForMaskPosition(mask.Position);
            scene.Masks.push_back({image, Corner(centre.x, image->Width()), Corner(centre.y, image->Height())});
        }
    }
    // Needed because skipped items shift the numbering: if item 1 of 0, 1, 2 is skipped, this
    // holds {0, 2}, and a problem with scene item 1 is reported as "items[2]".
    std::vector<std::size_t> indices;  // scene item → document item
    bool hasLooks = true;
    for (std::size_t i = 0; i < document.Items.size(); ++i) {
        const BundleItem& item = document.Items[i];
        const glm::vec2 centre = BundleDocument::CentreForPosition(document.Kind, item.Position());
        // A centre exactly on the picture's edge still counts as inside, the same test the
        // validator uses for its own error.
        if (centre.x < 0.0f || centre.y < 0.0f || centre.x > width || centre.y > height) {
            continue;
        }
        const Surface* level = keep(images.Cut(item.SpriteLevel));
        if (!level) {
            continue;
        }
        const SceneItemRecord* record = summary.Scene ? summary.Scene->Item(item.Id) : nullptr;
        FairnessItem view;
        view.Id = item.Id;
        // Without a recorded object the item's own id stands in, so the field is filled either
        // way.
        view.Object = record && !record->Object.empty() ? record->Object : item.Id;
        view.TapRect = {Corner(centre.x, level->Width()), Corner(centre.y, level->Height()), level->Width(), level->Height()};
        view.Icon = keep(images.Cut(item.SpriteUi));
        if (record) {
            view.RotationHint = record->Rotation;
        }
        // A vanishing item is seen where it is tapped, so look and tap rectangle coincide. A plain
        // item's look comes from the scene record and has its own centre and size, which may
        // differ from the tap rectangle.
        if (!isPlain) {
            view.Look = level;
            view.LookX = view.TapRect.X;
            view.LookY = view.TapRect.Y;
        } else if (record && record->Look) {
            view.Look = keep(images.Cut(*record->Look));
            if (view.Look) {
                view.LookX = Corner(record->LookCentre.x, view.Look->Width());
                view.LookY = Corner(record->LookCentre.y, view.Look->Height());
            }
        }
        // One item without a look clears the flag for the whole level, and the table then shows
        // dashes for size and visible share.
        if (!view.Look) {
            // A plain item without its look: only the tap rectangles can be judged.
            hasLooks = false;
            view.Icon = nullptr;
        }
        scene.Items.push_back(std::move(view));
        indices.push_back(i);
    }
    summary.HasLooks = hasLooks;
    summary.Result = FairnessRules::Check(scene, limits);
    for (const FairnessProblem& problem : summary.Result.Problems) {
        report("items[" + std::to_string(indices[problem.Item]) + "]", problem.Message);
    }
    return summary;
}

// The heading and the rows use the same column widths, so a change to one format needs the same
// change in the other. A name longer than its column pushes the rest of the row along.
std::string BundleFairness::ReportTable(const std::vector<LevelFairnessSummary>& levels) {
    std::string table;
    char line[512];
    std::snprintf(line, sizeof(line), "%-44s %-9s %-9s %5s %6s %5s %7s %5s %8s %8s %9s %5s\n", "level", "kind", "theme",
                  "rank", "decoys", "masks", "density", "items", "min size", "visible", "contrast", "icon");
    table += line;
    for (const LevelFairnessSummary& level : levels) {
        const bool hasScene = level.Scene.has_value();
        auto number = [](float value, const char* format) {
            char text[32];
            std::snprintf(text, sizeof(text), format, value);
            return std::string(text);
        };
        // Reads as set/measured, such as "0.60/0.48". A negative mean stands for nothing measured
        // and gives "0.60/-".
        const std::string contrast =
            hasScene ? number(level.Scene->Difficulty.Contrast, "%.2f") + "/" +
                           (level.Result.MeanContrast() >= 0.0f ? number(level.Result.MeanContrast(), "%.2f") : "-")
                     : "-";
        // The c_str() pointers come from temporary strings, which live until this whole call ends;
        // taking them out into pointer variables beforehand would leave them dangling.
        std::snprintf(line, sizeof(line), "%-44s %-9s %-9s %5s %6s %5s %7s %5zu %8s %8s %9s %5s\n", level.File.c_str(),
                      level.Kind == BundleLevelKind::Vanishing ? "vanishing" : "plain",
                      hasScene ? level.Scene->Theme.c_str() : "-",
                      hasScene ? number(level.Scene->Difficulty.Rank, "%.2f").c_str() : "-",
                      hasScene ? std::to_string(level.Scene->DecoyCount).c_str() : "-",
                      hasScene ? std::to_string(level.Scene->MaskCount).c_str() : "-",
                      hasScene ? number(level.Scene->Difficulty.DecoyDensity, "%.0f").c_str() : "-", level.ItemCount,
                      level.Result.Items.empty() || !level.HasLooks ? "-" : (number(level.Result.MinLongSide(), "%.0f") + " px").c_str(),
                      level.Result.Items.empty() || !level.HasLooks ? "-" : (number(level.Result.MinVisibleShare() * 100.0f, "%.0f") + "%").c_str(),
                      contrast.c_str(),
                      level.Result.MaxIconDifference() >= 0.0f ? number(level.Result.MaxIconDifference(), "%.0f").c_str() : "-");
        table += line;
    }
    return table;
}

}  // namespace orvia
