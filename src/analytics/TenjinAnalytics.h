#pragma once

#include "engine/core/Event.h"
#include "tasks/SingletonComponent.h"

#include <memory>
#include <string>
#include <string_view>

namespace orvia {

class IAttributionService;

// The install-attribution connection: Init, run once by the start-up right after the first scene
// has loaded, connects the attribution service's client for the game's API key, and every return
// from a pause connects again. The key is the build setting "attribution_api_key", 32 capital
// letters and digits; without one nothing connects, and a key of another form is refused with an
// error (the key itself never goes to the log).
//
// One component for the whole run, on the persistent root (SingletonComponent). Main thread.
class TenjinAnalytics final : public SingletonComponent<TenjinAnalytics> {
public:
    static constexpr std::size_t ApiKeyLength = 32;

    // The service the connects go to (the composition root's; tests give a fake).
    static void SetService(std::shared_ptr<IAttributionService> service);
    static void Init();
    static bool IsValidApiKey(std::string_view key);

    void Connect();
    void OnDestroy() override;

private:
    void OnPauseChanged(bool paused);

    SubscriptionId _pauseSubscription = 0;
};

}  // namespace orvia
