#pragma once

namespace orvia::AnalyticsCore {

// The analytics service that tracks play sessions: AnalyticsHandler pauses its session while the
// game is in the background and resumes it when the game comes back. Main thread.
class IAnalyticsSession {
public:
    virtual ~IAnalyticsSession() = default;

    virtual void PauseSession() = 0;
    virtual void ResumeSession() = 0;
};

}  // namespace orvia::AnalyticsCore
