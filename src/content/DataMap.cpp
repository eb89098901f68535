#include "content/DataMap.h"

#include "content/CatalogNames.h"
#include "content/LevelExtension.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "save/DataStorage.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace orvia {

struct DataMap::Catalog {
    std::vector<std::shared_ptr<Category>> Categories;
    std::unordered_map<std::string, std::shared_ptr<Category>> CategoriesById;
    std::vector<std::shared_ptr<CategoryData>> Banners;
    std::vector<std::string> CategoriesNames;
    // Never null, even before the first Init, so readers dereference it without a check.
    std::shared_ptr<const DataMap::LevelList> StartedLevels =
        std::make_shared<const DataMap::LevelList>();
    std::vector<Pack> Packs;
    IClock::WallTime NextLevelsTime = IClock::WallTime::max();
    // Every build has its own, so a level of an earlier catalogue that gets started later (a
    // screen still held it) does not slip into the started set of the one in place.
    std::uint64_t Generation = 0;
};

namespace {

using Catalog = DataMap::Catalog;

// Counts the builds, which may run on any thread.
std::atomic<std::uint64_t> BuildCount{0};

// The catalogue in place. Replaced whole by Install; main thread only.
std::shared_ptr<Catalog>& Current() {
    static std::shared_ptr<Catalog> catalog = std::make_shared<Catalog>();
    return catalog;
}

Catalog& State() { return *Current(); }

// The id must be new: for a known one the map would keep the old category while the vector gained
// a second. The returned reference stays valid as the vector grows, because each category is a
// separate heap object.
Category& AddCategory(Catalog& catalog, const std::string& id) {
    auto category = std::make_shared<Category>(id);
    catalog.CategoriesById.emplace(id, category);
    catalog.Categories.push_back(category);
    return *catalog.Categories.back();
}

bool HasTag(const Level& level, std::string_view tag) {
    return std::find(level.Tags().begin(), level.Tags().end(), tag) != level.Tags().end();
}

// Everything that can fail the build is checked before the catalogue is touched.
std::optional<ConfigError> Validate(const GameConfig& config,
                                    std::vector<IClock::WallTime>& packDates) {
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < config.CategoryOrder.size(); ++i) {
        const std::string& id = config.CategoryOrder[i];
        const std::string key = "CategoryOrder[" + std::to_string(i) + "]";
        if (id == DataMap::AllCategoryName) {
            return ConfigError{key, "may not name \"all\", which always comes first"};
        }
        if (!seen.insert(id).second) {
            return ConfigError{key, "repeats the category \"" + id + "\""};
        }
    }
    // Filled index for index with config.Packs; Init reads packDates[p] and relies on no pack
    // being left out.
    packDates.clear();
    packDates.reserve(config.Packs.size());
    for (std::size_t i = 0; i < config.Packs.size(); ++i) {
        auto date = GameConfig::ParseDate(config.Packs[i].Date);
        if (!date) {
            return ConfigError{"Packs[" + std::to_string(i) + "].Date",
                               "\"" + config.Packs[i].Date + "\" is not a date"};
        }
        packDates.push_back(*date);
    }
    return std::nullopt;
}

// The names of the files in the save folder, read once: asking the disk about each of ten
// thousand levels one by one costs more than the rest of the build together.
std::unordered_set<std::string> ProgressFiles() {
    std::unordered_set<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(DataStorage::SaveDirectory(), error);
    // A folder that cannot be listed ends the loop with the names read so far, possibly none, and
    // levels missing from the set count as not started.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        names.insert(it->path().filename().string());
    }
    if (error) {
        Log::Warning("[DataMap] Can't list {}: {}", DataStorage::SaveDirectory().string(),
                     error.message());
    }
    return names;
}

}  // namespace

