#pragma once

#include "platform/IUrlOpener.h"

#include <memory>
#include <string>
#include <string_view>

namespace orvia {

// The game's one way to open an address outside it (the terms and privacy pages, store pages, the
// support mail). Only web and mail addresses are handed on: "http:", "https:" and "mailto:"
// (any case); anything else, or an empty address, is refused with a line in the log, so a wrong
// setting can never start another kind of program. The addresses go to the installed
// IUrlOpener; without one an SdlUrlOpener is made on first use. Static; main thread only.
class UrlOpener {
public:
    // False when the address was refused here or by the device.
    static bool Open(std::string_view url);

    // `text` with every byte outside the unreserved set (letters, digits, "-", ".", "_", "~")
    // written as %XX: spaces become %20, line breaks %0A, UTF-8 letters their bytes.
    static std::string PercentEncode(std::string_view text);
    // "mailto:address?subject=...&body=..." with the subject and body percent-encoded.
    static std::string MailtoUrl(std::string_view address, std::string_view subject, std::string_view body);
    // Whether Open would hand the address on.
    static bool IsOpenable(std::string_view url);

    // The opener the addresses go to (tests install a fake); nullptr goes back to the SDL one.
    static void SetInstance(std::unique_ptr<IUrlOpener> opener);
    static IUrlOpener* Instance();
};

}  // namespace orvia
