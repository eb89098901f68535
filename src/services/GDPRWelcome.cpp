/*
 * Decides where Accept leads by asking a web endpoint whether the consent rules apply. OpenStart
 * starts the question early; OnAccept waits for the same answer and then moves the flow on through
 * the context. The client, the running request and the cached answer are static, so all pages
 * share them until Reset. Failures while asking count as "applies".
 */
#include "services/GDPRWelcome.h"

#include "analytics/AnalyticsEvents.h"
#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "platform/UrlOpener.h"
#include "services/GDPRContext.h"
#include "services/GDPRPersonalize.h"
#include "services/Hyperlinks.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TasksUtils.h"

#include <cctype>
#include <exception>
#include <mutex>

namespace orvia {

namespace {

// The mutex guards the client alone; the request is touched without it and so must stay on the
// main thread.
struct RegionState {
    std::mutex mutex;  // for the client, which a shutdown may drop from another thread
    std::shared_ptr<HttpClient> client;
    std::optional<Task<bool>> request;  // main thread only
};

RegionState& Region() {
    static RegionState state;
    return state;
}

std::shared_ptr<HttpClient> RegionClient() {
    RegionState& state = Region();
    std::lock_guard lock(state.mutex);
    if (!state.client) {
        state.client = std::make_shared<HttpClient>();
    }
    return state.client;
}

// Turns an unsuccessful response, or an exception derived from std::exception, into true, so that
// callers need no failure path of their own.
Task<bool> AskRegion() {
    const std::string url = GameSettings::ConsentRegionUrl();
    try {
        HttpRequest request;
        request.Url = url;
        request.TimeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(GDPRWelcome::RegionTimeLimit);
        // The answer is one short flag, so 65536 bytes is ample and bounds what a wrong reply can
        // take up.
        request.MaxBodyBytes = 64 * 1024;
        // This copy keeps the client alive across the wait, even if Reset or SetHttpClient drops
        // the shared one meanwhile.
        const std::shared_ptr<HttpClient> client = RegionClient();
        Task<HttpResponse> sending = client->Send(std::move(request), MainThreadHelper::DisposeToken());
        const HttpResponse response = co_await sending;
        if (!response.IsSuccess()) {
            Log::Warning("[GDPR] The consent region could not be asked at {0}: {1} {2} {3}", url,
                       HttpFailureName(response.Failure), response.Status, response.Message);
            co_return true;
        }
        co_return GDPRWelcome::IsApplicableAnswer(response.Body);
    } catch (const std::exception& error) {
        Log::Warning("[GDPR] The consent region could not be asked at {0}: {1}", url, error.what());
        co_return true;
    }
}

}  // namespace

// Searches the text rather than parsing JSON. For {"is_request_in_eea_or_unknown": false} the rest
// after the key is " false}"; the space is trimmed and the result is false. A missing key, an
// empty rest or another value gives true. A space before the colon also counts as a missing key.
bool GDPRWelcome::IsApplicableAnswer(std::string_view body) {
    const std::size_t at = body.find(RegionKey);
    if (at == std::string_view::npos) {
        return true;
    }
    std::string_view rest = body.substr(at + RegionKey.size());
    // The cast matters because isspace is undefined for negative char values.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) {
        rest.remove_prefix(1);
    }
    return !rest.starts_with("false");
}

Task<bool> GDPRWelcome::IsGDPRApplicable() {
    if (m_isGDPRApplicable) {
        co_return *m_isGDPRApplicable;
    }
    // The one request of the run; later callers wait for the same answer.
    RegionState& state = Region();
    if (!state.request) {
        state.request = AskRegion();
    }
    // A local copy of the task, so the wait does not depend on the slot, which Reset may empty.
    Task<bool> request = *state.request;
    const bool applies = co_await request;
    m_isGDPRApplicable = applies;
    co_return applies;
}