std::shared_ptr<DataMap::Catalog> DataMap::Build(const GameConfig& config, ConfigError& error,
                                                 const BannersMade& bannersMade) {
    std::vector<IClock::WallTime> packDates;
    if (auto invalid = Validate(config, packDates)) {
        Log::Error("[DataMap] Configuration rejected: {}", invalid->ToString());
        error = std::move(*invalid);
        return nullptr;
    }

    auto built = std::make_shared<Catalog>();
    Catalog& catalog = *built;
    catalog.Generation = ++BuildCount;
    std::string reason;

    for (const auto& entry : config.Banners) {
        if (!CategoryData::CheckConfig(entry, reason)) {
            Log::Warning("[DataMap] Banner skipped: {}", reason);
            continue;
        }
        auto banner = std::make_shared<CategoryData>(entry, 1);
        auto same = std::find_if(catalog.Banners.begin(), catalog.Banners.end(),
                                 [&](const auto& b) { return b->Id() == entry.Tag; });
        if (same != catalog.Banners.end()) {
            *same = std::move(banner);
        } else {
            catalog.Banners.push_back(std::move(banner));
        }
    }
    if (bannersMade) {
        bannersMade(built);
    }

    const std::string allName(AllCategoryName);
    Category& all = AddCategory(catalog, allName);
    catalog.CategoriesNames.push_back(allName);

    for (const auto& id : config.CategoryOrder) {
        if (!CatalogNames::IsSafeName(id)) {
            Log::Warning("[DataMap] Category skipped: unsafe id \"{}\"", id);
            continue;
        }
        AddCategory(catalog, id);
    }

    const IClock::WallTime now = Time::Clock().WallNow();
    // Views of the names of levels already made; those levels outlive the set.
    std::unordered_set<std::string_view> names;
    std::size_t levelCount = 0;
    for (const auto& pack : config.Packs) {
        levelCount += pack.Levels.size();
    }
    names.reserve(levelCount);
    const std::unordered_set<std::string> progressFiles = ProgressFiles();
    std::string progressFile;
    LevelList started;
    for (std::size_t p = 0; p < config.Packs.size(); ++p) {
        const PackConfig& packConfig = config.Packs[p];
        const IClock::WallTime date = packDates[p];
        if (date > now) {
            catalog.NextLevelsTime = std::min(catalog.NextLevelsTime, date);
            continue;
        }
        Pack pack{date, {}};
        pack.Levels.reserve(packConfig.Levels.size());
        for (const auto& levelConfig : packConfig.Levels) {
            if (!Level::CheckConfig(levelConfig, reason)) {
                Log::Warning("[DataMap] Level skipped: {}", reason);
                continue;
            }
            auto level = std::make_shared<Level>(levelConfig, date);
            if (!names.insert(level->Name()).second) {
                // Two entries with one name would share one progress file and one cache.
                Log::Warning("[DataMap] Level skipped: the name \"{}\" is already taken",
                             level->Name());
                continue;
            }
            if (!HasTag(*level, HiddenFromAllTag)) {
                all.AddLevel(level);
            }
            for (const auto& tag : level->Tags()) {
                auto found = catalog.CategoriesById.find(tag);
                Category* category = nullptr;
                if (found == catalog.CategoriesById.end()) {
                    category = &AddCategory(catalog, tag);
                    catalog.CategoriesNames.push_back(tag);
                } else {
                    category = found->second.get();
                }
                // A tag repeated on one level, or the tag "all", would list the level twice.
                if (category->Levels().empty() || category->Levels().back() != level) {
                    category->AddLevel(level);
                }
            }
            if (!level->Tags().empty()) {
                progressFile.assign(level->Name()).append(DataStorage::ProgressExtension);
                TrackStarted(level, progressFiles.contains(progressFile), catalog.Generation, started);
            }
            pack.Levels.push_back(std::move(level));
        }
        catalog.Packs.push_back(std::move(pack));
    }

    if (!started.empty()) {
        LevelExtension::QuickSort(started, 0, static_cast<int>(started.size()) - 1);
    }
    catalog.StartedLevels = std::make_shared<const LevelList>(UniqueLevels(std::move(started)));

    std::stable_sort(catalog.Packs.begin(), catalog.Packs.end(),
                     [](const Pack& a, const Pack& b) { return a.Date > b.Date; });

    for (const auto& category : catalog.Categories) {
        category->Init();
    }
    return built;
}

void DataMap::Install(std::shared_ptr<Catalog> catalog) {
    std::shared_ptr<Catalog>& current = Current();
    catalog->NextLevelsTime = std::min(catalog->NextLevelsTime, current->NextLevelsTime);
    // The old catalogue goes after the swap, so nothing reads it half gone.
    std::shared_ptr<Catalog> old = std::exchange(current, std::move(catalog));
    old.reset();
}

std::optional<ConfigError> DataMap::Init(const GameConfig& config) {
    ConfigError error;
    std::shared_ptr<Catalog> catalog = Build(config, error);
    if (!catalog) {
        return error;
    }
    Install(std::move(catalog));
    return std::nullopt;
}

// Runs Init's validation without touching the catalogue. Single banners and levels are not
// examined, so a configuration that passes may still have entries skipped by Init.
std::optional<ConfigError> DataMap::Check(const GameConfig& config) {
    std::vector<IClock::WallTime> packDates;
    return Validate(config, packDates);
}

Task<> DataMap::Preload() { return Preload(Current()); }

