#pragma once

#include "content/Logger.h"
#include "content/ResourceLoadLogger.h"

namespace orvia {

// The game's named loggers, each with its own switch (off at start): advertising
// ("Advertisement"), level content loading ("ResourceLoader") and haptics ("Vibration"). Turn
// one on to follow that subsystem in the log. Static; the loggers live for the whole process and
// may be used from any thread.
class Verbose {
public:
    static Logger& Ads();
    static ResourceLoadLogger& ResourceLoader();
    static Logger& Vibration();
};

}  // namespace orvia
