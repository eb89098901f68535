/*
 * Fetches an inventory of creatives over HTTP, downloads and checks their files in a disk cache,
 * and shows them as full-screen layers or a banner band, answering the caller through events. A
 * load passes through StartLoad, RunLoad, LoadCreative and Finish, which leaves the ad in its
 * unit's Ready slot. A full-screen show takes the ad out of that slot, and the unit goes back to
 * Idle when the show ends; a banner keeps its ad there. Units and the inventory are shared between
 * threads under _mutex, which is released before an event is raised. Initialize has to complete
 * before loads are accepted, and Shutdown's stop request ends the work still running.
 */
#include "platform/HouseAdsSdk.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/io/ImageHeader.h"
#include "platform/HouseAdBanner.h"
#include "platform/HouseAdDebugger.h"
#include "platform/HouseAdView.h"
#include "platform/HttpClient.h"
#include "platform/UrlOpener.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoHeader.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TasksUtils.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>

namespace orvia {

namespace {

// Looks only at the transport failure, not at the HTTP status: callers turn a 404 into NoFill
// before they ask here.
AdErrorCode CodeFor(const HttpResponse& response) {
    switch (response.Failure) {
        case HttpFailure::None: return AdErrorCode::Unspecified;
        case HttpFailure::ConnectFailure:
        case HttpFailure::NameResolutionFailure: return AdErrorCode::NoNetwork;
        case HttpFailure::Timeout: return AdErrorCode::NetworkTimeout;
        // The body went over the request's MaxBodyBytes, so the answer is blamed and not the
        // connection.
        case HttpFailure::MessageLengthLimitExceeded: return AdErrorCode::BadCreative;
        default: return AdErrorCode::NetworkError;
    }
}

// Joins the parts that are known, as in "<failure> (HTTP 503): <message>"; a status of 0 and an
// empty message are left out.
std::string DescribeFailure(const HttpResponse& response) {
    std::string text(HttpFailureName(response.Failure));
    if (response.Status != 0) {
        text += " (HTTP " + std::to_string(response.Status) + ")";
    }
    if (!response.Message.empty()) {
        text += ": " + response.Message;
    }
    return text;
}

std::string_view StateName(HouseAdState state) {
    switch (state) {
        case HouseAdState::Idle: return "idle";
        case HouseAdState::Loading: return "loading";
        case HouseAdState::Ready: return "ready";
        case HouseAdState::Showing: return "showing";
        case HouseAdState::Failed: return "failed";
    }
    // Reached only by a value that has no case above.
    return "?";
}

}  // namespace

// A picture of an interstitial as downloaded: decoded only when it is about to show (720 x 1280
// is 3.5 MiB of pixels; its JPEG is under 100 KB).
struct CompressedPicture {
    // Kept so that a picture that fails to decode at show time can be removed from the cache.
    std::filesystem::path File;
    // The whole file, still compressed: a show decodes from memory and does not need the cached
    // file any more.
    std::vector<std::uint8_t> Bytes;
    // Taken from the image header at load time, so ShowInterstitial can compare shapes without
    // decoding anything.
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};

// A creative whose files are in the cache and checked: a banner's pictures decoded (the band
// turns through them), an interstitial's pictures compressed, or a rewarded video's file.
struct HouseAdsSdk::Loaded {
    // A copy of the inventory's entry, so the ad can be used without holding _mutex.
    AdCreative Creative;
    std::vector<SurfacePtr> Pictures;
    std::vector<CompressedPicture> Compressed;
    std::filesystem::path VideoFile;

