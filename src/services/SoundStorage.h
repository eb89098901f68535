#pragma once

#include "engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace orvia {

// The game's shared clip set: the settings asset "SoundStorage" (resources/SoundStorage.json),
// read on first use and kept for the run. The asset names each clip by its file name below the
// resources folder:
//
//   {"ButtonClick": "Sounds/ButtonClick.wav", "SuccessClick": "Sounds/FoundChime.wav",
//    "ErrorClick": "Sounds/MissBuzz.wav", "BackgroundMusic": ["Sounds/MusicSlowWaltz.wav", ...]}
//
// A clip file is looked for in the resources folder, then in the folder the build renders the
// game's sounds into (tools/synth), so a development build plays the clips it made and a
// packaged game the ones shipped beside it. A missing asset gives an empty set with the error
// "SoundStorage settings no't found (...)"; a clip that is missing, unreadable or named badly
// is left out with an error naming the key, and plays as silence. Every clip's bytes are read
// at load; decoding waits for the first play.
//
// Instance() may be called from any thread; the clips themselves belong to the main thread
// (AudioClip). Unload is for tests and reloads: references handed out before become invalid.
class SoundStorage {
public:
    // The asset's name below the resources folder.
    static constexpr std::string_view AssetName = "SoundStorage";

    static SoundStorage& Instance();
    static void Unload();

    // Where a clip named `fileName` in the asset is found: below the resources folder, else below
    // GeneratedResourcesDir(). Nothing when neither has it or the name would leave the folder.
    static std::optional<std::filesystem::path> FindClipFile(std::string_view fileName);
    // The folder the build renders resources into; empty when the game was built without one.
    static std::filesystem::path GeneratedResourcesDir();

    // Reads the keys it finds (see above); clips that can't be found are logged and left out.
    void Load(const nlohmann::json& json);

    // The background tracks. Mutable on purpose: SoundManager::PlayRandomMusic shuffles the list
    // it is given in place.
    std::vector<std::shared_ptr<AudioClip>>& BackgroundMusic() { return _backgroundMusic; }
    const std::shared_ptr<AudioClip>& ButtonClick() const { return _buttonClick; }
    const std::shared_ptr<AudioClip>& SuccessClick() const { return _successClick; }
    const std::shared_ptr<AudioClip>& ErrorClick() const { return _errorClick; }

private:
    std::vector<std::shared_ptr<AudioClip>> _backgroundMusic;
    std::shared_ptr<AudioClip> _buttonClick;
    std::shared_ptr<AudioClip> _successClick;
    std::shared_ptr<AudioClip> _errorClick;
};

}  // namespace orvia
