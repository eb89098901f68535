#pragma once

#include "content/BundleDocument.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvia {

// What the scene composer knows about one item of its scene: the object it is (the family name
// a decoy must not share), how far it is turned on the picture, and, for a plain level, where its
// look (the object exactly as painted into the picture, without the found outline) lies in the
// atlas and on the picture.
struct SceneItemRecord {
    std::string Id;
    std::string Object;
    float Rotation = 0.0f;  // degrees, counter-clockwise on screen; the icon is upright
    std::optional<BundleSprite> Look;
    glm::vec2 LookCentre{0.0f, 0.0f};  // picture pixels, top-left origin, y down
};

// How hard a level was made: its place in the run of levels (0 the easiest, 1 the hardest), the
// decoys per phone screen at 1x zoom, the items' long side as a share of the picture height, and
// the contrast left between objects and the picture (1 keeps their own colours).
struct SceneDifficulty {
    float Rank = 0.0f;
    float DecoyDensity = 0.0f;
    float ItemSize = 0.0f;
    float Contrast = 1.0f;
};

// The record a composed level carries beside its level data: the optional "scene" object of
// "Bundle.asset" (and of a source folder's "level.json"). The game ignores it; the validator
// checks fairness with it and reports the difficulty. A plain value, any thread.
struct SceneRecord {
    static constexpr const char* Key = "scene";
    static constexpr int ComposerVersion = 1;

    int Composer = ComposerVersion;
    std::uint64_t Seed = 0;
    std::string Theme;
    SceneDifficulty Difficulty;
    int DecoyCount = 0;
    int MaskCount = 0;
    // The objects the decoys were drawn from, by family name, sorted.
    std::vector<std::string> DecoyObjects;
    std::vector<SceneItemRecord> Items;

    const SceneItemRecord* Item(const std::string& id) const;
    SceneItemRecord* Item(const std::string& id);

    nlohmann::ordered_json ToJson() const;
    // Reads the record; on failure names the key below "scene" that was wrong.
    static bool FromJson(const nlohmann::json& json, SceneRecord& record, std::string& error);

    // The record of a "Bundle.asset" text, when it has one (nullopt without; false on a
    // malformed one, with the reason).
    static bool FromAsset(std::string_view assetText, std::optional<SceneRecord>& record, std::string& error);
    // The asset text with this record added under "scene" (same indentation as the document).
    std::string AddedTo(const std::string& assetText) const;
};

}  // namespace orvia
