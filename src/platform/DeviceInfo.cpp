/*
 * Answers from SDL and, on Unix-like systems, from uname, keeping no state between calls.
 */
#include "platform/DeviceInfo.h"

#include <SDL.h>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/utsname.h>
#endif

namespace orvia {

std::string DeviceInfo::PlatformName() { return SDL_GetPlatform(); }

std::string DeviceInfo::OperatingSystem() {
#if defined(__unix__) || defined(__APPLE__)
    utsname name{};
    if (uname(&name) == 0) {
        return std::string(name.sysname) + " " + name.release + " " + name.version;
    }
#endif
    // Reached where uname is not compiled in or fails, so the caller still gets a name.
    return PlatformName();
}

}  // namespace orvia
