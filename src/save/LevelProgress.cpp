#include "save/LevelProgress.h"

#include "engine/FileUtil.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace orvia {

namespace {

// FIXME: the save manager's worker thread takes over both file functions (with its per-path
// lock) once it exists; until then progress files are read and written synchronously here.

// Reads the whole file, refusing anything larger than a record can be. Returns false with the
// reason in `error`.
bool ReadRecordFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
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
    auto read = FileUtil::ReadFile(path);
    if (!read) {
        error = "the file can't be read";
        return false;
    }
    bytes = std::move(*read);
    return true;
}

// Replaces the file in one step (a crash leaves the old record or the new one, never half).
bool WriteRecordFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    return FileUtil::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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

LevelProgress::LevelProgress(std::string savePath) : _path(std::move(savePath)) {}

bool LevelProgress::IsInited() const {
    std::error_code code;
    return std::filesystem::exists(Path(), code);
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
                     Path().filename().string());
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
    std::string bytes;
    std::string error;
    const auto path = Path();
    if (!ReadRecordFile(path, bytes, error)) {
        throw std::runtime_error("Progress file " + _path + " can't be read: " + error);
    }
    auto data = LevelProgressData::FromRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
    if (!data) {
        throw std::runtime_error("Progress file " + _path + " is damaged: " + error);
    }
    _dateStarted = data->DateStarted ? *data->DateStarted : LastWriteTime(path);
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
    if (!WriteRecordFile(Path(), _data->ToRecord())) {
        // The file utility has logged why; the in-memory progress stays right for the rest of
        // the run and the next change tries again.
        Log::Error("[LevelProgress] Can't save {}", _path);
    }
}

}  // namespace orvia
