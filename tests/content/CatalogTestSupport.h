#pragma once

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "save/DataStorage.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace orvia::testing {

// A fresh data folder under the system's temporary folder, a fake clock standing still at a
// known date, and a log that the test can read. Everything is undone afterwards.
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root = std::filesystem::temp_directory_path() / "orvia-tests" / name;
        std::filesystem::remove_all(root);
        DataStorage::SetDataDirectory(root);
        Time::SetClock(&clock);
        log = std::make_unique<LogCapture>();
    }

    void TearDown() override {
        log.reset();
        Time::SetClock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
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
    std::unique_ptr<LogCapture> log;
};

}  // namespace orvia::testing
