#pragma once

namespace orvia {

// The kinds of local notification the game sends; at most one of each is pending.
enum class NotificationType {
    NewLevels = 0,
    Test = 1,
};

}  // namespace orvia
