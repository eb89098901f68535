#pragma once

#include "demo/DemoGenerator.h"
#include "support/TempFolder.h"

#include <cstdint>

namespace orvia::testing {

// The demo generator's options for test fixtures: small generated pictures, few items, eight
// levels (enough for every special case of tags and kinds), tiny house ads, and no dependence on
// the photo packages. The emoji font is used when installed.
inline DemoOptions SmallDemoOptions(std::uint64_t seed = 7) {
    DemoOptions options;
    options.Seed = seed;
    options.LevelCount = 8;
    options.PictureWidth = 320;
    options.PictureHeight = 200;
    options.BannerWidth = 64;
    options.BannerHeight = 32;
    options.MinItems = 3;
    options.MaxItems = 4;
    options.Threads = 2;
    // Small house ads: a two-second video is still a real one.
    options.Ads.VideoWidth = 96;
    options.Ads.VideoHeight = 160;
    options.Ads.VideoFramesPerSecond = 15;
    options.Ads.VideoSeconds = 2.0;
    options.Ads.InterstitialLongSide = 160;
    options.Ads.InterstitialShortSide = 96;
    options.Ads.BannerWidth = 128;
    options.Ads.BannerHeight = 20;
    return options;
}

}  // namespace orvia::testing
