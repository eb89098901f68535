#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Event.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace orvia {

// Writes how long every frame took to a text file, for the frame-time benchmarks and for people
// chasing a stutter (`orvia --frame-times FILE`). One line a frame, tab-separated: the frame's
// number, the microseconds from the end of the previous frame to the end of this one (all the
// main thread did in between, with the present), and the label the caller gives (the script line
// that fed the frame its input, or 0). Run it with frames that are not paced to real time
// (`--script ... --fast`) and finished by the renderer (ApplicationOptions::finishFrames), or the
// figures hold waits rather than work.
//
// Owned by main() (or a test); main thread only.
class FrameTimeRecorder {
public:
    using Label = std::function<int()>;

    // `clock` is the real one in the game: what is measured is what a player waits.
    FrameTimeRecorder(const std::string& path, const IClock& clock, Label label);
    ~FrameTimeRecorder();
    FrameTimeRecorder(const FrameTimeRecorder&) = delete;
    FrameTimeRecorder& operator=(const FrameTimeRecorder&) = delete;

    // False when the file could not be opened (nothing is recorded then).
    bool IsOpen() const { return _out.is_open(); }
    std::uint64_t FramesWritten() const { return _frames; }

private:
    void OnEndOfFrame();

    std::ofstream _out;
    const IClock& _clock;
    Label _label;
    IClock::SteadyTime _last{};
    // The label read at the end of the previous frame: what fed this frame.
    int _pendingLabel = 0;
    std::uint64_t _frames = 0;
    ScopedSubscription<> _subscription;
};

}  // namespace orvia
