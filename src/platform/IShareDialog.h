#pragma once

#include <functional>
#include <string>

namespace orvia {

// How a share ended, as a social network reports it.
enum class ShareResult {
    Posted,
    Cancelled,
    Failed,
};

// A social network's share-link dialog: a post with a link (its content address), a title and a
// description the player can edit before posting. The callback gets the outcome, possibly after
// the call has returned. Main thread only.
class IShareDialog {
public:
    using Callback = std::function<void(ShareResult)>;

    virtual ~IShareDialog() = default;

    virtual void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                           Callback callback) = 0;
};

}  // namespace orvia
