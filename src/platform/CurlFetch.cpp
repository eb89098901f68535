/*
 * Runs one blocking libcurl GET on a thread-pool worker and hands back the whole body or nullopt.
 * Get switches threads first, then GetNow sets up a handle of its own, so concurrent calls share
 * only the one-time global initialisation. WriteBody gathers the answer in a Body that lives on
 * GetNow's stack for the length of the transfer.
 */
#include "platform/CurlFetch.h"

#include "engine/Log.h"
#include "tasks/Awaitables.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace orvia {

namespace {

struct Body {
    std::string bytes;
    bool isTooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t length = size * count;
    // Checked before appending, so the stored bytes never pass the limit; a body of exactly
    // MaxBodyBytes is still accepted.
    if (body->bytes.size() + length > CurlFetch::MaxBodyBytes) {
        body->isTooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    body->bytes.append(data, length);
    return length;
}

void EnsureCurl() {
    // Workers may get here at the same time, and call_once makes the later ones wait until the
    // first has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> GetNow(const std::string& url) {
    EnsureCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        Log::Error("[Remote config] Can't start a request for {}", url);
        return std::nullopt;
    }
    Body body;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // Keeps libcurl from using signals for time-outs, which would be unsafe off the main thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(CurlFetch::Timeout).count()));
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        Log::Warning("[Remote config] GET {} failed: {}", url,
                     body.isTooLarge ? "the answer is too large" : (error[0] ? error : curl_easy_strerror(result)));
        return std::nullopt;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        Log::Warning("[Remote config] GET {} answered {}", url, status);
        return std::nullopt;
    }
    return std::move(body.bytes);
}

}  // namespace

Task<std::optional<std::string>> CurlFetch::Get(std::string url) {
    co_await SwitchToThreadPool();
    co_return GetNow(url);
}

}  // namespace orvia
