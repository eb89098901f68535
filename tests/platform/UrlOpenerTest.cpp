/*
 * Checks which addresses are handed on to the device, how a refusal by the device is reported, and
 * how mail links are built. A fake opener records each address that gets through.
 */
#include "platform/UrlOpener.h"

#include "support/FakeUrlOpener.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

TEST(UrlOpenerTest, OnlyWebAndMailAddressesReachTheDevice) {
    test::FakeUrlOpener::Scope fake;
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case, and a web scheme with nothing behind it is
    // refused, as is an address without a scheme.
    for (const Case& c : {
             Case{"https://orvia.example/terms", true},
             Case{"HTTP://orvia.example/", true},
             Case{"mailto:support@orvia.example", true},
             Case{"", false},
             Case{"https://", false},
             Case{"orvia.example/terms", false},
             Case{"file:///etc/passwd", false},
             Case{"javascript:alert(1)", false},
         }) {
        fake.opened->clear();
        EXPECT_EQ(UrlOpener::Open(c.url), c.opened) << c.url;
        EXPECT_EQ(fake.opened->size(), c.opened ? 1u : 0u) << c.url;
    }
}

TEST(UrlOpenerTest, ADeviceRefusalIsReported) {
    test::FakeUrlOpener::Scope refusing(false);
    EXPECT_FALSE(UrlOpener::Open("https://orvia.example/"));
    // One recorded address shows that the false came from the device and not from the address
    // check.
    EXPECT_EQ(refusing.opened->size(), 1u);
}

TEST(UrlOpenerTest, MailLinksCarryTheirSubjectAndBodyPercentEncoded) {
    EXPECT_EQ(UrlOpener::PercentEncode("a b\nc&d=e?f/g%"), "a%20b%0Ac%26d%3De%3Ff%2Fg%25");
    // Encoding works on UTF-8 bytes, not characters: ü is the two bytes C3 BC and becomes %C3%BC.
    EXPECT_EQ(UrlOpener::PercentEncode("Grüße"), "Gr%C3%BC%C3%9Fe");
    EXPECT_EQ(UrlOpener::PercentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(UrlOpener::MailtoUrl("support@orvia.example", "Help me", "Line 1\nLine 2"),
              "mailto:support@orvia.example?subject=Help%20me&body=Line%201%0ALine%202");
}

}  // namespace
}  // namespace orvia
