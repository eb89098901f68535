#pragma once

#include "content/Category.h"
#include "content/CategoryData.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "content/Pack.h"
#include "engine/core/Clock.h"
#include "tasks/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// The catalogue: every category of the main screen in display order, the banners of the
// category roulette, the released levels and the levels the player has started. Rebuilt from
// the content configuration on every pass of the loading flow (each Init makes new Level
// objects); every other part of the game reaches levels and categories through it. One per
// process, all static, main thread only, except Build, which makes a catalogue on any thread for
// Install to put in place.
//
// Each level exists once and is shared (std::shared_ptr) by the categories, packs and the
// started set that list it, so a holder that outlives a reload keeps a valid, if stale, level.
class DataMap {
public:
    using LevelList = std::vector<std::shared_ptr<Level>>;

    static constexpr std::string_view AllCategoryName = "all";
    // Levels carrying this tag stay out of the "all" category.
    static constexpr std::string_view HiddenFromAllTag = "rare";

    // A catalogue that Build made and Install puts in place; nothing else can look inside.
    struct Catalog;

    // Builds a catalogue from the configuration, with the device's clock deciding which packs
    // are out, without touching the one in place. A date that cannot be read, or a
    // "CategoryOrder" that repeats an id or names "all", fails the whole build: nullptr, with
    // `error` naming the key. Entries whose names or paths could reach outside their folders,
    // and levels whose name is already taken, are skipped with a line in the log. Any thread:
    // the loading flow builds on a worker as soon as the configuration is parsed (it reads the
    // storage folders, set before the flow starts, and lists the save folder). The levels it
    // makes are the main thread's once the catalogue is installed.
    //
    // `bannersMade` (may be empty) is called on the building thread once the configuration has
    // passed the checks and the banners are made, before the levels: the loading flow starts the
    // banners' preload there, so that they travel while the levels are built. It may look at the
    // banners only (Preload(catalog) takes them at its call).
    using BannersMade = std::function<void(const std::shared_ptr<Catalog>&)>;
    [[nodiscard]] static std::shared_ptr<Catalog> Build(const GameConfig& config, ConfigError& error,
                                                        const BannersMade& bannersMade = {});

    // Puts a built catalogue in place of the current one, whole, in constant time: readers on
    // the main thread see the old catalogue or the new one, never a part. The release time of
    // the next pack is the earlier of the two. The old catalogue's levels live on where a
    // screen still holds them, but no longer join the started set. Main thread.
    static void Install(std::shared_ptr<Catalog> catalog);

    // Build and Install in one go, on the main thread. On failure the error is logged and
    // returned, and the catalogue is left as it was.
    [[nodiscard]] static std::optional<ConfigError> Init(const GameConfig& config);

    // The checks that make Init fail (unreadable dates, a bad "CategoryOrder"), made without
    // touching the catalogue, so that a configuration can be refused before it replaces a good
    // one. Pure; any thread.
    [[nodiscard]] static std::optional<ConfigError> Check(const GameConfig& config);

    // Fetches the image of every banner of the catalogue that is not cached yet (or is stale)
    // into the cache, all at once on workers, and finishes when every one has ended, so that the
    // main screen opens with its roulette filled. The pictures are dropped (on the main thread,
    // which owns textures); a banner that cannot be had does not fail the preload. Start on the main thread: the banners are taken
    // from the catalogue at the call, so a rebuild meanwhile changes nothing.
    static Task<> Preload();
    // The same for the banners of a catalogue not yet in place (or no longer): any thread.
    static Task<> Preload(std::shared_ptr<const Catalog> catalog);

    // Every category in display order: "all", those of "CategoryOrder", then the others in order
    // of first appearance.
    static const std::vector<std::shared_ptr<Category>>& Data();
    // The category with that id; throws std::out_of_range for an unknown id.
    static std::shared_ptr<Category> GetCategory(std::string_view name);
    // The category with that id, or nullptr.
    static std::shared_ptr<Category> FindCategory(std::string_view name);

    // The banners in file order (a repeated tag keeps its first place and its last entry).
    static const std::vector<std::shared_ptr<CategoryData>>& Banners();
    static std::shared_ptr<CategoryData> FindBanner(std::string_view tag);

    // "all" and the ids of the categories that are not in "CategoryOrder", in creation order.
    static const std::vector<std::string>& CategoriesNames();

    // Levels whose progress exists, latest started first. The set is replaced as a whole when a
    // level joins it, so a reader keeps a consistent snapshot.
    static std::shared_ptr<const LevelList> StartedLevels();
    static void SetStartedLevels(LevelList levels);
    static int StartedLevelsCount();

    // The earliest release date of a pack that is not out yet; the latest representable time
    // when there is none. A rebuild does not reset it.
    static IClock::WallTime NextLevelsTime();

    // Released packs, newest first.
    static const std::vector<Pack>& Packs();

    // Back to the state of a fresh process (empty, NextLevelsTime at its maximum).
    static void Reset();

private:
    // Lists the level as started when its progress file exists, or starts listening for the
    // moment its progress is created (which counts only while the catalogue of `generation` is
    // the one in place).
    static void TrackStarted(const std::shared_ptr<Level>& level, bool isStarted,
                             std::uint64_t generation, LevelList& started);
    static void AddStarted(const std::shared_ptr<Level>& level);
    static LevelList UniqueLevels(LevelList levels);
};

}  // namespace orvia
