/*
 * Polls a predicate each frame; a true result beats a cancelled token.
 */
#include "tasks/Awaitables.h"

namespace orvia {

Task<> WaitUntil(std::function<bool()> predicate, std::stop_token token) {
    while (!predicate()) {
        co_await NextFrame(token);
    }
}

}  // namespace orvia
