/*
 * Joins a link and a quote into a share page address, opens it through UrlOpener and reports the
 * result to the callback, if one was given, before ShareLink returns.
 */
#include "platform/WebShareDialog.h"

#include "platform/UrlOpener.h"

namespace orvia {

std::string WebShareDialog::DialogUrl(const std::string& contentUrl, const std::string& title,
                                      const std::string& description) const {
    std::string quote = title;
    if (!title.empty() && !description.empty()) {
        quote += "\n";
    }
    quote += description;
    std::string url = _shareUrl;
    // A share page that already carries a query is extended with "&": "page?a=1" becomes
    // "page?a=1&u=...", while plain "page" becomes "page?u=...".
    url += url.find('?') == std::string::npos ? "?" : "&";
    url += "u=" + UrlOpener::PercentEncode(contentUrl);
    if (!quote.empty()) {
        url += "&quote=" + UrlOpener::PercentEncode(quote);
    }
    return url;
}

void WebShareDialog::ShareLink(const std::string& contentUrl, const std::string& title,
                               const std::string& description, Callback callback) {
    const bool opened = UrlOpener::Open(DialogUrl(contentUrl, title, description));
    if (callback) {
        callback(opened ? ShareResult::Posted : ShareResult::Failed);
    }
}

}  // namespace orvia
