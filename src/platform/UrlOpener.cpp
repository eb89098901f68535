/*
 * Checks an address against three schemes before passing it to the one shared IUrlOpener, and
 * builds mail addresses. Open asks IsOpenable first, then takes the opener from Instance, which
 * fills the slot on first use or after SetInstance(nullptr). The slot has no lock, and SetInstance
 * destroys the opener it replaces, so a pointer from Instance must not be kept across it.
 */
#include "platform/UrlOpener.h"

#include "engine/core/Log.h"
#include "platform/SdlUrlOpener.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvia {

namespace {

std::unique_ptr<IUrlOpener>& Slot() {
    static std::unique_ptr<IUrlOpener> opener;
    return opener;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter: std::tolower is undefined for negative values, which a plain
               // char above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
    constexpr std::array<std::string_view, 3> Schemes{"http://", "https://", "mailto:"};
    return std::any_of(Schemes.begin(), Schemes.end(), [&](std::string_view scheme) {
        // Strictly longer, so a bare "mailto:" with nothing behind it is refused.
        return url.size() > scheme.size() && StartsWithNoCase(url, scheme);
    });
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Error("[UrlOpener] Not a web or mail address, not opened: '{0}'", url);
        return false;
    }
    Log::Info("[UrlOpener] Opening {0}", url);
    return Instance()->Open(url);
}

std::string UrlOpener::PercentEncode(std::string_view text) {
    constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            // The high half of the byte picks the first digit, the low half the second: 0xC3
            // becomes %C3.
            encoded.push_back(Hex[byte >> 4]);
            encoded.push_back(Hex[byte & 0x0F]);
        }
    }
    return encoded;
}

std::string UrlOpener::MailtoUrl(std::string_view address, std::string_view subject, std::string_view body) {
    std::string url = "mailto:";
    url.append(address);
    url.append("?subject=");
    // Encoding keeps a "&" or "=" in the subject from starting a new field.
    url.append(PercentEncode(subject));
    url.append("&body=");
    url.append(PercentEncode(body));
    return url;
}

void UrlOpener::SetInstance(std::unique_ptr<IUrlOpener> opener) { Slot() = std::move(opener); }

IUrlOpener* UrlOpener::Instance() {
    std::unique_ptr<IUrlOpener>& opener = Slot();
    if (!opener) {
        opener = std::make_unique<SdlUrlOpener>();
    }
    return opener.get();
}

}  // namespace orvia
