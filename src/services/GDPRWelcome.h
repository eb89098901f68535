#pragma once

#include "engine/core/Object.h"
#include "localization/HyperlinkClicker.h"
#include "platform/HttpClient.h"
#include "services/GDPRStateView.h"
#include "tasks/Task.h"
#include "ui/UIButton.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvia {

// The consent popup's first page: a welcome with links to the terms of use and the privacy
// policy, and Accept. Whether the consent rules apply to the player decides where Accept leads:
// to the personalisation page where they apply, to the end of the flow where they do not.
//
// That answer comes from the consent-region endpoint (the setting consent_region_url), asked once
// per run in the background as soon as the page opens; its body says
// "is_request_in_eea_or_unknown": false for a player outside the region. Anything else (true, no
// such key, an error status, no network) means the rules apply. Until the answer is in, Accept
// shows a small spinner and waits; the frame loop never does. Main thread only.
class GDPRWelcome final : public GDPRStateView {
public:
    // The key and its closing quote and colon, as the answer spells them.
    static constexpr std::string_view RegionKey = "is_request_in_eea_or_unknown\":";
    // A region request that has not answered by then counts as failed.
    static constexpr std::chrono::seconds RegionTimeLimit{10};

    // Whether the consent rules apply, asked of the endpoint on the first call and kept for the
    // run. Never fails: every failure is logged (as a warning: it is an answer, not a fault of
    // the game) and answers true.
    static Task<bool> IsGDPRApplicable();
    // What an answer's body says.
    static bool IsApplicableAnswer(std::string_view body);
    // The cached answer, when there is one.
    static std::optional<bool> CachedAnswer() { return m_isGDPRApplicable; }

    // The HTTP client of the region request; null makes one on first use. Drops the cached
    // answer. For tests and shutdown.
    static void SetHttpClient(std::shared_ptr<HttpClient> client);
    static void Reset();

    UIButton* ButtonAccept() const { return _buttonAccept.Get(); }
    Localization::HyperlinkClicker* Links() const { return _hyperlinkClicker.Get(); }
    // The spinner shown on Accept while the answer is awaited.
    Node* Spinner() const { return _spinner.Get(); }
    // Sets and connects the page's parts (once, from the popup's template).
    void SetParts(UIButton* accept, Localization::HyperlinkClicker* links, Node* spinner);

    void OpenStart() override;

private:
    void OnAccept();
    void OnLink(const std::string& id);
    Task<> AcceptWhenAnswered(std::shared_ptr<GDPRContext> context);
    void ShowWaiting(bool waiting);

    static inline std::optional<bool> m_isGDPRApplicable;

    Handle<UIButton> _buttonAccept;
    Handle<Localization::HyperlinkClicker> _hyperlinkClicker;
    Handle<Node> _spinner;
    bool _isAccepting = false;
};

}  // namespace orvia
