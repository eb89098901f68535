#pragma once

#include "engine/core/Object.h"
#include "services/GDPRStateView.h"
#include "ui/Popup.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <memory>
#include <vector>

namespace orvia {

class GDPRContext;
class Node;

// The consent screens a new player sees before the first game loads, one page at a time in one
// panel: the welcome (GDPRWelcome), for players the consent rules apply to the personalisation
// page (GDPRPersonalize) and the advertising options (GDPRAdvertising), and a summary page
// (GDPRSettings) that the flow does not use. Each opening makes a GDPRContext that fades the
// pages into each other; the end of its flow closes the popup. The popup itself shows at once
// (the pages fade in), and only the pages' own buttons answer it: neither the back key nor a tap
// beside the panel closes it, since closing it would count as consent. The loading scene opens it
// on the first run and waits for it to close. Texts are bound to their keys and follow the
// language in place. The popup manager builds its one instance from Template. Main thread only.
class GDPRPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "GDPRPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: a catcher of stray taps, the panel and its four pages.
    static void Build(Node& root);

    bool ClosesOnBack() const override { return false; }

    // The pages, in the order they were built.
    const std::vector<Handle<GDPRStateView>>& States() const { return _states; }
    void SetStates(std::vector<GDPRStateView*> states);
    // The flow of the current opening; null while closed.
    GDPRContext* Context() const { return _context.get(); }

protected:
    void OnOpenStart() override;
    void OnCloseComplete() override;
    Task<> OnPlayOpenAnimation() override;

private:
    std::vector<Handle<GDPRStateView>> _states;
    std::shared_ptr<GDPRContext> _context;
};

}  // namespace orvia
