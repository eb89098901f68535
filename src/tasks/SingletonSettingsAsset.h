#pragma once

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "tasks/TypeName.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace orvia {

// Base of a settings asset that the game reads once from the resources folder:
// `class AdsProjectSettings : public SingletonSettingsAsset<AdsProjectSettings>`, stored as
// resources/AdsProjectSettings.json. T is default-constructible (its defaults are the settings of
// an empty asset) and provides `void Load(const nlohmann::json& json)`, which reads the keys it
// finds and leaves the others at their defaults. A missing file gives an empty instance with an
// error in the log (Resources writes it); a malformed one likewise, with the file and the
// failure named. Instance() may be called from any thread; the instance lives until Unload.
template <typename T>
class SingletonSettingsAsset {
public:
    static T& Instance() {
        std::lock_guard lock(_mutex);
        if (!_instance) {
            _instance = LoadInstance();
        }
        return *_instance;
    }

    // The asset's name below the resources folder: the class name of T.
    static const std::string& FileAssetPath() { return TypeName::Of<T>(); }
    // Where the asset sits in the source tree; for tools, not read by the running game.
    static std::string DirectoryAssetsPath() { return "resources"; }
    static std::string FileAssetFullPath() { return DirectoryAssetsPath() + "/" + FileAssetPath() + ".json"; }

    // Forgets the loaded instance; the next Instance() reads the file again (tests, reloads).
    // References handed out before become invalid.
    static void Unload() {
        std::lock_guard lock(_mutex);
        _instance.reset();
    }

protected:
    SingletonSettingsAsset() = default;

private:
    static std::unique_ptr<T> LoadInstance() {
        auto instance = std::make_unique<T>();
        const std::optional<nlohmann::json> json = Resources::LoadJson(FileAssetPath());
        if (!json) {
            return instance;
        }
        try {
            instance->Load(*json);
        } catch (const std::exception& e) {
            Log::Error("[Settings] Asset '{}' has a value of the wrong kind: {}; using the defaults", FileAssetPath(),
                       e.what());
            instance = std::make_unique<T>();
        }
        return instance;
    }

    static inline std::mutex _mutex;
    static inline std::unique_ptr<T> _instance;
};

}  // namespace orvia
