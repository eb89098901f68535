#pragma once

#include "content/BundleDocument.h"
#include "demo/SceneComposer.h"
#include "image/EmojiRenderer.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvia {

struct ComposeOptions {
    std::uint64_t Seed = 1;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    // The emoji set the decoys come from ("garden", "kitchen", "menagerie", "travel", "treasure",
    // "attic"), or "none" for the folder's own decoys and cut-outs only.
    std::string Theme = "attic";
    // 0 the easiest scene, 1 the hardest.
    float Rank = 0.3f;
    // The level's name; empty: the source folder's name when it is a safe name.
    std::string Name;
    std::filesystem::path EmojiFont = EmojiRenderer::DefaultFontPath;
};

// The author's way into the scene composer: a folder with a photograph ("picture.jpg" or
// "picture.png"), the item images ("items/<id>.png", listed in name order) and, optionally,
// decoy images ("decoys/*.png") and photographs to cut shapes from ("photos/*"; the picture
// itself otherwise) becomes a level source folder — the cluttered picture, the items' found
// looks, looks and icons, the masks and "level.json" with the composer's record — ready for
// `orvia-content pack`. The same folder and options give the same files. Blocking; any thread.
class ComposeFolder {
public:
    static bool Run(const std::filesystem::path& sourceFolder, const std::filesystem::path& outFolder,
                    const ComposeOptions& options, SceneOutcome& outcome, std::string& error);
};

}  // namespace orvia
