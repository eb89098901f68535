/*
 * Builds one shared set of sound clips from a JSON asset and hands out that same object on later
 * calls. Instance creates the set under a mutex, finds the asset and passes its JSON to Load,
 * which sends each name through LoadClip and FindClipFile to AudioClip::Load. A clip that fails
 * along the way is logged and becomes a null pointer or a dropped list entry, so one bad name does
 * not cost the others.
 */
#include "services/SoundStorage.h"

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/io/Resources.h"

#include <mutex>
#include <string>
#include <system_error>

namespace orvia {

namespace {

std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<SoundStorage>& InstanceSlot() {
    static std::unique_ptr<SoundStorage> instance;
    return instance;
}

// The error_code overload makes a missing or unreadable path count as "not a file" instead of
// throwing.
bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::shared_ptr<AudioClip> LoadClip(std::string_view key, const nlohmann::json& value) {
    // Checked before the conversion because get<std::string>() throws on any other JSON type.
    if (!value.is_string()) {
        Log::Error("[Sound] SoundStorage.{} must be a clip's file name, not {}", key, value.dump());
        return nullptr;
    }
    const std::string fileName = value.get<std::string>();
    const std::optional<std::filesystem::path> path = SoundStorage::FindClipFile(fileName);
    if (!path) {
        Log::Error("[Sound] Clip '{}' of SoundStorage.{} not found in {} or {}; it stays silent", fileName, key,
                   Paths::ResourcesDir().string(), SoundStorage::GeneratedResourcesDir().string());
        return nullptr;
    }
    return AudioClip::Load(*path);
}

}  // namespace

// The lock is held through the whole load, so a second thread waits for the finished set. The
// mutex is not recursive: code reached from Load must not call Instance.
SoundStorage& SoundStorage::Instance() {
    std::lock_guard lock(InstanceMutex());
    auto& instance = InstanceSlot();
    if (instance) {
        return *instance;
    }
    // The slot is filled before the asset is looked up, so after a failure later calls return the
    // same empty set without trying or logging again until Unload.
    instance = std::make_unique<SoundStorage>();
    const std::optional<std::filesystem::path> file = Resources::PathOf(AssetName, ".json");
    if (!file || !IsFile(*file)) {
        Log::Error("SoundStorage settings no't found (SingletonSettingsAsset) at {}",
                   file ? file->string() : std::string(AssetName));
        return *instance;
    }
    // A malformed file is named by Resources; the set stays empty.
    if (const std::optional<nlohmann::json> json = Resources::LoadJson(AssetName)) {
        instance->Load(*json);
    }
    return *instance;
}

void SoundStorage::Unload() {
    std::lock_guard lock(InstanceMutex());
    InstanceSlot().reset();
}

std::optional<std::filesystem::path> SoundStorage::FindClipFile(std::string_view fileName) {
    // PathOf refuses (and logs) a name that would reach outside the resources folder; the same
    // check then holds for the generated folder.
    const std::optional<std::filesystem::path> shipped = Resources::PathOf(fileName, "");
    if (!shipped) {
        return std::nullopt;
    }
    if (IsFile(*shipped)) {
        return shipped;
    }
    const std::filesystem::path generatedDir = GeneratedResourcesDir();
    // Joining a name to an empty folder would give a path relative to the working directory, so
    // that case is skipped.
    if (!generatedDir.empty()) {
        std::filesystem::path generated = generatedDir / std::filesystem::path(std::string(fileName));
        if (IsFile(generated)) {
            return generated;
        }
    }
    return std::nullopt;
}

std::filesystem::path SoundStorage::GeneratedResourcesDir() {
#ifdef ORVIA_GENERATED_RESOURCES
    return std::filesystem::path(ORVIA_GENERATED_RESOURCES);
#else
    return {};
#endif
}

void SoundStorage::Load(const nlohmann::json& json) {
    if (!json.is_object()) {
        Log::Error("[Sound] SoundStorage must be an object of clips, not {}", json.type_name());
        return;
    }
    // An absent key gives null without an error; only a key that is present can be reported by
    // LoadClip.
    const auto single = [&json](std::string_view key) -> std::shared_ptr<AudioClip> {
        const auto it = json.find(key);
        return it == json.end() ? nullptr : LoadClip(key, *it);
    };
    _buttonClick = single("ButtonClick");
    _successClick = single("SuccessClick");
    _errorClick = single("ErrorClick");

    // Cleared before the key is examined, so loading again with the list absent or malformed
    // leaves no old tracks behind.
    _backgroundMusic.clear();
    const auto music = json.find("BackgroundMusic");
    if (music == json.end()) {
        return;
    }
    if (!music->is_array()) {
        Log::Error("[Sound] SoundStorage.BackgroundMusic must be a list of clips' file names, not {}", music->dump());
        return;
    }
    for (const nlohmann::json& entry : *music) {
        // Failed entries are skipped, keeping null clips out of the list: three names with the
        // second missing give two tracks in their original order.
        if (auto clip = LoadClip("BackgroundMusic", entry)) {
            _backgroundMusic.push_back(std::move(clip));
        }
    }
}

}  // namespace orvia
