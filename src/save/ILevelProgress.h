#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Event.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvia {

// What the rest of the game sees of one level's progress: which items are found, how far the
// player got, and notifications when that changes. The rules set items found, the picture and
// item list read them, the level lists show counts and the catalogue sorts by DateStarted.
// Main thread only; the events are raised there.
class ILevelProgress {
public:
    virtual ~ILevelProgress() = default;

    // Raised when the progress is created for real (the level's first successful load).
    virtual Event<>& Inited() = 0;
    // Raised after a load, after an item's state is set, and after a reset.
    virtual Event<>& Changed() = 0;
    // Raised after a reset, after Changed.
    virtual Event<>& Resetted() = 0;

    // Whether the progress file exists (or its first save is on its way): a level with one
    // counts as started. Asks the disk on every call, so it belongs to level buttons and popups,
    // not to per-frame code.
    virtual bool IsInited() const = 0;
    // Progress data exists and every item is found (a level with no items is complete).
    virtual bool IsComplete() const = 0;
    virtual std::int32_t FoundedCount() const = 0;
    virtual std::int32_t TotalCount() const = 0;
    // When the player started the level; the minimum time until that is known.
    virtual IClock::WallTime DateStarted() const = 0;

    // Whether the item is found. An id the progress does not hold (content updated with new
    // ids, or nothing loaded yet) reads as not found.
    virtual bool Item(std::string_view key) const = 0;
    // Sets the item's state (adding the id if missing), saves and raises Changed.
    virtual void SetItem(std::string_view key, bool value) = 0;
    // The first item, in the bundle's order, that is not found; empty when all are.
    virtual std::string GetFirstNotFoundedItem() const = 0;
};

}  // namespace orvia
