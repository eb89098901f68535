#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace orvia {

class Image;
class Node;
class Sprite;

// The house network's banner on screen: a band across the bottom of the screen, IAdsSdk's
// BannerHeight screen pixels tall and directly above the bottom safe-area inset, filled with the
// banner colour under a hairline along its top, with the creative centred in it inside an even
// margin, keeping its shape (its frames cycling when it has several). A tap
// on it reports its click address. It lies above the scenes and below the popups, and follows the
// screen's size and safe area every frame. One at a time, under the persistent root. Main thread
// only.
class HouseAdBanner final : public Component {
public:
    static constexpr std::string_view NodeName = "HouseAdBanner";
    static constexpr int SortingOrder = 90;

    // Shows the banner, replacing one already up. The frames are uploaded here and stay the
    // caller's; `frameSeconds` is how long each shows.
    static HouseAdBanner* Show(const std::vector<SDL_Surface*>& frames, double frameSeconds, Color background,
                               std::string clickUrl, std::function<void(const std::string&)> clicked);
    static void Hide();
    static HouseAdBanner* Current();

    int FrameIndex() const { return _frame; }

    void Update() override;
    void OnDestroy() override;

private:
    void Place();

    std::vector<std::shared_ptr<const Sprite>> _frames;
    double _frameSeconds = 4.0;
    double _shown = 0.0;
    int _frame = 0;
    std::string _clickUrl;
    std::function<void(const std::string&)> _clicked;
    Node* _band = nullptr;
    Image* _creative = nullptr;
};

}  // namespace orvia
