#pragma once

#include "platform/IShareDialog.h"

#include <string>

namespace orvia {

// The share dialog on a desktop: the social network's web share page in the browser, with the link
// as its "u" parameter and the title and description as its "quote" (percent-encoded), the form
// the networks' sharer pages take. What the player does there is not reported back, so the
// callback hears Posted once the page opened and Failed when the browser refused it. Main thread
// only.
class WebShareDialog final : public IShareDialog {
public:
    // `shareUrl`: the network's share page ("https://www.facebook.com/sharer/sharer.php").
    explicit WebShareDialog(std::string shareUrl) : _shareUrl(std::move(shareUrl)) {}

    // The address the dialog opens.
    std::string DialogUrl(const std::string& contentUrl, const std::string& title,
                          const std::string& description) const;

    void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   Callback callback) override;

private:
    std::string _shareUrl;
};

}  // namespace orvia
