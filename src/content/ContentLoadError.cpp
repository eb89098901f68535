#include "content/ContentLoadError.h"

#include "engine/Log.h"

namespace orvia {

void ContentLoadError::Report(std::string_view error, std::string_view url, std::string_view detail) {
    Log::Warning("[Remote data loader] {} : {} ({})", error, url, detail);
    Reported().Invoke(std::string(error));
}

Event<std::string>& ContentLoadError::Reported() {
    static Event<std::string> reported;
    return reported;
}

}  // namespace orvia
