/*
 * Builds the support mail in steps: CurrentFacts collects what is known about the game and device,
 * BodyFor turns it into text, MailUrl wraps that in a link and Execute opens it. Nothing is kept
 * between calls, so each mail reports the state at the moment of the tap.
 */
#include "services/ContactUsManager.h"

#include "app/GameSettings.h"
#include "content/DataMap.h"
#include "platform/DeviceInfo.h"
#include "platform/UrlOpener.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SettingsPopup.h"

namespace orvia {

ContactUsManager::Facts ContactUsManager::CurrentFacts() {
    Facts facts;
    facts.productName = std::string(ProductName);
    facts.version = PlayerGlobalSettings::CurrentVersion();
    facts.platform = DeviceInfo::PlatformName();
    facts.operatingSystem = DeviceInfo::OperatingSystem();
    facts.levelsPassed = DataMap::StartedLevelsCount();
    // The desktop has no game-services account to sign in to.
    facts.isGameCenterSignedIn = false;
    return facts;
}

// Apart from the build number, the text depends on the facts alone, so a body can be made for a
// platform or progress other than the present one.
std::string ContactUsManager::BodyFor(const Facts& facts) {
    // Six line breaks leave the player room to write above the report.
    std::string body(6, '\n');
    body += "Please do not delete this text. ";
    body += "\n\n";
    body += "App: " + facts.productName;
    body += " \nApp version: " + facts.version + " (" + std::string(SettingsPopup::BuildNumber) + ") \n";
    body += "Platform: " + facts.platform + " \n";
    body += "Version: " + facts.operatingSystem + " \n";
    body += "Level passed: " + std::to_string(facts.levelsPassed) + "\n";
    body += std::string("Game center: ") + (facts.isGameCenterSignedIn ? "True" : "False");
    return body;
}

std::string ContactUsManager::Body() { return BodyFor(CurrentFacts()); }

std::string ContactUsManager::MailUrl() {
    return UrlOpener::MailtoUrl(GameSettings::SupportAddress(), Subject, Body());
}

bool ContactUsManager::Execute() { return UrlOpener::Open(MailUrl()); }

}  // namespace orvia
