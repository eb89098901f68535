/*
 * Passes SDL_OpenURL a null-terminated copy of the address, clearing SDL's error first so that the
 * logged reason belongs to this call.
 */
#include "platform/SdlUrlOpener.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <string>

namespace orvia {

bool SdlUrlOpener::Open(std::string_view url) {
    const std::string address(url);
    SDL_ClearError();
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::Warning("[UrlOpener] The device did not open {0}: {1}", address, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace orvia