    // Counts whole rows, padding included: 1280 rows with a pitch of 2880 bytes make 3,686,400.
    // Compressed pictures and videos add nothing, so only a banner gives more than 0.
    std::size_t DecodedBytes() const {
        std::size_t bytes = 0;
        for (const SurfacePtr& picture : Pictures) {
            bytes += static_cast<std::size_t>(picture->pitch) * picture->h;
        }
        return bytes;
    }
};

// What is known of one ad unit, guarded by _mutex. A load takes State to Loading and then to Ready
// or Failed; a full-screen show goes from Ready to Showing and ends in Idle. Several methods
// dereference _units.find(id) unchecked, which relies on a unit staying in the map once it has
// been added.
struct HouseAdsSdk::Unit {
    std::string Id;
    AdCreativeKind Kind = AdCreativeKind::Interstitial;
    HouseAdState State = HouseAdState::Idle;
    // Filled by Finish and moved out by TakeForShow, so it is null while a full-screen ad is up. A
    // banner's stays, because RefreshBanner may need it again.
    std::shared_ptr<Loaded> Ready;
    // The creative's id for Status while Ready is empty during a show.
    std::string ShowingCreative;
    // Survives a later successful load, so it tells of the last failure and not of the present
    // state; StartLoad heeds it only while State is Failed.
    std::optional<AdErrorCode> LastError;
    std::string LastErrorText;
    // Covers failed loads too, and includes fetching the inventory when the load had to do that
    // first.
    std::optional<std::chrono::milliseconds> LastLoadTime;
    int LoadsSucceeded = 0;
    int LoadsFailed = 0;
    // Failures in a row, and until when a load answers the last one again at once.
    int FailuresInARow = 0;
    // Set by Finish from the failure count; StartLoad compares it with Now().
    IClock::SteadyTime RetryAt{};
    // Banners.
    bool IsBanner = false;
    // The caller's wish, not what is on screen: it may be set before a creative has loaded, and
    // Finish then puts the band up.
    bool IsBannerShown = false;
    Color BannerColor = Color::White();
};

// The result of one LoadCreative call. A set Ad means success; a null Ad means failure, explained
// by Error and ErrorText; IsCanceled means the result is dropped without telling anyone.
struct HouseAdsSdk::Outcome {
    std::shared_ptr<Loaded> Ad;
    AdErrorCode Error = AdErrorCode::Unspecified;
    std::string ErrorText;
    bool IsCanceled = false;
};

// Initialize and RunLoad call shared_from_this, which works only on an object already owned by a
// shared_ptr, so instances have to be made this way.
std::shared_ptr<HouseAdsSdk> HouseAdsSdk::Create(std::shared_ptr<HttpClient> http, Options options) {
    return std::shared_ptr<HouseAdsSdk>(new HouseAdsSdk(std::move(http), std::move(options)));
}

HouseAdsSdk::HouseAdsSdk(std::shared_ptr<HttpClient> http, Options options)
    : _http(std::move(http)), _options(std::move(options)) {
    // AddressOf joins the base and the path as they are, so the slash has to be there: base
    // "host/ads" and path "a.jpg" become "host/ads/a.jpg".
    if (!_options.BaseUrl.empty() && _options.BaseUrl.back() != '/') {
        _options.BaseUrl += '/';
    }
    _pickCounter = _options.Seed;
}

// A running load holds a shared_ptr to this object, so dropping the last outside reference does
// not cut it short; Shutdown does.
HouseAdsSdk::~HouseAdsSdk() { _stop.request_stop(); }

// Both retry deadlines and load times use this steady clock, so they do not jump when the system
// time is changed. A clock given in the options takes precedence.
IClock::SteadyTime HouseAdsSdk::Now() const { return _options.Clock ? _options.Clock->SteadyNow() : Time::Clock().SteadyNow(); }

// Doubles the wait with each failure in a row, up to the maximum. With a base of 2 s and a maximum
// of 10 s, failures 1 to 4 wait 2, 4, 8 and 10 s. The loop ends once the maximum is reached, so a
// long run of failures cannot overflow the value.
std::chrono::milliseconds HouseAdsSdk::BackoffAfter(int failures) const {
    std::chrono::milliseconds wait = _options.FailureBackoff;
    for (int i = 1; i < failures && wait < _options.MaxFailureBackoff; ++i) {
        wait *= 2;
    }
    return std::min(wait, _options.MaxFailureBackoff);
}

// Stops first and closes the layers after: a listener that asks for a new ad when the layer goes
// away is then answered with NotInitialized instead of starting a load.
void HouseAdsSdk::Shutdown() {
    _stop.request_stop();
    if (HouseAdView* view = HouseAdView::Current()) {
        view->Dismiss();
    }
    HouseAdBanner::Hide();
    HouseAdDebugger::Close();
}

void HouseAdsSdk::SetSdkKey(std::string_view sdkKey) {
    // The house network serves the studio's own ads: the key only names the publisher in the log.
    Log::Info("[House ads] publisher key {}", sdkKey.empty() ? std::string("(none)") : std::string(sdkKey));
}

// Reads the consent at each call, so a change applies to the requests made after it, for the
// inventory and the creatives alike.
std::string HouseAdsSdk::AddressOf(std::string_view path) const {
    return _options.BaseUrl + std::string(path) + (_hasConsent ? "?consent=1" : "?consent=0");
}

void HouseAdsSdk::Initialize() {
    // The exchange lets a single caller through even when several threads call at once. The flag
    // stays set afterwards, so later calls do nothing.
    if (_isInitialized || _isInitializing.exchange(true)) {
        return;
    }
    auto self = shared_from_this();
    // The network is passed as a parameter, not captured: parameters live in the coroutine's
    // frame, while captures live in the lambda object, a temporary that is gone once this
    // statement ends.
    TasksUtils::AvoidUnobserved([](std::shared_ptr<HouseAdsSdk> sdk) -> Task<> {
        co_await SwitchToThreadPool();
        const bool hasInventory = co_await sdk->FetchInventory(sdk->_stop.get_token());
        if (sdk->_stop.stop_requested()) {
            co_return;
        }
        // Set even when the inventory could not be fetched, since each load may try for it again.
        // It is set before the event, so a listener can start loading at once.
        sdk->_isInitialized = true;
        Log::Info("[House ads] started {}", hasInventory ? "with its inventory" : "without an inventory (" + sdk->InventoryError() + ")");
        sdk->Initialized.Invoke(AdsSdkConfiguration{std::string(NetworkName)});
    }(std::move(self)));
}

// Returns whether an inventory is held at the end, not whether this request succeeded: when
// another load has fetched one meanwhile, a failure here still gives true.
Task<bool> HouseAdsSdk::FetchInventory(std::stop_token token) {
    HttpRequest request;
    request.Url = AddressOf(AdInventory::ManifestPath);
    request.IdleTimeout = _options.IdleTimeout;
    request.TimeLimit = _options.TimeLimit;
    request.MaxBodyBytes = 1024 * 1024;
    const HttpResponse response = co_await _http->Send(std::move(request), token);
    std::string error;
    std::optional<AdInventory> inventory;
    AdErrorCode code = AdErrorCode::NetworkError;
    if (!response.IsSuccess()) {
        error = "the inventory " + std::string(AdInventory::ManifestPath) + " cannot be fetched: " + DescribeFailure(response);
        // A server without house ads has nothing to fill with.
        code = response.Status == 404 ? AdErrorCode::NoFill : CodeFor(response);
    } else {
        inventory = AdInventory::Parse(response.Body, error);
        if (!inventory) {
            error = std::string(AdInventory::ManifestPath) + ": " + error;
        }
    }
    if (!inventory) {
        Log::Warning("[House ads] {}", error);
    }
    std::lock_guard lock(_mutex);
    if (inventory) {
        _inventory = std::move(inventory);
        _inventoryError.clear();
    } else if (!_inventory) {
        // Recorded only while there is no inventory. Until _inventoryRetryAt, loads of every unit
        // are answered with this error and code without a new request.
        _inventoryError = error;
        _inventoryErrorCode = code;
        ++_inventoryFailures;
        _inventoryRetryAt = Now() + BackoffAfter(_inventoryFailures);
    }
    co_return _inventory.has_value();
}

bool HouseAdsSdk::HasInventory() const {
    std::lock_guard lock(_mutex);
    return _inventory.has_value();
}

std::string HouseAdsSdk::InventoryError() const {
    std::lock_guard lock(_mutex);
    return _inventoryError;
}

void HouseAdsSdk::LoadInterstitial(std::string_view adUnitId) { StartLoad(adUnitId, AdCreativeKind::Interstitial); }
void HouseAdsSdk::LoadRewardedAd(std::string_view adUnitId) { StartLoad(adUnitId, AdCreativeKind::Rewarded); }

bool HouseAdsSdk::IsInterstitialReady(std::string_view adUnitId) const {
    return IsReady(adUnitId, AdCreativeKind::Interstitial);
}

bool HouseAdsSdk::IsRewardedAdReady(std::string_view adUnitId) const {
    return IsReady(adUnitId, AdCreativeKind::Rewarded);
}

// The kind has to match as well: a unit holding a rewarded video is not ready as an interstitial.
bool HouseAdsSdk::IsReady(std::string_view adUnitId, AdCreativeKind kind) const {
    std::lock_guard lock(_mutex);
    const auto found = _units.find(adUnitId);
    return found != _units.end() && found->second.Kind == kind && found->second.State == HouseAdState::Ready;
}

// Decides under the lock and acts after releasing it, so a listener may call back into methods
// that take the same mutex. An ad already there is announced again, a recent failure is repeated,
// a network that is not running gives NotInitialized, and otherwise a load starts.
void HouseAdsSdk::StartLoad(std::string_view adUnitId, AdCreativeKind kind) {
    const std::string id(adUnitId);
    bool isReady = false;
    bool isHeldBack = false;
    AdErrorCode heldBackCode = AdErrorCode::Unspecified;
    {
        std::lock_guard lock(_mutex);
        // Leaves an existing unit untouched. Only a new one is added to _order, which keeps the
        // ids unique and in the order Status lists them.
        auto [found, isNew] = _units.try_emplace(id);
        Unit& unit = found->second;
        if (isNew) {
            unit.Id = id;
            unit.Kind = kind;
            _order.push_back(id);
        }
        if (unit.State == HouseAdState::Loading || unit.State == HouseAdState::Showing) {
            // The load under way answers; a unit on screen loads again once it has closed.
            return;
        }
        // An ad of another kind does not count: the unit is then loaded again as the kind now
        // asked for.
        isReady = unit.State == HouseAdState::Ready && unit.Kind == kind;
        // With a failure at 100 s and a wait of 2 s, a request at 101 s gets the old code back and
        // one at 102 s loads again. A repeated answer does not add to LoadsFailed.
        isHeldBack = !isReady && unit.State == HouseAdState::Failed && unit.LastError && Now() < unit.RetryAt;
        heldBackCode = unit.LastError.value_or(AdErrorCode::Unspecified);
        if (!isReady && !isHeldBack && _isInitialized && !_stop.stop_requested()) {
            unit.Kind = kind;
            // Marked in the same locked section that checked the state, so two callers at once
            // cannot both start a load for the unit.
            unit.State = HouseAdState::Loading;
        }
    }
    if (isReady) {
        RaiseLoaded(id, kind);
        return;
    }
    if (isHeldBack) {
        RaiseLoadFailed(id, kind, heldBackCode);
        return;
    }
    if (!_isInitialized || _stop.stop_requested()) {
        {
            std::lock_guard lock(_mutex);
            Unit& unit = _units.find(id)->second;
            // State and RetryAt are left alone, so this failure does not hold back the first load
            // after the network has started.
            unit.LastError = AdErrorCode::NotInitialized;
            unit.LastErrorText = "the network has not started";
            ++unit.LoadsFailed;
        }
        RaiseLoadFailed(id, kind, AdErrorCode::NotInitialized);
        return;
    }
    TasksUtils::AvoidUnobserved(RunLoad(id, kind, _stop.get_token()));
}

// Runs the load and hands its outcome to Finish. An interstitial or a rewarded video gets one
// attempt; a banner repeats after BannerRetry until it succeeds or the network stops.
Task<> HouseAdsSdk::RunLoad(std::string adUnitId, AdCreativeKind kind, std::stop_token token) {
    // The network, not the caller, keeps itself alive while the load runs.
    const std::shared_ptr<HouseAdsSdk> self = shared_from_this();
    co_await SwitchToThreadPool();
    while (true) {
        const auto started = Now();
        Outcome outcome = co_await LoadCreative(adUnitId, kind, token);
        // A cancelled load ends silently: Finish is not called, so no event is raised and no
        // failure is counted.
        if (outcome.IsCanceled || token.stop_requested()) {
            co_return;
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - started);
        const bool isFailed = !outcome.Ad;
        bool isBanner = false;
        {
            std::lock_guard lock(_mutex);
            // Written before Finish raises its event, so a listener that asks for Status already
            // sees this load's time.
            Unit& unit = _units.find(adUnitId)->second;
            unit.LastLoadTime = took;
            isBanner = unit.IsBanner;
        }
        Finish(adUnitId, kind, std::move(outcome));
        if (!isFailed || !isBanner) {
            co_return;
        }
        // A banner keeps trying: the band stays free for it only while one is loaded.
        co_await Delay(_options.BannerRetry, token, TimeKind::Wall);
        if (token.stop_requested()) {
            co_return;
        }
        // Held only to the end of this turn of the loop; LoadCreative takes the mutex itself at
        // the start of the next.
        std::lock_guard lock(_mutex);
        _units.find(adUnitId)->second.State = HouseAdState::Loading;
    }
}

// Makes sure of an inventory, picks a creative and brings in its files one by one. It is all or
// nothing: the first file that cannot be fetched or fails its check ends the load, and no partly
// filled ad is returned.
Task<HouseAdsSdk::Outcome> HouseAdsSdk::LoadCreative(std::string adUnitId, AdCreativeKind kind, std::stop_token token) {
    Outcome outcome;
    bool hasInventory = false;
    bool isInventoryHeldBack = false;
    {
        // The state is copied out because the lock must not be held across co_await: the coroutine
        // may resume on another thread, and a mutex has to be released by the thread that locked
        // it.
        std::lock_guard lock(_mutex);
        hasInventory = _inventory.has_value();
        isInventoryHeldBack = !hasInventory && _inventoryFailures > 0 && Now() < _inventoryRetryAt;
    }
    if (!hasInventory && !isInventoryHeldBack) {
        hasInventory = co_await FetchInventory(token);
    }
    if (token.stop_requested()) {
        outcome.IsCanceled = true;
        co_return outcome;
    }
    if (!hasInventory) {
        std::lock_guard lock(_mutex);
        outcome.Error = _inventoryErrorCode;
        outcome.ErrorText = _inventoryError;
        co_return outcome;
    }
    std::optional<AdCreative> picked;
    {
        std::lock_guard lock(_mutex);
        // fetch_add gives each pick its own counter value, even when loads run in parallel. The
        // creative is copied while the lock is held, since the pointer leads into the shared
        // inventory.
        if (const AdCreative* creative = _inventory->Pick(adUnitId, kind, _pickCounter.fetch_add(0x9E3779B97F4A7C15ull))) {
            picked = *creative;
        }
    }
    if (!picked) {
        outcome.Error = AdErrorCode::NoFill;
        outcome.ErrorText = "no " + std::string(AdInventory::KindName(kind)) + " to serve";
        co_return outcome;
    }
    auto ad = std::make_shared<Loaded>();
    ad->Creative = *picked;
    for (const AdCreativeFile& file : ad->Creative.Files) {
        const std::filesystem::path target = _options.CacheFolder / file.Path;
        std::error_code ec;
        // A file already in the cache is used without asking the server. An error while looking
        // counts as absent and leads to a download.
        if (!std::filesystem::is_regular_file(target, ec)) {
            std::filesystem::create_directories(target.parent_path(), ec);
            HttpRequest request;
            request.Url = AddressOf(file.Path);
            request.TargetFile = target;
            request.IdleTimeout = _options.IdleTimeout;
            request.TimeLimit = _options.TimeLimit;
            request.MaxBodyBytes = _options.MaxCreativeBytes;
            const HttpResponse response = co_await _http->Send(std::move(request), token);
            // Tested before the other failures, so stopping the network is not reported as a
            // failed load.
            if (response.Failure == HttpFailure::RequestCanceled || token.stop_requested()) {
                outcome.IsCanceled = true;
                co_return outcome;
            }
            if (!response.IsSuccess()) {
                outcome.Error = response.Status == 404 ? AdErrorCode::NoFill : CodeFor(response);
                outcome.ErrorText = file.Path + ": " + DescribeFailure(response);
                co_return outcome;
            }
        }
        // Checked every time, from the cache too: a file that fails is removed, so the next load
        // fetches it afresh.
        std::string problem;
        if (kind == AdCreativeKind::Rewarded) {
            // From its container: the decoder that plays it opens the video libraries, not the load.
            if (!VideoHeader::Read(target, problem)) {
                problem = "not a playable video: " + problem;
            }
            ad->VideoFile = target;
        } else {
            std::ifstream in(target, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The header first: a picture claiming a huge size is refused before it is decoded.
            std::string reason;
            const auto header = ImageHeader::Check(bytes, ImageHeader::MaxSmallImagePixels, reason);
            if (!header) {
                problem = reason;
            } else if (header->Width > static_cast<std::uint32_t>(MaxPictureSide) ||
                       header->Height > static_cast<std::uint32_t>(MaxPictureSide)) {
                problem = "a picture of " + std::to_string(header->Width) + " x " + std::to_string(header->Height) +
                          " is larger than the network shows";
            } else if (!ImageHeader::IsComplete(bytes)) {
                // An interstitial is not decoded until it is shown, so a truncated file has to be
                // noticed here, while the load can still fail.
                problem = "the picture is cut off before its end";
            } else if (kind == AdCreativeKind::Interstitial) {
                ad->Compressed.push_back(CompressedPicture{target, std::move(bytes), header->Width, header->Height});
            } else if (SurfacePtr picture = Resources::DecodeImage(std::as_bytes(std::span(bytes)), file.Path)) {
                // A banner is decoded during the load, because RefreshBanner hands its surfaces
                // straight to the band.
                ad->Pictures.push_back(std::move(picture));
            } else {
                problem = "the picture cannot be decoded";
            }
        }
        if (!problem.empty()) {
            std::filesystem::remove(target, ec);
            outcome.Error = AdErrorCode::BadCreative;
            outcome.ErrorText = file.Path + ": " + problem;
            co_return outcome;
        }
    }
    TrimCache();
    outcome.Ad = std::move(ad);
    co_return outcome;
}

// Stores the outcome before raising the event, so a listener told that an ad has loaded finds it
// ready and can show it at once.
void HouseAdsSdk::Finish(const std::string& adUnitId, AdCreativeKind kind, Outcome outcome) {
    // Has to be read before the ad is moved out of the outcome below.
    const bool isLoaded = outcome.Ad != nullptr;
    bool isBannerShown = false;
    {
        std::lock_guard lock(_mutex);
        Unit& unit = _units.find(adUnitId)->second;
        if (isLoaded) {
            unit.State = HouseAdState::Ready;
            unit.Ready = std::move(outcome.Ad);
            // The next failure starts again from the shortest wait; LoadsFailed, by contrast,
            // keeps the total.
            unit.FailuresInARow = 0;
            ++unit.LoadsSucceeded;
        } else {
            unit.State = HouseAdState::Failed;
            unit.LastError = outcome.Error;
            unit.LastErrorText = outcome.ErrorText;
            ++unit.FailuresInARow;
            // The count is raised first, so a first failure waits BackoffAfter(1), the plain
            // FailureBackoff.
            unit.RetryAt = Now() + BackoffAfter(unit.FailuresInARow);
            ++unit.LoadsFailed;
        }
        isBannerShown = unit.IsBanner && unit.IsBannerShown;
    }
    if (isLoaded) {
        Log::Info("[House ads] [{}] loaded", adUnitId);
        RaiseLoaded(adUnitId, kind);
        if (isBannerShown) {
            // The load ends away from the main thread, while the band is handled there. The weak
            // pointer keeps a queued call from prolonging the network's life.
            MainThreadHelper::Run([weak = weak_from_this(), adUnitId] {
                if (auto sdk = weak.lock()) {
                    sdk->RefreshBanner(adUnitId);
                }
            });
        }
    } else {
        Log::Warning("[House ads] [{}] load failed ({}): {}", adUnitId, AdErrorCodeName(outcome.Error), outcome.ErrorText);
        RaiseLoadFailed(adUnitId, kind, outcome.Error);
    }
}

void HouseAdsSdk::RaiseLoaded(const std::string& adUnitId, AdCreativeKind kind) {
    switch (kind) {
        case AdCreativeKind::Interstitial: InterstitialLoaded.Invoke(adUnitId); break;
        case AdCreativeKind::Rewarded: RewardedAdLoaded.Invoke(adUnitId); break;
        case AdCreativeKind::Banner: BannerLoaded.Invoke(adUnitId); break;
    }
}

void HouseAdsSdk::RaiseLoadFailed(const std::string& adUnitId, AdCreativeKind kind, AdErrorCode code) {
    switch (kind) {
        case AdCreativeKind::Interstitial: InterstitialLoadFailed.Invoke(adUnitId, code); break;
        case AdCreativeKind::Rewarded: RewardedAdLoadFailed.Invoke(adUnitId, code); break;
        case AdCreativeKind::Banner: BannerLoadFailed.Invoke(adUnitId, code); break;
    }
}

// Checks and claims the ad under one lock, so it is handed out once. Gives null for an unknown
// unit, another kind, an ad that is not ready, a layer already up or an interstitial still being
// decoded.
std::shared_ptr<HouseAdsSdk::Loaded> HouseAdsSdk::TakeForShow(std::string_view adUnitId, AdCreativeKind kind) {
    std::lock_guard lock(_mutex);
    const auto found = _units.find(adUnitId);
    if (found == _units.end() || found->second.Kind != kind || found->second.State != HouseAdState::Ready ||
        HouseAdView::Current() || _isPreparingShow) {
        return nullptr;
    }
    Unit& unit = found->second;
    unit.State = HouseAdState::Showing;
    // Copied before Ready is moved out on return.
    unit.ShowingCreative = unit.Ready->Creative.Id;
    // The move is needed: returning the member plainly would copy the pointer and keep the ad in
    // the unit during and after its show.
    return std::move(unit.Ready);
}

// Frees the unit for a new load but does not start one. Takes _mutex, so the caller must not hold
// it.
void HouseAdsSdk::ShowEnded(const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    Unit& unit = _units.find(adUnitId)->second;
    unit.State = HouseAdState::Idle;
    unit.ShowingCreative.clear();
}

// Claims the ad, chooses the picture that fits the screen and decodes it on a worker;
// PresentInterstitial then finishes on the main thread. InterstitialDisplayed therefore comes
// after this call has returned.
void HouseAdsSdk::ShowInterstitial(std::string_view adUnitId) {
    const std::string id(adUnitId);
    std::shared_ptr<Loaded> ad = TakeForShow(id, AdCreativeKind::Interstitial);
    if (!ad) {
        Log::Warning("[House ads] [{}] nothing to show", id);
        return;
    }
    // The picture whose shape is closer to the screen's.
    const float screenAspect = Screen::Height() > 0 ? static_cast<float>(Screen::Width()) / Screen::Height() : 0.5625f;
    std::size_t best = 0;
    float bestDistance = 1e9f;
    for (std::size_t i = 0; i < ad->Compressed.size(); ++i) {
        const CompressedPicture& picture = ad->Compressed[i];
        const float aspect = static_cast<float>(picture.Width) / std::max<std::uint32_t>(1, picture.Height);
        // The logarithm weighs too wide and too narrow alike: twice or half the screen's aspect
        // both give 0.69. On a 1080 x 2400 screen (0.45), a 720 x 1280 picture scores 0.22 and a
        // 1280 x 720 one 1.37, so the upright one is chosen. On a tie the earlier picture stays.
        const float distance = std::abs(std::log(aspect / screenAspect));
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // Decoded on a worker; the layer goes up with its picture, by the next frame, so it never shows
    // empty. No other ad may start meanwhile.
    _isPreparingShow = true;
    // The coroutine owns the ad, so its bytes last through the decoding, but holds the network
    // only weakly: if that is gone by then, nothing is shown.
    TasksUtils::AvoidUnobserved(
        [](std::weak_ptr<HouseAdsSdk> weak, std::string id, std::shared_ptr<Loaded> ad, std::size_t index) -> Task<> {
            co_await SwitchToThreadPool();
            const CompressedPicture& file = ad->Compressed[index];
            SurfacePtr picture = Resources::DecodeImage(std::as_bytes(std::span(file.Bytes)), file.File.filename().string());
            co_await SwitchToMainThread();
            if (auto sdk = weak.lock()) {
                sdk->PresentInterstitial(id, *ad, index, std::move(picture));
            }
        }(weak_from_this(), id, std::move(ad), best));
}

void HouseAdsSdk::PresentInterstitial(const std::string& id, const Loaded& ad, std::size_t index, SurfacePtr picture) {
    // Cleared before any early return, so a show that comes to nothing does not block the next
    // one.
    _isPreparingShow = false;
    if (_stop.stop_requested()) {
        // Each way out without a layer has to end the show itself, as no Closed callback will come
        // to move the unit out of Showing.
        ShowEnded(id);
        return;
    }
    if (!picture) {
        // Nothing appears, as when there is nothing to show: the caller gives the show up. The file
        // goes, so the next load fetches it afresh.
        const std::filesystem::path& file = ad.Compressed[index].File;
        Log::Warning("[House ads] [{}] interstitial {} cannot be shown: {} does not decode", id, ad.Creative.Id,
                     file.filename().string());
        std::error_code ec;
        std::filesystem::remove(file, ec);
        ShowEnded(id);
        return;
    }
    std::weak_ptr<HouseAdsSdk> weak = weak_from_this();
    HouseAdCallbacks callbacks;
    // Held by the layer, which may outlive the network, hence the weak pointer.
    callbacks.Closed = [weak, id] {
        if (auto sdk = weak.lock()) {
            // Comes before the hidden event: StartLoad ignores a unit that is still Showing, so a
            // listener loading the next ad from that event would otherwise get nothing.
            sdk->ShowEnded(id);
            Log::Info("[House ads] [{}] interstitial closed", id);
            sdk->InterstitialHidden.Invoke(id);
        }
    };
    callbacks.Clicked = [](const std::string& url) { UrlOpener::Open(url); };
    HouseAdView::ShowPicture(std::move(picture), ad.Creative.ClickUrl, ad.Creative.CloseDelay, std::move(callbacks));
    Log::Info("[House ads] [{}] interstitial {} shown", id, ad.Creative.Id);
    InterstitialDisplayed.Invoke(id);
}

// Puts the layer up at once, with no decoding beforehand: the decoder may still be opening the
// video behind it.
void HouseAdsSdk::ShowRewardedAd(std::string_view adUnitId) {
    const std::string id(adUnitId);
    std::shared_ptr<Loaded> ad = TakeForShow(id, AdCreativeKind::Rewarded);
    if (!ad) {
        Log::Warning("[House ads] [{}] nothing to show", id);
        return;
    }
    std::weak_ptr<HouseAdsSdk> weak = weak_from_this();
    HouseAdCallbacks callbacks;
    callbacks.Rewarded = [weak, id] {
        if (auto sdk = weak.lock()) {
            Log::Info("[House ads] [{}] video watched to the end", id);
            // The reward is the same for every creative and unit: one "hint".
            sdk->RewardReceived.Invoke(id, AdReward{"hint", 1});
        }
    };
    // The path is captured by value, as the ad itself is released when ShowRewardedAd returns.
    // Only the error is recorded here; State stays Showing until Closed, which follows, sets it to
    // Idle, so the next load is not held back.
    callbacks.Failed = [weak, id, file = ad->VideoFile](const std::string& reason) {
        // Read well from its container, yet it does not play: it goes from the cache, so the next
        // load fetches it afresh, and the debugger tells why.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (auto sdk = weak.lock()) {
            std::lock_guard lock(sdk->_mutex);
            Unit& unit = sdk->_units.find(id)->second;
            unit.LastError = AdErrorCode::BadCreative;
            unit.LastErrorText = file.filename().string() + ": " + reason;
        }
    };
    callbacks.Closed = [weak, id] {
        if (auto sdk = weak.lock()) {
            sdk->ShowEnded(id);
            Log::Info("[House ads] [{}] video closed", id);
            sdk->RewardedAdHidden.Invoke(id);
        }
    };
    callbacks.Clicked = [](const std::string& url) { UrlOpener::Open(url); };
    HouseAdView::ShowVideo(std::make_unique<VideoDecoder>(ad->VideoFile), ad->Creative.ClickUrl, std::move(callbacks));
    Log::Info("[House ads] [{}] video {} shown", id, ad->Creative.Id);
    RewardedAdDisplayed.Invoke(id);
}

void HouseAdsSdk::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    {
        std::lock_guard lock(_mutex);
        auto [found, isNew] = _units.try_emplace(std::string(adUnitId));
        // StartLoad will find the unit already there and skip its own set-up, so the id, kind and
        // place in _order have to be filled in here.
        if (isNew) {
            found->second.Id = std::string(adUnitId);
            found->second.Kind = AdCreativeKind::Banner;
            _order.emplace_back(adUnitId);
        }
        // Set before the load starts, because RunLoad reads it to decide whether a failure is
        // retried.
        found->second.IsBanner = true;
    }
    StartLoad(adUnitId, AdCreativeKind::Banner);
}

// An unknown unit is ignored. The colour is kept for later shows, and the band is redrawn now only
// if this banner is the one shown.
void HouseAdsSdk::SetBannerBackgroundColor(std::string_view adUnitId, Color color) {
    {
        std::lock_guard lock(_mutex);
        auto found = _units.find(adUnitId);
        if (found == _units.end()) {
            return;
        }
        found->second.BannerColor = color;
    }
    if (_shownBanner == adUnitId) {
        RefreshBanner(_shownBanner);
    }
}

// May be called before the banner has loaded: the wish is remembered, RefreshBanner returns for
// want of an ad, and Finish calls it again when one arrives.
void HouseAdsSdk::ShowBanner(std::string_view adUnitId) {
    {
        std::lock_guard lock(_mutex);
        auto found = _units.find(adUnitId);
        if (found == _units.end() || !found->second.IsBanner) {
            Log::Warning("[House ads] [{}] no such banner", adUnitId);
            return;
        }
        found->second.IsBannerShown = true;
    }
    _shownBanner = std::string(adUnitId);
    RefreshBanner(_shownBanner);
}

void HouseAdsSdk::HideBanner(std::string_view adUnitId) {
    {
        std::lock_guard lock(_mutex);
        auto found = _units.find(adUnitId);
        if (found != _units.end()) {
            found->second.IsBannerShown = false;
        }
    }
    // Hiding a unit that is not the shown one leaves the band of the other banner in place.
    if (_shownBanner == adUnitId) {
        _shownBanner.clear();
        HouseAdBanner::Hide();
    }
}

// Hands the unit's present pictures and colour to the band; does nothing if the banner is hidden,
// has no ad or the network has stopped.
void HouseAdsSdk::RefreshBanner(const std::string& adUnitId) {
    std::shared_ptr<Loaded> ad;
    Color background;
    {
        std::lock_guard lock(_mutex);
        auto found = _units.find(adUnitId);
        if (found == _units.end() || !found->second.IsBannerShown) {
            return;
        }
        // Shared, not moved: the unit keeps its ad for the next refresh, and this copy keeps the
        // raw surface pointers below valid through the call to Show.
        ad = found->second.Ready;
        background = found->second.BannerColor;
    }
    if (!ad || _stop.stop_requested()) {
        return;
    }
    std::vector<SDL_Surface*> frames;
    for (const SurfacePtr& picture : ad->Pictures) {
        frames.push_back(picture.get());
    }
    HouseAdBanner::Show(frames, ad->Creative.Duration, background, ad->Creative.ClickUrl,
                        [](const std::string& url) { UrlOpener::Open(url); });
}

void HouseAdsSdk::SetHasUserConsent(bool hasUserConsent) {
    _hasConsent = hasUserConsent;
    Log::Info("[House ads] consent to personalised ads: {}", hasUserConsent ? "yes" : "no");
}

void HouseAdsSdk::ShowMediationDebugger() {
    // The debugger gets a function, not finished text, so each call reads the state of that
    // moment. Once the network is gone it gives an empty list.
    HouseAdDebugger::Open([weak = weak_from_this()] {
        std::vector<std::string> lines;
        const auto sdk = weak.lock();
        if (!sdk) {
            return lines;
        }
        lines.push_back(std::string(NetworkName) + " at " + sdk->_options.BaseUrl);
        lines.push_back(std::string("Consent: ") + (sdk->HasUserConsent() ? "personalised" : "non-personalised") +
                        "   Inventory: " + (sdk->HasInventory() ? "fetched" : "none (" + sdk->InventoryError() + ")"));
        for (const HouseAdUnitStatus& unit : sdk->Status()) {
            std::string line = unit.AdUnitId + " (" + std::string(AdInventory::KindName(unit.Kind)) + "): " +
                               std::string(StateName(unit.State));
            if (!unit.CreativeId.empty()) {
                line += " " + unit.CreativeId;
            }
            line += "\n    loads " + std::to_string(unit.LoadsSucceeded) + " ok, " + std::to_string(unit.LoadsFailed) +
                    " failed";
            if (unit.LastLoadTime) {
                line += ", last took " + std::to_string(unit.LastLoadTime->count()) + " ms";
            }
            if (unit.DecodedBytes > 0) {
                // Rounds up, so a single byte already shows as 1 KB.
                line += ", " + std::to_string((unit.DecodedBytes + 1023) / 1024) + " KB of pictures decoded";
            }
            if (unit.LastError) {
                line += "\n    last error " + std::string(AdErrorCodeName(*unit.LastError)) + ": " + unit.LastErrorText;
            }
            lines.push_back(std::move(line));
        }
        return lines;
    });
}

// Copies everything under one lock, so the entries agree with each other and the caller can read
// them without it.
std::vector<HouseAdUnitStatus> HouseAdsSdk::Status() const {
    std::lock_guard lock(_mutex);
    std::vector<HouseAdUnitStatus> list;
    for (const std::string& id : _order) {
        const Unit& unit = _units.find(id)->second;
        HouseAdUnitStatus status;
        status.AdUnitId = unit.Id;
        status.Kind = unit.Kind;
        status.State = unit.State;
        // A loaded ad comes first, then the one on screen; with neither, the id is empty.
        status.CreativeId = unit.Ready ? unit.Ready->Creative.Id : unit.ShowingCreative;
        status.LastError = unit.LastError;
        status.LastErrorText = unit.LastErrorText;
        status.LastLoadTime = unit.LastLoadTime;
        status.LoadsSucceeded = unit.LoadsSucceeded;
        status.LoadsFailed = unit.LoadsFailed;
        status.DecodedBytes = unit.Ready ? unit.Ready->DecodedBytes() : 0;
        list.push_back(std::move(status));
    }
    return list;
}

// Removes the oldest files by write time until the rest fits MaxCacheBytes. With a limit of 100
// and files of 60, 30 and 20 from old to new, the total of 110 drops to 50 after the first and the
// other two stay. Using a cached file does not renew its time.
void HouseAdsSdk::TrimCache() {
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
    std::uint64_t total = 0;
    // The error_code forms keep file system errors from throwing; a cache folder that cannot be
    // opened ends the loop at once with a total of 0.
    for (auto it = std::filesystem::recursive_directory_iterator(_options.CacheFolder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            total += it->file_size(ec);
            files.emplace_back(it->last_write_time(ec), it->path());
        }
    }
    if (total <= _options.MaxCacheBytes) {
        return;
    }
    std::sort(files.begin(), files.end());
    for (const auto& [time, path] : files) {
        if (total <= _options.MaxCacheBytes) {
            break;
        }
        const std::uint64_t size = std::filesystem::file_size(path, ec);
        // A file that cannot be removed does not lower the total, so the next oldest is tried in
        // its place.
        if (std::filesystem::remove(path, ec)) {
            // The total is unsigned and file_size gives the largest value on an error; min keeps
            // the subtraction from wrapping below 0.
            total -= std::min(total, size);
        }
    }
}

}  // namespace orvia
