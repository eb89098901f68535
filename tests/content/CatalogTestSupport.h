#pragma once

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "save/DataStorage.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvia::testing {

// Keeps every log line written while it is installed, for tests that expect a message.
class LogCapture final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return _lines;
    }

    bool Contains(const std::string& part) {
        const auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.find(part) != std::string::npos; });
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        _lines.emplace_back(message.payload.data(), message.payload.size());
    }
    void flush_() override {}

private:
    std::vector<std::string> _lines;
};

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
        log = std::make_shared<LogCapture>();
        Log::SetSink(log);
    }

    void TearDown() override {
        Log::SetSink(nullptr);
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
    std::shared_ptr<LogCapture> log;
};

}  // namespace orvia::testing
