#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// The build's settings: the addresses and keys that belong to a deployment rather than to the
// code. They come from the settings asset "settings" (resources/settings.json), read on first use,
// and each may be overridden on the command line (`--setting key=value`, applied with Override),
// which wins over the file. A key the file lacks keeps the default below; a key of the wrong kind
// is logged with its name and keeps its default; an unknown key is logged and ignored; a missing
// or malformed file leaves every key at its default, with the file named in the log.
//
// Keys, kinds and defaults:
//   content_url                    text  "http://127.0.0.1:8080/"  the content server's base address
//   connectivity_first_probe_url   text  "getconfig/pubvendors"    first address the connectivity
//   connectivity_second_probe_url  text  "remote_config.json"      watch probes, then the second
//   device_network_check           bool  true      ask the device whether any network is up first
//   consent_region_url             text  "getconfig/pubvendors"    the consent-region endpoint
//   store_url, privacy_url, terms_url  text  pages on orvia.example (placeholders of the publisher)
//   support_address                text  "support@orvia.example"   the support mail address
//   share_url                      text  the social network's web share dialog, which gets the
//                                        store page and the message as the query "u" and "quote"
//   ads_server_url                 text  ""        the house-ad network's base address; empty is
//                                                  the content server
//   ads_sdk_key, analytics_app_id, session_tracking_api_key, social_app_id, attribution_api_key
//                                  text  ""        the outside services' keys; the code holds none
//
// An address without a scheme ("getconfig/pubvendors") is relative to content_url. The default
// probes are therefore two small files on the content server itself, not public web sites, so the
// game counts as online whenever its own server answers: it runs on a LAN, or from a server on
// this machine, without reaching the internet. A deployment that wants the probes to mean "the
// internet is reachable" sets them to two independent public https addresses.
//
// Static; every function may be called from any thread.
class GameSettings {
public:
    static constexpr std::string_view AssetName = "settings";

    static constexpr std::string_view ContentUrlKey = "content_url";
    static constexpr std::string_view FirstProbeUrlKey = "connectivity_first_probe_url";
    static constexpr std::string_view SecondProbeUrlKey = "connectivity_second_probe_url";
    static constexpr std::string_view DeviceNetworkCheckKey = "device_network_check";
    static constexpr std::string_view ConsentRegionUrlKey = "consent_region_url";
    static constexpr std::string_view StoreUrlKey = "store_url";
    static constexpr std::string_view PrivacyUrlKey = "privacy_url";
    static constexpr std::string_view TermsUrlKey = "terms_url";
    static constexpr std::string_view SupportAddressKey = "support_address";
    static constexpr std::string_view ShareUrlKey = "share_url";
    static constexpr std::string_view AdsSdkKeyKey = "ads_sdk_key";
    static constexpr std::string_view AdsServerUrlKey = "ads_server_url";
    static constexpr std::string_view AnalyticsAppIdKey = "analytics_app_id";
    static constexpr std::string_view SessionTrackingApiKeyKey = "session_tracking_api_key";
    static constexpr std::string_view SocialAppIdKey = "social_app_id";
    static constexpr std::string_view AttributionApiKeyKey = "attribution_api_key";
    static constexpr std::string_view AnalyticsCollectorUrlKey = "analytics_collector_url";

    // The privacy page's section that lists the advertising partners.
    static constexpr std::string_view AdvertisingPartnersFragment = "#appendixA";

    // (Re)reads the asset, keeping the overrides. False when it is missing or malformed (every
    // key then has its default); a file with bad keys still counts as read.
    static bool Load();
    // Forgets the file and every override; the next read loads the asset again. For tests.
    static void Reset();

    // Sets `key` for this run, over the file. A bool takes true/false, 1/0, yes/no or on/off;
    // content_url must be an absolute http or https address. False, with the reason in the log,
    // for an unknown key or a value of the wrong kind (the setting is then unchanged).
    static bool Override(std::string_view key, std::string_view value);
    // The command line's form "key=value".
    static bool ApplyOverride(std::string_view assignment);

    // Every key, in the order of the table above.
    static std::vector<std::string> KeyNames();
    static bool IsKnownKey(std::string_view key);

    // The raw value of a text setting; empty (logged) for an unknown key or a bool one.
    static std::string GetString(std::string_view key);
    // A bool setting; false (logged) for an unknown key or a text one.
    static bool GetBool(std::string_view key);

    // `address` as an absolute address: unchanged when it has a scheme ("https://", "mailto:"),
    // else appended to ContentUrl() without its leading "/". Empty stays empty.
    static std::string ResolveAddress(std::string_view address);

    // Ends in "/".
    static std::string ContentUrl();
    // Resolved against ContentUrl().
    static std::string FirstProbeUrl();
    static std::string SecondProbeUrl();
    static bool IsDeviceNetworkCheck();
    static std::string ConsentRegionUrl();
    static std::string StoreUrl();
    static std::string PrivacyUrl();
    // The privacy page with AdvertisingPartnersFragment (replacing a fragment it already has).
    static std::string AdvertisingPartnersUrl();
    static std::string TermsUrl();
    static std::string SupportAddress();
    static std::string ShareUrl();
    static std::string AdsSdkKey();
    // The house-ad network's base address (its manifest is "ads/ads.json" below it), ending in
    // "/": the content server unless ads_server_url names another.
    static std::string AdsServerUrl();
    static std::string AnalyticsAppId();
    static std::string SessionTrackingApiKey();
    static std::string SocialAppId();
    static std::string AttributionApiKey();
    // Where the desktop analytics services send their batches; empty for nowhere.
    static std::string AnalyticsCollectorUrl();
};

}  // namespace orvia
