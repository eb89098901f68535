/*
 * Subscribes to the end-of-frame event and writes the steady-clock gap between one event and the
 * next, with no subscription at all when the file did not open.
 */
#include "app/FrameTimeRecorder.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"

#include <utility>

namespace orvia {

FrameTimeRecorder::FrameTimeRecorder(const std::string& path, const IClock& clock, Label label)
    : _out(path, std::ios::trunc), _clock(clock), _label(std::move(label)) {
    if (!_out.is_open()) {
        Log::Error("[Frames] Can't write frame times to {}", path);
        return;
    }
    _subscription = ScopedSubscription<>(FrameEvents::EndOfFrame(), [this] { OnEndOfFrame(); });
}

FrameTimeRecorder::~FrameTimeRecorder() = default;

void FrameTimeRecorder::OnEndOfFrame() {
    const IClock::SteadyTime now = _clock.SteadyNow();
    const int label = _label ? _label() : 0;
    // A default time point means no frame has ended yet. The first event only sets the starting
    // point, so 5 events give 4 lines.
    if (_last != IClock::SteadyTime{}) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - _last).count();
        ++_frames;
        // Flushed per line: a run that is killed keeps what it measured.
        _out << _frames << '\t' << micros << '\t' << _pendingLabel << '\n' << std::flush;
    }
    _last = now;
    _pendingLabel = label;
}

}  // namespace orvia
