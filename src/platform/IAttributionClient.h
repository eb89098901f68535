#pragma once

namespace orvia {

// The install-attribution service's client for one API key. Main thread.
class IAttributionClient {
public:
    virtual ~IAttributionClient() = default;

    // Tells the service that the app is running (at start and after every return from a pause).
    virtual void Connect() = 0;
};

}  // namespace orvia
