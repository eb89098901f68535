#pragma once

#include "platform/IAttributionClient.h"

#include <memory>
#include <string_view>

namespace orvia {

// The install-attribution SDK: hands out its client for the game's API key. Main thread.
class IAttributionService {
public:
    virtual ~IAttributionService() = default;

    virtual std::shared_ptr<IAttributionClient> GetClient(std::string_view apiKey) = 0;
};

}  // namespace orvia
