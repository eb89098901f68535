#include "save/SaveJSON.h"

#include "engine/io/FileUtil.h"
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>

namespace orvia {

namespace {

std::filesystem::path ScratchPathFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::string name = path.filename().string();
    name += ".new-" + std::to_string(++counter);
    return path.parent_path() / name;
}

// Where hard links are not available, an exclusive create still never overwrites; only a crash in
// the middle of the write could then leave a short file.
bool WriteExclusive(const std::filesystem::path& path, std::string_view text) {
    std::FILE* file = std::fopen(path.string().c_str(), "wbx");
    if (!file) {
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return (std::fclose(file) == 0) && ok;
}

}  // namespace

bool SaveJSON::WriteNew(const std::filesystem::path& path, std::string_view text) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        Log::Info("[SaveJSON] {} exists and is kept", path.string());
        return false;
    }
    // Written completely under another name first; linking it to the real name is the moment the
    // file appears, and that step refuses to replace anything.
    const std::filesystem::path scratch = ScratchPathFor(path);
    std::filesystem::remove(scratch, error);
    if (!FileUtil::WriteFileAtomic(scratch, text)) {
        return false;
    }
    std::filesystem::create_hard_link(scratch, path, error);
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    if (!error) {
        return true;
    }
    if (error == std::errc::file_exists) {
        Log::Info("[SaveJSON] {} appeared meanwhile and is kept", path.string());
        return false;
    }
    if (WriteExclusive(path, text)) {
        return true;
    }
    Log::Error("[SaveJSON] Can't write {}: {}", path.string(), error.message());
    return false;
}

}  // namespace orvia
