#pragma once

#include "platform/IUrlOpener.h"

namespace orvia {

// Opens addresses with SDL_OpenURL: xdg-open on Linux desktops, the system's handler elsewhere
// (an intent on Android). A refusal is logged with SDL's reason. Main thread only.
class SdlUrlOpener final : public IUrlOpener {
public:
    bool Open(std::string_view url) override;
};

}  // namespace orvia
