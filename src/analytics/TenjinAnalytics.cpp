#include "analytics/TenjinAnalytics.h"

#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "platform/IAttributionService.h"
#include "tasks/MainThreadHelper.h"

#include <algorithm>
#include <cctype>

namespace orvia {

namespace {

std::shared_ptr<IAttributionService>& Service() {
    static std::shared_ptr<IAttributionService> service;
    return service;
}

}  // namespace

void TenjinAnalytics::SetService(std::shared_ptr<IAttributionService> service) { Service() = std::move(service); }

bool TenjinAnalytics::IsValidApiKey(std::string_view key) {
    return key.size() == ApiKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

void TenjinAnalytics::Init() {
    TenjinAnalytics* instance = Instance();
    if (!instance) {
        return;
    }
    if (instance->_pauseSubscription == 0) {
        const Handle<TenjinAnalytics> self(instance);
        instance->_pauseSubscription = MainThreadHelper::ApplicationPauseStatusChanged().Subscribe([self](bool paused) {
            if (TenjinAnalytics* tenjin = self.Get()) {
                tenjin->OnPauseChanged(paused);
            }
        });
    }
    instance->Connect();
}

void TenjinAnalytics::OnPauseChanged(bool paused) {
    if (!paused) {
        Connect();
    }
}

void TenjinAnalytics::Connect() {
    Log::Info("[Tenjin] Connect");
    const std::shared_ptr<IAttributionService>& service = Service();
    if (!service) {
        Log::Warning("[Tenjin] No attribution service in this build");
        return;
    }
    const std::string key = GameSettings::AttributionApiKey();
    if (key.empty()) {
        // The published build carries the key; the repository's settings do not.
        Log::Info("[Tenjin] No attribution API key in the build settings; not connecting");
        return;
    }
    if (!IsValidApiKey(key)) {
        Log::Error("[Tenjin] The setting {} is not {} capital letters and digits; not connecting",
                   GameSettings::AttributionApiKeyKey, ApiKeyLength);
        return;
    }
    if (const std::shared_ptr<IAttributionClient> client = service->GetClient(key)) {
        client->Connect();
    }
}

void TenjinAnalytics::OnDestroy() {
    MainThreadHelper::ApplicationPauseStatusChanged().Unsubscribe(_pauseSubscription);
    _pauseSubscription = 0;
}

}  // namespace orvia
