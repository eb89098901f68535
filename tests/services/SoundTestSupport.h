#pragma once

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SoundManager.h"
#include "services/SoundStorage.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"
#include "synth/WavFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace orvia::testing {

// A quiet mono tone as WAV bytes. The dummy audio driver plays in real time, so a clip meant to
// last through a test is given far more seconds than the test's frames take.
inline std::string ToneWav(double seconds, int rate = 8000, double frequency = 440.0) {
    SampleBuffer tone(static_cast<std::size_t>(seconds * rate), 1, rate);
    for (std::size_t i = 0; i < tone.Frames(); ++i) {
        tone.At(i, 0) = static_cast<float>(0.05 * std::sin(6.283185307179586 * frequency * i / rate));
    }
    return WavFile::Encode(tone);
}

inline std::shared_ptr<AudioClip> ToneClip(const std::string& name, double seconds = 60.0) {
    return AudioClip::FromBytes(name, ToneWav(seconds));
}

// The sound player's world for one test: a frame loop on a fake clock with the main-thread
// helper, Audio open on the dummy driver, a fresh data folder for the stored settings, a log to
// read, and the sound player, clip set and settings forgotten before and after.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        loop = std::make_unique<test::TaskTestLoop>();
        Paths::SetDataDir(data.Path());
        PreferenceStore::Unload();
        PlayerGlobalSettings::Unload();
        SoundStorage::Unload();
        ASSERT_TRUE(Audio::Init());
        log = std::make_unique<LogCapture>();
    }

    void TearDown() override {
        SoundManager::Shutdown();
        SoundStorage::Unload();
        loop.reset();
        Audio::Shutdown();
        PlayerGlobalSettings::Unload();
        PreferenceStore::Unload();
        Paths::SetDataDir({});
        Paths::SetResourcesDir({});
        log.reset();
    }

    TempFolder data;
    std::unique_ptr<test::TaskTestLoop> loop;
    std::unique_ptr<LogCapture> log;
};

}  // namespace orvia::testing
