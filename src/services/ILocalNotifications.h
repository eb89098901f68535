#pragma once

#include "engine/core/Clock.h"
#include "tasks/Task.h"

#include <cstdint>
#include <string>

namespace orvia {

// The game's side of local notifications, over the platform's service: sends, takes back and
// clears the game's notifications, and asks for the permission to show them. Main thread.
class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;

    // The platform's id of the notification; `id` is the game's own number for it.
    virtual std::int32_t SendNotification(const std::string& title, const std::string& text,
                                          IClock::WallTime fireTime, std::int32_t id) = 0;
    virtual std::int32_t SendNotification(const std::string& title, const std::string& text, std::int64_t delaySeconds,
                                          std::int32_t id) = 0;
    virtual void ClearShowingNotifications() = 0;
    virtual void CancelPendingNotification(std::int32_t id) = 0;
    virtual void CancelAllPendingNotifications() = 0;
    // Finishes when the player has answered (at once where no question is asked).
    virtual Task<> RegisterForNotifications() = 0;
};

}  // namespace orvia
