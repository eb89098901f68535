#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "save/DataStorage.h"
#include "save/SaveManager.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "tasks/Task.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace orvia::testing {

// A fresh data folder under the system's temporary folder, a fake clock standing still at a
// known date, a log that the test can read, and a frame loop with the main-thread helper for the
// file work that the save manager does on its workers. The fixture's clock is the frame clock;
// frames pumped while waiting for workers leave it where it is. Everything is undone afterwards.
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps two test runs at the same time (two checkouts) out of each other's way.
        root = std::filesystem::temp_directory_path() / "orvia-tests" / (name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        DataStorage::SetDataDirectory(root);
        loop = std::make_unique<test::TaskTestLoop>();
        // The test sets the date by hand; the loop's own clock is not used.
        Time::SetClock(&clock);
        log = std::make_unique<LogCapture>();
    }

    void TearDown() override {
        // The loop goes first: it stops the workers, so nothing writes into the folder any more.
        loop.reset();
        log.reset();
        Time::SetClock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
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

    // Waits until every save of the file queued so far has been written: the save manager runs
    // the operations on one path in order, so a read queued now finishes after all of them.
    void FlushSaves(const std::filesystem::path& path) {
        const Task<std::optional<std::string>> barrier = SaveManager::ReadJson<std::string>(path);
        Finish(barrier);
        (void)barrier.Exception();
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;
    FakeClock clock;
    std::unique_ptr<test::TaskTestLoop> loop;
    std::unique_ptr<LogCapture> log;
};

}  // namespace orvia::testing
