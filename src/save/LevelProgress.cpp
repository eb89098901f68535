#include "save/LevelProgress.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/FileUtil.h"
#include "save/SaveManager.h"
#include "tasks/TasksUtils.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace orvia {

namespace {

// When the level was started, for records written before the start date was kept in them: the
// file's own time is the best there is.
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
    if (_isCreated) {
        return true;
    }
    if (IsKnown()) {
        // Asked for every badge a level list shows: the last read answers, not the disk.
        return _known->Exists;
    }
    return FileUtil::Exists(_path.c_str());
}

bool LevelProgress::IsKnown() const {
    return _known && !_isUnreadable && _knownRevision == _revision && _knownWrites == SaveManager::WriteCount();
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

Task<> LevelProgress::Load() {
    // A damaged file is set aside as "<name>.corrupt" (and logged) by SaveManager: the level then
    // counts as never started and starts afresh when it is opened, instead of vanishing from the
    // lists. A file that cannot be read at all fails the load and is kept as it is.
    const std::uint64_t revision = _revision;
    // Taken before the read is queued: a write queued after it moves the count.
    const std::uint64_t writes = SaveManager::WriteCount();
    std::optional<SaveManager::FileStamp> known;
    if (IsKnown()) {
        known = _known;
    }
    Task<SaveManager::ReadOutcome<LevelProgressData>> reading = SaveManager::ReadIfChangedAsync<LevelProgressData>(
        SaveManager::NativePath{_path}, known, SaveManager::CorruptRecord::SetAside);
    SaveManager::ReadOutcome<LevelProgressData> outcome;
    try {
        outcome = co_await reading;
    } catch (const SaveFileError&) {
        _isUnreadable = true;
        _known.reset();
        throw;
    }
    _isUnreadable = false;
    if (_revision != revision) {
        // The player changed the progress meanwhile: its saves queue behind this read, so the
        // file read is older than what is held.
        co_return;
    }
    _known = outcome.Stamp;
    _knownWrites = writes;
    _knownRevision = revision;
    std::optional<LevelProgressData>& data = outcome.Record;
    if (outcome.Unchanged || !data) {
        co_return;
    }
    _dateStarted = data->DateStarted ? *data->DateStarted : LastWriteTime(Path());
    _data = std::move(data);
    _changed.Invoke();
}

void LevelProgress::Init(const std::vector<std::string>& itemIds, std::int32_t contentVersion) {
    _dateStarted = Time::Clock().WallNow();
    _data.emplace(itemIds, contentVersion);
    _data->DateStarted = _dateStarted;
    _isCreated = true;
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
    ++_revision;
    if (_isUnreadable) {
        Log::Warning("[LevelProgress] Progress of {} not saved: its file could not be read and is kept as it is",
                     Path().filename().string());
        return;
    }
    // The record is copied into the save here; a failure reaches the log through the task.
    TasksUtils::AvoidUnobserved(SaveManager::SaveAsync(Path(), *_data));
}

}  // namespace orvia