Task<> DataMap::Preload(std::shared_ptr<const Catalog> catalog) {
    // The preload is there to have every banner in the cache before the main screen opens. A
    // banner already cached is left to the main screen, which reads it anyway: decoding and
    // uploading it here only to drop it again would hold up the start by the time that takes.
    std::vector<std::shared_ptr<CategoryData>> banners;
    for (const auto& banner : catalog->Banners) {
        if (!banner->IsCached()) {
            banners.push_back(banner);
        }
    }
    if (banners.empty()) {
        co_return;
    }
    co_await SwitchToThreadPool();
    // Every download starts before the first is awaited: the banners come in side by side.
    std::vector<Task<std::unique_ptr<SpriteSource>>> loads;
    loads.reserve(banners.size());
    for (const auto& banner : banners) {
        loads.push_back(banner->GetSprite());
    }
    std::vector<std::unique_ptr<SpriteSource>> sprites;
    sprites.reserve(loads.size());
    for (const auto& load : loads) {
        try {
            std::unique_ptr<SpriteSource> sprite = co_await load;
            sprites.push_back(std::move(sprite));
        } catch (const OperationCanceledException&) {
            throw;
        } catch (const std::exception& error) {
            // GetSprite answers failures with no picture; anything else is a fault of ours, and
            // still no reason to keep the other banners from the cache.
            Log::Error("[DataMap] Banner preload failed: {}", error.what());
        }
    }
    co_await SwitchToMainThread();
    for (const auto& sprite : sprites) {
        if (sprite) {
            sprite->Dispose();
        }
    }
}

void DataMap::TrackStarted(const std::shared_ptr<Level>& level, bool isStarted,
                           std::uint64_t generation, LevelList& started) {
    if (isStarted) {
        started.push_back(level);
        return;
    }
    // The handler lives in the level's own progress, so the level is alive whenever it runs;
    // two words keep it inside std::function without an allocation per level.
    Level* const raw = level.get();
    level->Progress().Inited().Subscribe([raw, generation] {
        if (State().Generation == generation) {
            AddStarted(raw->shared_from_this());
        }
    });
}

// A level already listed changes nothing, so a repeated event does not publish a new list.
void DataMap::AddStarted(const std::shared_ptr<Level>& level) {
    const auto& current = *State().StartedLevels;
    if (std::find(current.begin(), current.end(), level) != current.end()) {
        return;
    }
    // Works on a copy, because callers may still hold the published list.
    LevelList levels(current);
    levels.push_back(level);
    LevelExtension::QuickSort(levels, 0, static_cast<int>(levels.size()) - 1);
    SetStartedLevels(std::move(levels));
}

// Refers to the live list, which the next Init or Clear empties; take a copy to keep it across a
// rebuild.
const std::vector<std::shared_ptr<Category>>& DataMap::Data() { return State().Categories; }

std::shared_ptr<Category> DataMap::FindCategory(std::string_view name) {
    const auto& byId = State().CategoriesById;
    auto found = byId.find(std::string(name));
    return found == byId.end() ? nullptr : found->second;
}

// For names that must exist: throws where FindCategory returns null.
std::shared_ptr<Category> DataMap::GetCategory(std::string_view name) {
    auto category = FindCategory(name);
    if (!category) {
        throw std::out_of_range("No category \"" + std::string(name) + "\" in the catalogue");
    }
    return category;
}

const std::vector<std::shared_ptr<CategoryData>>& DataMap::Banners() { return State().Banners; }

std::shared_ptr<CategoryData> DataMap::FindBanner(std::string_view tag) {
    const auto& banners = State().Banners;
    auto found = std::find_if(banners.begin(), banners.end(),
                              [&](const auto& banner) { return banner->Id() == tag; });
    return found == banners.end() ? nullptr : *found;
}

const std::vector<std::string>& DataMap::CategoriesNames() { return State().CategoriesNames; }

// The caller shares ownership of this list, and a later start replaces the stored pointer without
// altering the list.
std::shared_ptr<const DataMap::LevelList> DataMap::StartedLevels() {
    return State().StartedLevels;
}

void DataMap::SetStartedLevels(LevelList levels) {
    State().StartedLevels = std::make_shared<const LevelList>(UniqueLevels(std::move(levels)));
}

DataMap::LevelList DataMap::UniqueLevels(LevelList levels) {
    // The started levels form a set: the first occurrence of a level keeps its place.
    LevelList unique;
    unique.reserve(levels.size());
    std::unordered_set<const Level*> seen;
    for (auto& level : levels) {
        if (level && seen.insert(level.get()).second) {
            unique.push_back(std::move(level));
        }
    }
    return unique;
}

int DataMap::StartedLevelsCount() { return static_cast<int>(State().StartedLevels->size()); }

IClock::WallTime DataMap::NextLevelsTime() { return State().NextLevelsTime; }

const std::vector<Pack>& DataMap::Packs() { return State().Packs; }

void DataMap::Reset() {
    auto empty = std::make_shared<Catalog>();
    empty->Generation = ++BuildCount;
    std::shared_ptr<Catalog> old = std::exchange(Current(), std::move(empty));
    old.reset();
}

}  // namespace orvia
