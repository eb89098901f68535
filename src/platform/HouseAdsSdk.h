#pragma once

#include "engine/core/Clock.h"
#include "platform/AdInventory.h"
#include "engine/io/Resources.h"
#include "platform/IAdsSdk.h"
#include "tasks/Task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace orvia {

class HttpClient;
class HouseAdBanner;

// How far an ad unit has got, as the debugger shows it.
enum class HouseAdState { Idle, Loading, Ready, Showing, Failed };

// One ad unit as the network sees it, for the debugger and the tests.
struct HouseAdUnitStatus {
    std::string AdUnitId;
    AdCreativeKind Kind = AdCreativeKind::Interstitial;
    HouseAdState State = HouseAdState::Idle;
    // The creative loaded or showing (empty when none).
    std::string CreativeId;
    std::optional<AdErrorCode> LastError;
    std::string LastErrorText;
    // How long the last load took, and how many ended each way.
    std::optional<std::chrono::milliseconds> LastLoadTime;
    int LoadsSucceeded = 0;
    int LoadsFailed = 0;
    // Bytes of decoded pictures the ready creative keeps (a banner's; an interstitial's pictures
    // stay compressed until one is shown).
    std::size_t DecodedBytes = 0;
};

// The desktop build's ad network: the studio's own house ads. Initialize fetches the inventory,
// "ads/ads.json" below the ad server's base address; a load picks one creative of the unit by
// weight and downloads its files through the game's HTTP client into a cache folder (each file
// written as ".part" and renamed when complete, with idle and total time limits, cancelled when
// the network goes), then checks them off the main thread — picture headers against ImageHeader's limits
// before they are decoded, videos read from their container (VideoHeader: the video libraries are
// loaded only to play one, and a video that then fails leaves the cache) — and answers loaded, or
// load failed with NoFill (nothing to serve), NoNetwork, NetworkTimeout, NetworkError or
// BadCreative. The player's consent goes with every request as "consent=1" or "consent=0".
// A banner's pictures are decoded when it loads; an interstitial's stay compressed until it is
// shown, when the one that fits the screen is decoded on a worker and the layer goes up with it.
// Show puts the ad on a HouseAdView above everything; the banner is a HouseAdBanner in the band at
// the bottom; the debugger is a HouseAdDebugger listing every unit.
//
// Owned through a shared_ptr (Create): running loads keep it alive and end when it is destroyed
// or Shutdown. Operations on the main thread, the ready queries on any; notifications are raised
// on pool threads when a load ends, on the main thread for everything shown.
class HouseAdsSdk final : public IAdsSdk, public std::enable_shared_from_this<HouseAdsSdk> {
public:
    struct Options {
        // The ad server's base address, ending in "/".
        std::string BaseUrl;
        // Where creatives are kept between runs.
        std::filesystem::path CacheFolder;
        std::chrono::milliseconds IdleTimeout{10'000};
        std::chrono::milliseconds TimeLimit{60'000};
        std::uint64_t MaxCreativeBytes = 32ull * 1024 * 1024;
        // The cache is trimmed, oldest files first, when it grows past this.
        std::uint64_t MaxCacheBytes = 128ull * 1024 * 1024;
        // A failed banner load is tried again after this long.
        std::chrono::milliseconds BannerRetry{15'000};
        // After a failed load the unit answers further loads with the same failure, at once,
        // for this long (doubling with every failure in a row, up to MaxFailureBackoff), so a
        // game that asks again every 0.3 s does not hammer a server that is down. The same
        // holds for fetching the inventory.
        std::chrono::milliseconds FailureBackoff{2'000};
        std::chrono::milliseconds MaxFailureBackoff{60'000};
        // Times the backoff and the load times; null reads Time::Clock() at each use.
        const IClock* Clock = nullptr;
        // Seeds the weighted choice of creatives.
        std::uint64_t Seed = 0;
    };

    // Pictures wider or taller than this are refused before they are decoded (and any larger in
    // all than ImageHeader's limit for small pictures).
    static constexpr int MaxPictureSide = 4096;
    static constexpr std::string_view NetworkName = "Orvia house ads";

    static std::shared_ptr<HouseAdsSdk> Create(std::shared_ptr<HttpClient> http, Options options);
    ~HouseAdsSdk() override;

    void SetSdkKey(std::string_view sdkKey) override;
    void Initialize() override;
    bool IsInitialized() const override { return _isInitialized.load(); }

    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view adUnitId) const override;
    void ShowInterstitial(std::string_view adUnitId) override;

    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view adUnitId) const override;
    void ShowRewardedAd(std::string_view adUnitId) override;

    void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(std::string_view adUnitId, Color color) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;

    void SetHasUserConsent(bool hasUserConsent) override;
    bool HasUserConsent() const { return _hasConsent.load(); }

    void ShowMediationDebugger() override;

    // Every unit asked about so far, in the order first asked.
    std::vector<HouseAdUnitStatus> Status() const;
    // Whether the inventory has been fetched, and why not when it failed.
    bool HasInventory() const;
    std::string InventoryError() const;

    // Cancels every load and closes what is on screen; later loads fail. Called on the main
    // thread (the destructor does the same for loads).
    void Shutdown();

    // The address of a path below the base address, with the consent query.
    std::string AddressOf(std::string_view path) const;

private:
    struct Loaded;
    struct Unit;
    struct Outcome;

    HouseAdsSdk(std::shared_ptr<HttpClient> http, Options options);

    void StartLoad(std::string_view adUnitId, AdCreativeKind kind);
    Task<> RunLoad(std::string adUnitId, AdCreativeKind kind, std::stop_token token);
    Task<Outcome> LoadCreative(std::string adUnitId, AdCreativeKind kind, std::stop_token token);
    Task<bool> FetchInventory(std::stop_token token);
    void Finish(const std::string& adUnitId, AdCreativeKind kind, Outcome outcome);
    void RaiseLoaded(const std::string& adUnitId, AdCreativeKind kind);
    void RaiseLoadFailed(const std::string& adUnitId, AdCreativeKind kind, AdErrorCode code);
    bool IsReady(std::string_view adUnitId, AdCreativeKind kind) const;
    std::shared_ptr<Loaded> TakeForShow(std::string_view adUnitId, AdCreativeKind kind);
    void PresentInterstitial(const std::string& id, const Loaded& ad, std::size_t index, SurfacePtr picture);
    void ShowEnded(const std::string& adUnitId);
    void RefreshBanner(const std::string& adUnitId);
    void TrimCache();
    IClock::SteadyTime Now() const;
    std::chrono::milliseconds BackoffAfter(int failures) const;

    std::shared_ptr<HttpClient> _http;
    Options _options;
    std::stop_source _stop;
    std::atomic<bool> _isInitialized{false};
    std::atomic<bool> _isInitializing{false};
    std::atomic<bool> _hasConsent{false};
    std::atomic<std::uint64_t> _pickCounter{0};

    mutable std::mutex _mutex;
    std::optional<AdInventory> _inventory;
    std::string _inventoryError;
    AdErrorCode _inventoryErrorCode = AdErrorCode::NetworkError;
    IClock::SteadyTime _inventoryRetryAt{};
    int _inventoryFailures = 0;
    std::vector<std::string> _order;
    std::map<std::string, Unit, std::less<>> _units;
    // Main thread only.
    std::string _shownBanner;
    // An interstitial's picture is being decoded to show.
    bool _isPreparingShow = false;
};

}  // namespace orvia
