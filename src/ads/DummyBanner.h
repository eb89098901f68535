#pragma once

#include "ads/IBannerDispatcher.h"

namespace orvia {

// The do-nothing stand-in for the banner: what the banner slot of Advertisement holds before the
// ad network has started and while ads are off. Show and Hide do nothing; its events are never
// raised. Stateless; any thread.
class DummyBanner final : public IBannerDispatcher {
public:
    void Show() override;
    void Hide() override;
    bool IsLoaded() const override { return false; }
};

}  // namespace orvia
