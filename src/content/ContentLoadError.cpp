#include "content/ContentLoadError.h"

#include "analytics/AnalyticsEvents.h"
#include "engine/core/Log.h"
#include "tasks/MainThreadHelper.h"

namespace orvia {

void ContentLoadError::Report(std::string_view error, std::string_view url, std::string_view detail) {
    Log::Warning("[Remote data loader] {} : {} ({})", error, url, detail);
    Reported().Invoke(std::string(error));
    MainThreadHelper::Run([error = std::string(error)] {
        try {
            AnalyticsEvents::ContentLoadError(error);
        } catch (...) {
            // The hub passes a provider's failure on; it must not end the main thread's drain.
            Log::Exception(std::current_exception());
        }
    });
}

Event<std::string>& ContentLoadError::Reported() {
    static Event<std::string> reported;
    return reported;
}

}  // namespace orvia
