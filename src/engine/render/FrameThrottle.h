#pragma once

struct SDL_Renderer;

namespace orvia {

// Keeps an OpenGL renderer at most one frame ahead of what it has drawn. A GL present only
// queues the frame: a driver that draws on the CPU (Mesa's llvmpipe) takes fresh memory for
// every frame it is handed while it is still drawing the ones before, so a game that presents
// faster than the driver draws grows by tens of megabytes. After each present the throttle
// waits until the frame before that one has been drawn; the frame just presented is drawn while
// the next one is built, as a GPU driver allows. Other renderers, and GL without sync objects,
// are left alone.
//
// The renderer owns it. Main thread, with the renderer's GL context current (as it is right
// after a present).
class FrameThrottle {
public:
    explicit FrameThrottle(SDL_Renderer* renderer);
    ~FrameThrottle();
    FrameThrottle(const FrameThrottle&) = delete;
    FrameThrottle& operator=(const FrameThrottle&) = delete;

    // Call right after each present.
    void AfterPresent();
    // Lets go of the frame it waits for (before the GL context goes).
    void Reset();
    // Whether presents are throttled (a GL renderer with sync objects).
    bool IsActive() const { return _isActive; }

private:
    struct Api;
    bool _isActive = false;
    const Api* _api = nullptr;
    void* _pending = nullptr;
};

}  // namespace orvia
