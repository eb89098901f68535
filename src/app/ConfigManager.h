#pragma once

#include "app/FirebaseConfig.h"
#include "tasks/Task.h"

#include <cstdint>
#include <memory>

namespace orvia {

class IRemoteConfigService;

// Where the game reads its remote settings: a static facade over the one FirebaseConfig. Until
// Init has run (it runs only while online with the service available), every read gives the
// default and logs "Firebase config not inited". The composition root may hand over a service
// with SetRemoteConfigService before the loading scene calls Init; without one, Init sets up the
// desktop service, which reads "remote_config.json" below the content server's base address
// (WebSpacesService::HostEndpoint at that moment). Main thread.
class ConfigManager {
public:
    // Hints the premium hint button grants.
    static constexpr std::int32_t PremiumHintReward = 2;

    // The single instance, made on first use with the cache "<data folder>/config.bin".
    static orvia::FirebaseConfig& FirebaseConfig();

    static void SetRemoteConfigService(std::shared_ptr<IRemoteConfigService> service);

    static Task<> Init();

    static std::int32_t StartHints();
    static std::int32_t PromoHintInterval();
    static bool IsPromoHintEnabled();
    static std::int32_t InterstitialDelay();
    static std::int32_t InterstitialStartLevel();
    static bool InterstitialEndLevel();

    // Drops the instance and the service; the next use makes a fresh one for the data folder of
    // that moment. For tests; no Init may be running.
    static void Unload();
};

}  // namespace orvia
