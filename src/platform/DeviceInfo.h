#pragma once

#include <string>

namespace orvia {

// What the device says about itself, for the support mail: the platform's name as SDL knows it
// ("Linux", "Android", "Windows") and a one-line description of the operating system (its name,
// release and build where the system tells them). Static; any thread.
class DeviceInfo {
public:
    static std::string PlatformName();
    static std::string OperatingSystem();
};

}  // namespace orvia
