#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"

#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace orvia {

class GDPRStateView;
class Node;

// The consent popup's flow for one opening: which page shows, the page changes between them and
// the end. A page change fades the shown page out, then the next one in (GDPRStateView), with an
// input blocker over the popup meanwhile, so no tap lands on a page that is fading. The popup
// makes one per opening and drops it when it closes; pages hold it weakly. Main thread only.
class GDPRContext : public std::enable_shared_from_this<GDPRContext> {
public:
    GDPRContext(const std::vector<GDPRStateView*>& states, Node* transformGdprPopup);

    // Starts the change to the page of type T without waiting for it.
    template <typename T>
    void SwitchStateTo() {
        SwitchStateTo(std::type_index(typeid(T)));
    }
    void SwitchStateTo(std::type_index type);
    // Ends the flow: raises FlowComplete.
    void CompleteFlow();

    Event<> FlowComplete;

    GDPRStateView* State() const;
    template <typename T>
    T* Get() const {
        return dynamic_cast<T*>(Find(std::type_index(typeid(T))));
    }
    // The last page change; finished at once when there was none. For tests.
    Task<> LastSwitch() const;

private:
    GDPRStateView* Find(std::type_index type) const;
    static Task<> Switch(std::shared_ptr<GDPRContext> self, std::type_index type);

    Handle<GDPRStateView> _state;
    std::map<std::type_index, Handle<GDPRStateView>> _states;
    Handle<Node> _transformGdprPopup;
    std::optional<Task<>> _lastSwitch;
};

}  // namespace orvia
