/*
 * Checks the mail a player sends to support: the block of facts in its body and the mailto address
 * that carries it. The body test passes in fixed facts so that the text can be compared letter for
 * letter. The sending test uses the facts of the running program, with a fake opener recording the
 * address instead of starting a mail program.
 */
#include "services/ContactUsManager.h"

#include "app/GameSettings.h"
#include "platform/UrlOpener.h"
#include "support/FakeUrlOpener.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

ContactUsManager::Facts KnownDevice() {
    ContactUsManager::Facts facts;
    facts.productName = "Orvia Hidden Objects";
    facts.version = "1.2.3";
    facts.platform = "Linux";
    facts.operatingSystem = "Linux 6.1.0 #1 SMP";
    facts.levelsPassed = 7;
    facts.isGameCenterSignedIn = false;
    return facts;
}

TEST(ContactUsManagerTest, TheBodyTellsSupportWhereThePlayerWritesFrom) {
    // The 43 in brackets is not among the facts filled in above, so BodyFor gets it elsewhere and
    // this text has to change along with it.
    EXPECT_EQ(ContactUsManager::BodyFor(KnownDevice()),
              "\n\n\n\n\n\nPlease do not delete this text. \n\n"
              "App: Orvia Hidden Objects \n"
              "App version: 1.2.3 (43) \n"
              "Platform: Linux \n"
              "Version: Linux 6.1.0 #1 SMP \n"
              "Level passed: 7\n"
              "Game center: False");
    ContactUsManager::Facts signedIn = KnownDevice();
    signedIn.isGameCenterSignedIn = true;
    EXPECT_TRUE(ContactUsManager::BodyFor(signedIn).ends_with("Game center: True"));
}

TEST(ContactUsManagerTest, TheMailGoesToTheSupportAddressWithItsTextEncoded) {
    GameSettings::Reset();
    ASSERT_TRUE(GameSettings::Override(GameSettings::SupportAddressKey, "help@orvia.example"));
    test::FakeUrlOpener::Scope mail;
    EXPECT_TRUE(ContactUsManager::Execute());
    ASSERT_EQ(mail.opened->size(), 1u);
    const std::string& url = mail.opened->front();
    EXPECT_EQ(url, UrlOpener::MailtoUrl("help@orvia.example", ContactUsManager::Subject, ContactUsManager::Body()));
    // The six line breaks that open the body arrive as six %0A, and each space as %20.
    EXPECT_TRUE(url.starts_with("mailto:help@orvia.example?subject=Orvia%20Hidden%20Objects%20support%20request&body="
                                "%0A%0A%0A%0A%0A%0APlease%20do%20not%20delete"))
        << url;
    EXPECT_EQ(url.find(' '), std::string::npos);
    EXPECT_EQ(url.find('\n'), std::string::npos);
    // The settings outlive a single test, so the overridden address has to be dropped again.
    GameSettings::Reset();
}

}  // namespace
}  // namespace orvia
