/*
 * Holds one event for each point of the frame, built on the first call to its accessor, so code
 * may subscribe during static initialisation without depending on the order of source files.
 */
#include "engine/core/FrameEvents.h"

namespace orvia {

Event<>& FrameEvents::Input() {
    static Event<> event;
    return event;
}

Event<>& FrameEvents::EarlyUpdate() {
    static Event<> event;
    return event;
}

Event<>& FrameEvents::PostUpdate() {
    static Event<> event;
    return event;
}

Event<>& FrameEvents::LateFrame() {
    static Event<> event;
    return event;
}

Event<>& FrameEvents::EndOfFrame() {
    static Event<> event;
    return event;
}

Event<>& FrameEvents::OnGui() {
    static Event<> event;
    return event;
}

Event<>& FrameEvents::EndOfGui() {
    static Event<> event;
    return event;
}

}  // namespace orvia