// Leaves the cached answer and the request alone, so a new client is used only if none exists yet.
// To ask again, call Reset first and then this, because Reset also drops the client.
void GDPRWelcome::SetHttpClient(std::shared_ptr<HttpClient> client) {
    RegionState& state = Region();
    std::lock_guard lock(state.mutex);
    state.client = std::move(client);
}

void GDPRWelcome::Reset() {
    RegionState& state = Region();
    std::shared_ptr<HttpClient> client;
    {
        // The client is moved out under the lock and released at the end of the function, so its
        // destructor does not run while the mutex is held.
        std::lock_guard lock(state.mutex);
        client = std::move(state.client);
    }
    state.request.reset();
    m_isGDPRApplicable.reset();
}

void GDPRWelcome::SetParts(UIButton* accept, Localization::HyperlinkClicker* links, Node* spinner) {
    _buttonAccept = accept;
    _hyperlinkClicker = links;
    _spinner = spinner;
    if (accept) {
        // Each call adds another subscription, which is why the parts are set once.
        accept->Click.Subscribe(WhileAlive(this, &GDPRWelcome::OnAccept));
    }
    if (links) {
        links->HyperlinkClick.Subscribe(WhileAlive(this, &GDPRWelcome::OnLink));
    }
}

void GDPRWelcome::OpenStart() {
    // The only place that clears the flag, so Accept works again when the page is reopened.
    _isAccepting = false;
    ShowWaiting(false);
    // Asked now, so the answer is usually in before the player has read the page.
    TasksUtils::AvoidUnobserved(IsGDPRApplicable());
}

void GDPRWelcome::OnLink(const std::string& id) {
    if (id == Hyperlinks::Terms) {
        UrlOpener::Open(GameSettings::TermsUrl());
        AnalyticsEvents::GDPRTermsClick();
    } else if (id == Hyperlinks::Privacy) {
        UrlOpener::Open(GameSettings::PrivacyUrl());
        AnalyticsEvents::GDPRPolicyClick();
    }
}

void GDPRWelcome::OnAccept() {
    std::shared_ptr<GDPRContext> context = Context();
    // The flag ignores further clicks while the first is waiting; otherwise each click would move
    // the flow on.
    if (!context || _isAccepting) {
        return;
    }
    _isAccepting = true;
    TasksUtils::AvoidUnobserved(AcceptWhenAnswered(std::move(context)));
}

Task<> GDPRWelcome::AcceptWhenAnswered(std::shared_ptr<GDPRContext> context) {
    // The page may be destroyed during the wait. After the co_await its members are reached only
    // through this handle, while the context is kept by the parameter.
    const Handle<GDPRWelcome> self(this);
    // With a cached answer there is no wait, so the spinner does not flash.
    if (!m_isGDPRApplicable) {
        ShowWaiting(true);
    }
    Task<bool> asking = IsGDPRApplicable();
    const bool applies = co_await asking;
    if (GDPRWelcome* page = self.Get()) {
        page->ShowWaiting(false);
    }
    if (applies) {
        context->SwitchStateTo<GDPRPersonalize>();
        AnalyticsEvents::GDPRPersonalizeOpen();
    } else {
        context->CompleteFlow();
        AnalyticsEvents::GDPRAccepted();
    }
}

void GDPRWelcome::ShowWaiting(bool waiting) {
    if (UIButton* accept = _buttonAccept.Get()) {
        accept->SetInteractable(!waiting);
    }
    Node* spinner = _spinner.Get();
    if (!spinner) {
        return;
    }
    spinner->SetActive(waiting);
    // Stops the endless turn when hiding, and keeps repeated calls from stacking rotations on one
    // node.
    Tweens::Kill(spinner);
    if (waiting) {
        // One relative turn per second at constant speed ends at the angle where it began, so the
        // restart shows no jump.
        Tweens::Rotation(spinner, -360.0f, 1.0f).SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    }
}

}  // namespace orvia
