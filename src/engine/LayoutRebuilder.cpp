/*
 * Collects the roots of layouts that have changed and rebuilds them in rounds until nothing is
 * marked or MaxRounds is reached. MarkLayoutForRebuild only records a root; RunLayoutPass later
 * hands the recorded roots to RebuildMarked, which runs Rebuild on each living, active one.
 * Rebuild measures from the children upwards and then places from the root downwards, one axis at
 * a time. Everything shares one static state without a lock, so all calls belong on one thread.
 */
#include "engine/LayoutRebuilder.h"

#include "engine/ILayoutController.h"
#include "engine/ILayoutElement.h"
#include "engine/LayoutGroup.h"
#include "engine/LayoutUtility.h"
#include "engine/Log.h"
#include "engine/Node.h"

#include <algorithm>
#include <vector>

namespace orvia {

namespace {

// The raw pointer serves only to sort and compare; the handle tells whether the node still lives
// when its turn comes.
struct Pending {
    int depth = 0;
    Node* node = nullptr;
    Handle<Node> handle;
};

struct RebuilderState {
    // Layout roots marked since the last rebuild round. The containers keep their capacity, so
    // that a steady frame allocates nothing.
    std::vector<Handle<Node>> marked;
    std::vector<Pending> batch;
    bool running = false;
    bool unsettledReported = false;
    std::uint64_t rebuildCount = 0;
    int lastPassRounds = 0;
};

RebuilderState& State() {
    static RebuilderState state;
    return state;
}

// Counts the ancestors: 0 for a node without a parent, 2 for its grandchild.
int DepthOf(const Node& node) {
    int depth = 0;
    for (const Node* parent = node.Parent(); parent; parent = parent->Parent()) {
        ++depth;
    }
    return depth;
}

}  // namespace

// Climbs as long as the direct parent has an active layout group. With groups on A and B in A > B
// > C, marking C records A, provided A's own parent has none. A plain node in between stops the
// climb, even if a group sits above it.
void LayoutRebuilder::MarkLayoutForRebuild(Node* node) {
    if (!node) {
        return;
    }
    Node* root = node;
    for (Node* parent = node->Parent(); parent && LayoutUtility::HasLayoutGroup(*parent);
         parent = parent->Parent()) {
        root = parent;
    }
    // Neither a parent group nor a controller of its own: no layout would react to the change.
    if (root == node && !LayoutUtility::HasLayoutController(*node)) {
        return;
    }
    // This catches only repeats in a row; RebuildMarked removes the others.
    auto& marked = State().marked;
    // Adding many children to one group marks the same root over and over.
    if (!marked.empty() && marked.back().Get() == root) {
        return;
    }
    marked.emplace_back(root);
}

// Handles of destroyed nodes do not count, so this can be false while the list still has entries.
bool LayoutRebuilder::HasPendingRebuilds() {
    for (const auto& handle : State().marked) {
        if (handle) {
            return true;
        }
    }
    return false;
}

bool LayoutRebuilder::IsRunningLayoutPass() { return State().running; }

std::uint64_t LayoutRebuilder::RebuildCount() { return State().rebuildCount; }

int LayoutRebuilder::LastPassRounds() { return State().lastPassRounds; }

// A call from inside a running pass returns at once; whatever was marked by then is picked up by
// the outer loop.
void LayoutRebuilder::RunLayoutPass() {
    auto& state = State();
    if (state.running) {
        return;
    }
    state.running = true;
    int rounds = 0;
    bool settled = false;
    while (true) {
        // Runs before the check, so that roots marked by rect changes of the last round are still
        // seen. It also runs after the last allowed round, so a layout that needs exactly
        // MaxRounds rounds counts as settled.
        Node::ProcessRectChanges();
        if (state.marked.empty()) {
            settled = true;
            break;
        }
        if (rounds == MaxRounds) {
            break;
        }
        RebuildMarked();
        ++rounds;
    }
    state.lastPassRounds = rounds;
    if (settled) {
        state.unsettledReported = false;
    } else if (!state.unsettledReported) {
        // Warns once per unsettled stretch; only a pass that settles arms the warning again. The
        // remaining marks stay for the next pass.
        state.unsettledReported = true;
        const Node* first = nullptr;
        for (const auto& handle : state.marked) {
            if ((first = handle.Get())) {
                break;
            }
        }
        Log::Warning("[Layout] Layout did not settle after {} rounds; still marked: {}", MaxRounds,
                     first ? first->Path() : std::string("(destroyed)"));
    }
    state.running = false;
}

void LayoutRebuilder::RebuildMarked() {
    auto& state = State();
    auto& batch = state.batch;
    batch.clear();
    for (auto& handle : state.marked) {
        if (Node* node = handle.Get()) {
            batch.push_back(Pending{DepthOf(*node), node, std::move(handle)});
        }
    }
    // Emptied before any rebuild, so that roots marked during the rebuilds land in the next round
    // instead of changing the list being worked on.
    state.marked.clear();
    // Outer layouts first: they may resize the roots nested below them.
    std::sort(batch.begin(), batch.end(), [](const Pending& a, const Pending& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.node < b.node;
    });
    // Equal nodes have equal depth and sort by pointer, so duplicates are neighbours here, as
    // std::unique needs.
    batch.erase(std::unique(batch.begin(), batch.end(),
                            [](const Pending& a, const Pending& b) { return a.node == b.node; }),
                batch.end());
    for (const Pending& pending : batch) {
        // Asked again because an earlier rebuild of this batch may have destroyed or deactivated
        // the node. The mark of an inactive node is dropped, not kept.
        Node* node = pending.handle.Get();
        if (node && node->ActiveInHierarchy()) {
            Rebuild(*node);
        }
    }
    batch.clear();
}

// Works at once and on exactly this node, without climbing to an outer root. An existing mark
// stays, so the next pass may rebuild the node again.
void LayoutRebuilder::ForceRebuildLayoutImmediate(Node* root) {
    if (root && root->ActiveInHierarchy()) {
        Rebuild(*root);
    }
}

// Widths are final before heights are measured, so a height may depend on the width, as with
// wrapped text.
void LayoutRebuilder::Rebuild(Node& root) {
    CalculateInputs(root, 0);
    Control(root, 0);
    CalculateInputs(root, 1);
    Control(root, 1);
    ++State().rebuildCount;
}

void LayoutRebuilder::CalculateInputs(Node& node, int axis) {
    // A node that reports no sizes ends the walk: the layouts below it are roots of their own.
    if (!LayoutUtility::HasLayoutElement(node)) {
        return;
    }
    // Children come first, since a group's own sizes build on theirs.
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.Child(i);
        if (child->ActiveInHierarchy()) {
            CalculateInputs(*child, axis);
        }
    }
    for (const auto& component : node.Components()) {
        auto* group = dynamic_cast<LayoutGroup*>(component.get());
        if (group && component->IsActiveAndEnabled()) {
            if (axis == 0) {
                group->CalculateLayoutInputHorizontal();
            } else {
                group->CalculateLayoutInputVertical();
            }
        }
    }
}

// Goes parent first, the reverse of CalculateInputs, so children are laid out inside a rect that
// is already set. A node without an active controller ends the walk.
void LayoutRebuilder::Control(Node& node, int axis) {
    bool hasController = false;
    // Fitters of the node first, so that its groups lay out in the fitted size.
    for (int selfPass = 1; selfPass >= 0; --selfPass) {
        for (const auto& component : node.Components()) {
            auto* controller = dynamic_cast<ILayoutController*>(component.get());
            if (!controller || controller->ControlsOwnRect() != (selfPass == 1) ||
                !component->IsActiveAndEnabled()) {
                continue;
            }
            hasController = true;
            if (axis == 0) {
                controller->SetLayoutHorizontal();
            } else {
                controller->SetLayoutVertical();
            }
        }
    }
    if (!hasController) {
        return;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.Child(i);
        if (child->ActiveInHierarchy()) {
            Control(*child, axis);
        }
    }
}

}  // namespace orvia
