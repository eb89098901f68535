#pragma once

#include <optional>
#include <string_view>

namespace orvia {

// Which interfaces count as a network.
enum class ReachabilityScope {
    External,           // only interfaces that lead off this machine (Wi-Fi, cable, mobile data)
    IncludingLoopback,  // the loopback interface too: for a server on this very machine
};

// What the device says about its networks, before anything is sent: the operating system's list
// of interfaces (getifaddrs on Linux and Android), of which one that is up and running with an
// address (IPv4, or IPv6 beyond link-local) counts. It cannot tell whether that network reaches
// the internet; it only rules out the hopeless case (airplane mode, no cable, no Wi-Fi) without
// waiting for a timeout. Where the platform offers no such list the device counts as connected.
// Static; callable from any thread.
class NetworkReachability {
public:
    static bool IsNetworkReachable(ReachabilityScope scope = ReachabilityScope::External);

    // True for a host of this machine: "localhost", 127.x.x.x and ::1 (with or without brackets).
    static bool IsLoopbackHost(std::string_view host);
    // The host part of an absolute address ("http://127.0.0.1:8080/x" → "127.0.0.1"); empty when
    // there is none.
    static std::string_view HostOf(std::string_view url);

    // Replaces the device's answer (tests: airplane mode); nothing returns to the real one.
    static void SetOverride(std::optional<bool> isReachable);
};

}  // namespace orvia
