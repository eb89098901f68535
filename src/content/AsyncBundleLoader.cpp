#include "content/AsyncBundleLoader.h"

#include "engine/core/Log.h"
#include "tasks/Awaitables.h"

#include <system_error>
#include <utility>

namespace orvia {

namespace {

// The blocking halves, each on a worker. Should the pool shut down before one runs, its frame is
// dropped and the awaiting task ends as cancelled instead of waiting forever.
Task<std::shared_ptr<BundleArchive>> OpenOnWorker(std::filesystem::path path) {
    co_await SwitchToThreadPool();
    std::string error;
    std::shared_ptr<BundleArchive> archive = BundleArchive::Open(path, error);
    if (!archive) {
        Log::Warning("[Bundle loader] Can't open {}: {}", path.string(), error);
    }
    co_return archive;
}

Task<std::shared_ptr<BundleArchive>> OpenBytesOnWorker(std::string bytes, std::string name) {
    co_await SwitchToThreadPool();
    std::string error;
    std::shared_ptr<BundleArchive> archive = BundleArchive::OpenBytes(std::move(bytes), name, error);
    if (!archive) {
        Log::Warning("[Bundle loader] Can't open {}: {}", name, error);
    }
    co_return archive;
}

Task<std::optional<std::vector<std::uint8_t>>> ReadOnWorker(std::shared_ptr<BundleArchive> bundle, std::string name) {
    co_await SwitchToThreadPool();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!bundle->ReadEntry(name, bytes, error)) {
        Log::Warning("[Bundle loader] Can't read {} from {}: {}", name, bundle->Path().string(), error);
        co_return std::nullopt;
    }
    co_return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace

Task<std::shared_ptr<BundleArchive>> AsyncBundleLoader::LoadFromFile(std::filesystem::path path) {
    co_await SwitchToMainThread();
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        co_return nullptr;
    }
    // Finished on the worker; this frame, awaiting from the main thread, resumes through the
    // main-thread queue in a later drain, never inside the worker's job.
    Task<std::shared_ptr<BundleArchive>> opening = OpenOnWorker(std::move(path));
    std::shared_ptr<BundleArchive> archive = co_await opening;
    co_return archive;
}

Task<std::shared_ptr<BundleArchive>> AsyncBundleLoader::LoadFromBytes(std::string bytes, std::string name) {
    co_await SwitchToMainThread();
    Task<std::shared_ptr<BundleArchive>> opening = OpenBytesOnWorker(std::move(bytes), std::move(name));
    std::shared_ptr<BundleArchive> archive = co_await opening;
    co_return archive;
}

Task<std::optional<std::vector<std::uint8_t>>> AsyncBundleLoader::LoadAsset(std::shared_ptr<BundleArchive> bundle,
                                                                            std::string name) {
    co_await SwitchToMainThread();
    if (!bundle) {
        co_return std::nullopt;
    }
    Task<std::optional<std::vector<std::uint8_t>>> reading = ReadOnWorker(std::move(bundle), std::move(name));
    std::optional<std::vector<std::uint8_t>> bytes = co_await reading;
    co_return bytes;
}

}  // namespace orvia
