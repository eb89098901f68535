#include "save/LevelProgress.h"

#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace orvia {

namespace {

// FIXME: the save manager's worker thread takes over both file functions (with its per-path
// lock) once it exists; until then progress files are read and written synchronously here.

// Reads the whole file, refusing anything larger than a record can be. Returns false with the
// reason in `error`.
bool ReadRecordFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                    std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = code.message();
        return false;
    }
    if (size > LevelProgressData::MaxRecordBytes) {
        error = "file of " + std::to_string(size) + " bytes is too large for a progress record";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "can't open the file";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        error = "the file ended early";
        return false;
    }
    return true;
}

// Replaces the file in one step: the bytes go to a temporary file beside it, which is then
// renamed over it, so a crash leaves either the old record or the new one, never half of one.
bool WriteRecordFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "can't create " + temporary.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            error = "can't write " + temporary.string();
            std::error_code ignored;
            out.close();
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (code) {
        error = "can't replace the file: " + code.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

IClock::WallTime LastWriteTime(const std::filesystem::path& path) {
    std::error_code code;
    const auto written = std::filesystem::last_write_time(path, code);
    if (code) {
        return Time::Clock().WallNow();
    }
    return std::chrono::time_point_cast<IClock::WallTime::duration>(
        std::chrono::file_clock::to_sys(written));
}

}  // namespace

LevelProgress::LevelProgress(std::filesystem::path savePath) : _path(std::move(savePath)) {}

bool LevelProgress::IsInited() const {
    std::error_code code;
    return std::filesystem::exists(_path, code);
}

bool LevelProgress::IsComplete() const {
    return _data && std::all_of(_data->Map.begin(), _data->Map.end(),
                                [](const auto& entry) { return entry.IsFound; });
}

std::int32_t LevelProgress::FoundedCount() const {
    if (!_data) {
        return 0;
    }
    return static_cast<std::int32_t>(std::count_if(
        _data->Map.begin(), _data->Map.end(), [](const auto& entry) { return entry.IsFound; }));
}

std::int32_t LevelProgress::TotalCount() const {
    return _data ? static_cast<std::int32_t>(_data->Map.size()) : 0;
}

bool LevelProgress::Item(std::string_view key) const {
    if (!_data) {
        return false;
    }
    const auto* entry = _data->Find(key);
    return entry && entry->IsFound;
}

void LevelProgress::SetItem(std::string_view key, bool value) {
    if (!_data) {
        // Without data there is nothing to add the item to; making up a record here would write
        // over a progress file that merely failed to load.
        Log::Warning("[LevelProgress] Item {} set before the progress of {} was loaded", key,
                     _path.filename().string());
        return;
    }
    _data->Set(key, value);
    Save();
    _changed.Invoke();
}

std::string LevelProgress::GetFirstNotFoundedItem() const {
    if (!_data) {
        return {};
    }
    for (const auto& entry : _data->Map) {
        if (!entry.IsFound) {
            return entry.Id;
        }
    }
    return {};
}

std::int32_t LevelProgress::ContentVersion() const { return _data ? _data->ContentVersion : 0; }

void LevelProgress::Load() {
    if (!IsInited()) {
        return;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadRecordFile(_path, bytes, error)) {
        throw std::runtime_error("Progress file " + _path.string() + " can't be read: " + error);
    }
    auto data = LevelProgressData::FromRecord(bytes, error);
    if (!data) {
        throw std::runtime_error("Progress file " + _path.string() + " is damaged: " + error);
    }
    _dateStarted = data->DateStarted ? *data->DateStarted : LastWriteTime(_path);
    _data = std::move(data);
    _changed.Invoke();
}

void LevelProgress::Init(const std::vector<std::string>& itemIds, std::int32_t contentVersion) {
    _dateStarted = Time::Clock().WallNow();
    _data.emplace(itemIds, contentVersion);
    _data->DateStarted = _dateStarted;
    Save();
    _inited.Invoke();
}

void LevelProgress::Reset() {
    if (!_data) {
        return;
    }
    _data->Reset();
    Save();
    _changed.Invoke();
    _resetted.Invoke();
}

void LevelProgress::UpdateVersion(std::int32_t contentVersion) {
    if (!_data) {
        return;
    }
    _data->ContentVersion = contentVersion;
    Save();
}

void LevelProgress::Save() {
    if (!_data) {
        return;
    }
    std::string error;
    if (!WriteRecordFile(_path, _data->ToRecord(), error)) {
        // The in-memory progress stays right for the rest of the run; the next change retries.
        Log::Error("[LevelProgress] Can't save {}: {}", _path.string(), error);
    }
}

}  // namespace orvia
