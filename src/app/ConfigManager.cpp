/*
 * Holds the settings object and its service together in one slot that lives inside a function.
 * Each getter goes through FirebaseConfig(), which builds the object on first use, so reads work
 * before Init. Init first makes sure a service is set, then awaits the settings object's own Init.
 */
#include "app/ConfigManager.h"

#include "content/RemoteLoadManager.h"
#include "content/WebSpacesService.h"
#include "platform/HttpRemoteConfigService.h"
#include "save/DataStorage.h"

namespace orvia {

namespace {

struct Slot {
    std::unique_ptr<orvia::FirebaseConfig> config;
    // May be set while config is still null; FirebaseConfig() then passes it to the constructor.
    std::shared_ptr<IRemoteConfigService> service;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

orvia::FirebaseConfig& ConfigManager::FirebaseConfig() {
    Slot& slot = TheSlot();
    if (!slot.config) {
        // The cache path is the data folder and the file name joined by a plain slash.
        const std::string path = DataStorage::DataDirectory().string() + "/" +
                                 std::string(DataStorage::RemoteConfigFileName);
        // The path is fixed here, so a later change of data folder has no effect until Unload.
        slot.config = std::make_unique<orvia::FirebaseConfig>(path, slot.service);
    }
    return *slot.config;
}

void ConfigManager::SetRemoteConfigService(std::shared_ptr<IRemoteConfigService> service) {
    Slot& slot = TheSlot();
    // Copied, not moved, because the slot keeps its own reference and an existing config still
    // needs the argument below.
    slot.service = service;
    if (slot.config) {
        slot.config->SetService(std::move(service));
    }
}

Task<> ConfigManager::Init() {
    if (!TheSlot().service) {
        // The settings document lies on the content server, beside the catalogue, and is fetched
        // through the same client.
        SetRemoteConfigService(std::make_shared<HttpRemoteConfigService>(
            WebSpacesService::HostEndpoint(),
            HttpRemoteConfigService::HttpFetch(RemoteLoadManager::RemoteService()->SharedClient())));
    }
    co_await FirebaseConfig().Init();
}

std::int32_t ConfigManager::StartHints() { return FirebaseConfig().Data().StartHints; }
std::int32_t ConfigManager::PromoHintInterval() { return FirebaseConfig().Data().PromoHintInterval; }
bool ConfigManager::IsPromoHintEnabled() { return FirebaseConfig().Data().IsPromoHintEnabled; }
std::int32_t ConfigManager::InterstitialDelay() { return FirebaseConfig().Data().InterstitialDelay; }
std::int32_t ConfigManager::InterstitialStartLevel() { return FirebaseConfig().Data().InterstitialStartLevel; }
bool ConfigManager::InterstitialEndLevel() { return FirebaseConfig().Data().InterstitialEndLevel; }

// Destroys the config, so references obtained from FirebaseConfig() earlier dangle after this.
void ConfigManager::Unload() { TheSlot() = Slot{}; }

}  // namespace orvia
