/*
 * Builds the one logger that the whole process writes through, and lets its sinks be replaced or
 * extended while it stays the same object. Exceptions are turned into error lines here, whether
 * they arrive as a reference or as a captured pointer.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>

namespace orvia {

namespace {

std::shared_ptr<spdlog::logger> MakeLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("orvia", sink);
    logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    logger->set_level(spdlog::level::debug);
    return logger;
}

}  // namespace

std::shared_ptr<spdlog::logger> Log::Logger() {
    // Built on first use, so code that logs during static initialization already finds a working
    // logger.
    static std::shared_ptr<spdlog::logger> logger = MakeLogger();
    return logger;
}

void Log::Exception(std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so an empty one is dropped here.
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Exception(e);
    } catch (...) {
        Error("Unknown exception");
    }
}

void Log::Exception(const std::exception& error) {
    Error("Exception: {}", error.what());
}

void Log::SetSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    auto logger = Logger();
    auto& sinks = logger->sinks();
    sinks.clear();
    if (sink) {
        sinks.push_back(std::move(sink));
    } else {
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    }
}

void Log::AddSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    if (sink) {
        Logger()->sinks().push_back(std::move(sink));
    }
}

}  // namespace orvia
