#pragma once

#include "app/ConfigManager.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "save/DataStorage.h"
#include "save/PlayerData.h"
#include "save/PlayerGlobalSettings.h"
#include "save/SaveManager.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "tasks/Task.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace orvia::testing {

// A fresh data folder (both the storage folders and the preference store live there), a frame
// loop on a fake clock with the main-thread helper, a log the test can read, and the process-wide
// saved state (settings, player data, remote settings) forgotten before and after. Results of
// worker threads are waited for by pumping frames, never by sleeping.
class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps two test runs at the same time (two checkouts) out of each other's way.
        root = std::filesystem::temp_directory_path() / "orvia-save-tests" / (name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        loop = std::make_unique<test::TaskTestLoop>();
        DataStorage::SetDataDirectory(root);
        Paths::SetDataDir(root);
        Forget();
        log = std::make_unique<LogCapture>();
    }

    void TearDown() override {
        // The loop goes first: it stops the workers, so nothing writes into the folder any more.
        loop.reset();
        log.reset();
        Forget();
        Paths::SetDataDir({});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void Forget() {
        PreferenceStore::Unload();
        PlayerGlobalSettings::Unload();
        PlayerData::Unload();
        ConfigManager::Unload();
        SaveManager::ForgetFailedWrites();
    }

    // Pumps frames until the task has finished; false (and a failure) if it never does.
    template <typename T>
    bool Finish(const Task<T>& task) {
        return loop->Finish(task);
    }
    // The task's result once it has finished (rethrows its failure).
    template <typename T>
    T Await(const Task<T>& task) {
        return loop->Await(task);
    }

    // A few frames for work that should not happen, to give it the chance to show itself.
    void Idle(int frames = 2000) {
        loop->Settle([] { return false; }, frames);
    }

    static void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;
    std::unique_ptr<test::TaskTestLoop> loop;
    std::unique_ptr<LogCapture> log;
};

}  // namespace orvia::testing
