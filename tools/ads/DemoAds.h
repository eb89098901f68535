#pragma once

#include "demo/DemoRandom.h"
#include "image/EmojiRenderer.h"
#include "platform/AdInventory.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvia {

class PictureLibrary;

// A category (or the coming pack) the house ads promote.
struct DemoAdSubject {
    std::string Tag;
    std::string Title;
    // Its emoji (drawn only when the emoji font is installed).
    std::string Glyph;
    // The photograph to build on, or -1 for a generated picture.
    int Photo = -1;
    bool IsUpcomingPack = false;
};

struct DemoAdsOptions {
    // The ad unit ids the inventory lists; the game's ads settings name the same ones.
    std::string BannerAdUnitId = "house-banner";
    std::string InterstitialAdUnitId = "house-interstitial";
    std::string RewardedAdUnitId = "house-rewarded";
    // The page a tap on an ad opens (a query names the subject).
    std::string ClickUrl = "https://orvia.example/store/hidden-objects";
    int VideoWidth = 540;
    int VideoHeight = 960;
    int VideoFramesPerSecond = 30;
    double VideoSeconds = 15.0;
    int InterstitialLongSide = 1280;
    int InterstitialShortSide = 720;
    int BannerWidth = 640;
    int BannerHeight = 100;
    std::filesystem::path EmojiFont = EmojiRenderer::DefaultFontPath;
};

// The demo's house ads: for every category a banner and a portrait and a landscape interstitial
// (JPEGs in the game's typeface over one of the demo's photographs), an animated banner and an
// interstitial for the coming pack, and two rewarded videos of about 15 s — a slow pan over a
// photograph with the game's name — one WebM (VP8, Vorbis), one MP4 (H.264, AAC), with a calm tune
// from the game's synthesizer. Everything is written below "ads/" with the manifest
// "ads/ads.json". The same subjects and seed give the same bytes. Blocking; the two videos are
// encoded on threads of their own while the pictures are drawn.
class DemoAds {
public:
    static bool Generate(const std::vector<DemoAdSubject>& subjects, const PictureLibrary& pictures,
                         const DemoAdsOptions& options, const DemoRandom& random, const std::filesystem::path& outFolder,
                         AdInventory& inventory, std::string& error);
};

}  // namespace orvia
