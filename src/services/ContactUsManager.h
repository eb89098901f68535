#pragma once

#include <string>
#include <string_view>

namespace orvia {

// The support mail the settings popup's contact button starts: a mail to the support address (the
// setting support_address) with a fixed subject and a body that tells support which game, version,
// platform and progress the player writes from, below room for the player's own words. The link
// is percent-encoded, so the device's mail program gets the subject and body with their spaces and
// line breaks intact. Static; main thread only.
class ContactUsManager {
public:
    static constexpr std::string_view Subject = "Orvia Hidden Objects support request";
    static constexpr std::string_view ProductName = "Orvia Hidden Objects";

    // What the body reports.
    struct Facts {
        std::string productName;
        std::string version;
        std::string platform;
        std::string operatingSystem;
        int levelsPassed = 0;
        bool isGameCenterSignedIn = false;
    };

    // Opens the mail program with the support mail; false when the device refused it.
    static bool Execute();
    // The body for this device and player.
    static std::string Body();
    static std::string BodyFor(const Facts& facts);
    // The mail link Execute opens.
    static std::string MailUrl();
    static Facts CurrentFacts();
};

}  // namespace orvia
