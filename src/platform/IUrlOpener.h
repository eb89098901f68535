#pragma once

#include <string_view>

namespace orvia {

// The device's way to show an address outside the game: a web page in the browser, a store page
// in the store, a "mailto:" link in the mail program. One operation that hands the address over
// and returns at once; whether the other program then shows it is up to the device. UrlOpener
// holds the instance the game uses (SdlUrlOpener unless a test installs another). Main thread only.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;

    // False when the device refused the address (no browser, no mail program).
    virtual bool Open(std::string_view url) = 0;
};

}  // namespace orvia
