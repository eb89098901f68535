#pragma once

#include "save/ILevelProgress.h"
#include "save/LevelProgressData.h"
#include "save/SaveManager.h"
#include "tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia {

// One level's memory of which items the player has found. Created empty with its Level (which
// owns it), filled from the level's progress file when the level is initialised, created for
// real the first time the level's content loads, and written back on every change. Main thread
// only; the file itself is read and written on the save manager's workers.
//
// Every change queues a save of the record as it is at that moment (SaveManager copies it), so
// a find reaches the disk right away without the frame waiting for it, and the saves of one file
// land in the order they were made. A save that fails is only logged: the in-memory progress
// stays right for the rest of the run and the next change writes it again.
//
// The file's existence is meaningful by itself (the level counts as started), so nothing here
// ever deletes it, and a file that cannot be read is left untouched for someone to look at.
class LevelProgress final : public ILevelProgress {
public:
    // The path is kept as text: the catalogue makes thousands of these and asks few of them
    // about their file.
    explicit LevelProgress(std::string savePath);
    LevelProgress(const LevelProgress&) = delete;
    LevelProgress& operator=(const LevelProgress&) = delete;

    Event<>& Inited() override { return _inited; }
    Event<>& Changed() override { return _changed; }
    Event<>& Resetted() override { return _resetted; }

    // The progress file exists, or this progress created the record and its first save is on
    // its way (the file follows as soon as the worker has written it). What the last Load found
    // answers while it holds (see Load); otherwise the disk is asked.
    bool IsInited() const override;
    bool IsComplete() const override;
    std::int32_t FoundedCount() const override;
    std::int32_t TotalCount() const override;
    IClock::WallTime DateStarted() const override { return _dateStarted; }
    bool Item(std::string_view key) const override;
    void SetItem(std::string_view key, bool value) override;
    std::string GetFirstNotFoundedItem() const override;

    std::filesystem::path Path() const { return _path; }
    // The record's content version, or 0 without data.
    std::int32_t ContentVersion() const;
    bool HasData() const { return _data.has_value(); }

    // Reads the progress file on a worker and, back on the main thread, replaces the data with
    // it and raises Changed; does nothing when there is no file. Fails with SaveFileError (a
    // std::runtime_error) naming the file and the fault when the file cannot be read or decoded;
    // the data held and DateStarted then stay as they were and Changed is not raised. A change
    // made while the read runs is newer than what the read finds, so the read is then dropped.
    // A Load after a Load looks at the file on the worker and reads and decodes it only when it
    // changed (its size or last write), something was written through the save manager since
    // (SaveManager::WriteCount), or the data changed here: a level list initialises the level of
    // every button it binds. The progress must outlive the task (its Level keeps itself alive
    // while it waits).
    Task<> Load();

    // Creates the progress with every item not found (replacing any data held), starts it now,
    // saves it and raises Inited.
    void Init(const std::vector<std::string>& itemIds, std::int32_t contentVersion);

    // Marks every item not found, saves, raises Changed and then Resetted. The level stays
    // started. Does nothing without data.
    void Reset();

    // Records the new content version and saves, when there is data; otherwise does nothing
    // (and in particular creates no file).
    void UpdateVersion(std::int32_t contentVersion);

private:
    void Save();

    // Kept as text, which is how the reads take it (SaveManager::NativePath).
    std::string _path;
    std::optional<LevelProgressData> _data;
    // Init made the record in this run, so its file is written or about to be.
    bool _isCreated = false;
    // Counts the changes of the data, so that a load can tell whether it is still the latest.
    std::uint64_t _revision = 0;
    // The file is there but could not be read (not damaged: an I/O error); what it holds is never
    // written over in this run.
    bool _isUnreadable = false;
    // The file as the last read found it (the data, if any, is what is held), trusted while no
    // write was started since and the data did not change here.
    bool IsKnown() const;
    std::optional<SaveManager::FileStamp> _known;
    std::uint64_t _knownWrites = 0;
    std::uint64_t _knownRevision = 0;
    Event<> _inited;
    Event<> _changed;
    Event<> _resetted;
    IClock::WallTime _dateStarted = IClock::WallTime::min();
};

}  // namespace orvia
