/*
 * Hands out function-local static loggers, each constructed once, at its first call, even when
 * threads race.
 */
#include "content/Verbose.h"

namespace orvia {

Logger& Verbose::Ads() {
    static Logger logger("Advertisement");
    return logger;
}

ResourceLoadLogger& Verbose::ResourceLoader() {
    static ResourceLoadLogger logger;
    return logger;
}

Logger& Verbose::Vibration() {
    static Logger logger("Vibration");
    return logger;
}

}  // namespace orvia
