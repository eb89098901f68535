/*
 * Decides from the interface list whether a network is present, and tells from an address whether
 * its host is this machine. An override, kept in one atomic, is consulted before the device is
 * asked. HostOf keeps the brackets of an IPv6 host and IsLoopbackHost removes them, so the result
 * of one can be passed straight to the other.
 */
#include "platform/NetworkReachability.h"

#include <atomic>

#if defined(__linux__) || defined(__ANDROID__) || defined(__APPLE__)
#define ORVIA_HAS_IFADDRS 1
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace orvia {

namespace {

// 0: ask the device, 1: reachable, 2: not reachable.
std::atomic<int> TheOverride{0};

#ifdef ORVIA_HAS_IFADDRS
// The address may be null, since getifaddrs lists interfaces that have none. Families other than
// IPv4 and IPv6, such as Linux packet entries, don't count.
bool HasUsableAddress(const sockaddr* address) {
    if (!address) {
        return false;
    }
    if (address->sa_family == AF_INET) {
        return true;
    }
    if (address->sa_family == AF_INET6) {
        const auto* ip6 = reinterpret_cast<const sockaddr_in6*>(address);
        // A link-local address is there as soon as the interface is; it says nothing about a network.
        return !IN6_IS_ADDR_LINKLOCAL(&ip6->sin6_addr);
    }
    return false;
}
#endif

}  // namespace

bool NetworkReachability::IsNetworkReachable(ReachabilityScope scope) {
    // Loaded once, so both comparisons see the same value even if another thread changes the
    // override meanwhile.
    if (const int forced = TheOverride.load(); forced != 0) {
        return forced == 1;
    }
#ifdef ORVIA_HAS_IFADDRS
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Unable to ask: let the probes decide rather than declaring the device offline.
        return true;
    }
    bool isReachable = false;
    for (const ifaddrs* entry = list; entry && !isReachable; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An interface can be switched up without being operational, for example with its cable
        // out, so both flags are required.
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING)) {
            continue;
        }
        if ((flags & IFF_LOOPBACK) && scope != ReachabilityScope::IncludingLoopback) {
            continue;
        }
        isReachable = HasUsableAddress(entry->ifa_addr);
    }
    // The loop has no early return, so every path that obtained the list frees it here.
    freeifaddrs(list);
    return isReachable;
#else
    (void)scope;
    return true;
#endif
}

bool NetworkReachability::IsLoopbackHost(std::string_view host) {
    // The size check comes first because front and back need a non-empty host. "[::1]" becomes
    // "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host == "localhost" || host == "::1") {
        return true;
    }
    if (!host.starts_with("127.")) {
        return false;
    }
    // A dotted IPv4 address: only digits and dots after the prefix.
    for (const char c : host) {
        // Rejects names that merely begin like an address: "127.example.com" fails at the "e".
        if (c != '.' && (c < '0' || c > '9')) {
            return false;
        }
    }
    return true;
}

// The result is a view into `url` and is valid only as long as that text is.
std::string_view NetworkReachability::HostOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        rest.remove_prefix(at + 1);
    }
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        return close == std::string_view::npos ? std::string_view{} : rest.substr(0, close + 1);
    }
    return rest.substr(0, rest.find(':'));
}

void NetworkReachability::SetOverride(std::optional<bool> isReachable) {
    TheOverride.store(isReachable ? (*isReachable ? 1 : 2) : 0);
}

}  // namespace orvia
