/*
 * Keeps one GL fence per throttle, set after a present and waited on after the next one. The
 * constructor settles whether throttling applies; if not, AfterPresent returns at once.
 */
#include "engine/render/FrameThrottle.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

namespace orvia {

namespace {

// Long enough for any frame; a driver that never signals must not hang the game.
constexpr GLuint64 WaitNanoseconds = 1'000'000'000;

}  // namespace

struct FrameThrottle::Api {
    PFNGLFENCESYNCPROC FenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
    PFNGLDELETESYNCPROC DeleteSync = nullptr;
};

FrameThrottle::FrameThrottle(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "opengl") != 0) {
        return;
    }
    if (!SDL_GL_GetCurrentContext() || !SDL_GL_ExtensionSupported("GL_ARB_sync")) {
        return;
    }
    // Static, so the pointer kept in _api outlives the constructor; each throttle that gets here
    // reloads this same table.
    static Api api;
    api.FenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
    api.ClientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(SDL_GL_GetProcAddress("glClientWaitSync"));
    api.DeleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
    _isActive = api.FenceSync && api.ClientWaitSync && api.DeleteSync;
    _api = _isActive ? &api : nullptr;
}

FrameThrottle::~FrameThrottle() { Reset(); }

void FrameThrottle::AfterPresent() {
    if (!_isActive || !SDL_GL_GetCurrentContext()) {
        return;
    }
    if (_pending) {
        const auto previous = static_cast<GLsync>(_pending);
        // The flush bit submits the fence itself, without which the wait could last its full
        // second. A timeout is ignored and the fence deleted all the same.
        _api->ClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, WaitNanoseconds);
        _api->DeleteSync(previous);
    }
    _pending = _api->FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void FrameThrottle::Reset() {
    // GL calls need a current context; without one the handle is just dropped.
    if (_pending && _api && SDL_GL_GetCurrentContext()) {
        _api->DeleteSync(static_cast<GLsync>(_pending));
    }
    _pending = nullptr;
}

}  // namespace orvia
