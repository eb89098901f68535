#pragma once

#include "platform/HttpRemoteConfigService.h"
#include "tasks/TaskCompletionSource.h"

#include <optional>
#include <string>
#include <vector>

namespace orvia::testing {

// Stands in for the content server behind HttpRemoteConfigService: answers every fetch with the
// document set here (nothing = a failed download), or, while holding, with a task the test
// finishes later. Main thread.
class FakeRemoteConfigServer {
public:
    std::optional<std::string> document = std::string("{}");
    bool isHolding = false;
    std::vector<std::string> urls;
    std::optional<TaskCompletionSource<std::optional<std::string>>> held;

    HttpRemoteConfigService::FetchFunction Function() {
        return [this](std::string url) -> Task<std::optional<std::string>> {
            urls.push_back(std::move(url));
            if (isHolding) {
                held.emplace();
                return held->Task();
            }
            return Task<std::optional<std::string>>::FromResult(document);
        };
    }

    int Calls() const { return static_cast<int>(urls.size()); }

    // Lets a held fetch finish with the current document.
    void Answer() {
        isHolding = false;
        if (held) {
            held->TrySetResult(document);
        }
    }
};

}  // namespace orvia::testing
