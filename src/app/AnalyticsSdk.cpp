#include "app/AnalyticsSdk.h"

#include "analytics/Analytics.h"
#include "analytics/AnalyticsParams.h"
#include "analytics/FirebaseProvider.h"
#include "engine/core/Log.h"

#include <memory>
#include <utility>

namespace orvia {

namespace {

AnalyticsSdk::DependencyCheck& Check() {
    static AnalyticsSdk::DependencyCheck check;
    return check;
}

}  // namespace

Task<bool> AnalyticsSdk::CheckAndFixDependenciesAsync() {
    if (const DependencyCheck& check = Check()) {
        return check();
    }
    return Task<bool>::FromResult(true);
}

void AnalyticsSdk::SetDependencyCheck(DependencyCheck check) { Check() = std::move(check); }

void AnalyticsSdk::LogAppOpen() {
    for (const std::shared_ptr<AnalyticsCore::IAnalytics>& provider : AnalyticsCore::Analytics::Providers()) {
        if (auto* main = dynamic_cast<FirebaseProvider*>(provider.get())) {
            main->LogAppOpen();
        }
    }
}

bool AnalyticsSdk::IsSocialSdkInitialized() { return false; }

void AnalyticsSdk::ActivateSocialApp() { Log::Info("[AnalyticsSdk] No social network SDK to activate"); }

void AnalyticsSdk::Reset() { Check() = nullptr; }

}  // namespace orvia
