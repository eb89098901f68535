#include "engine/layout/LayoutRebuilder.h"

#include "engine/layout/ILayoutController.h"
#include "engine/layout/ILayoutElement.h"
#include "engine/layout/LayoutGroup.h"
#include "engine/layout/LayoutUtility.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orvia {

namespace {

struct Pending {
    int depth = 0;
    Node* node = nullptr;
    Handle<Node> handle;
};

// One rebuild's view of its subtree, gathered once: the nodes the layout steps visit, in depth-
// first order, each with what it carries. Looking at each component once, instead of once per
// step, is most of what a large rebuild costs.
struct Entry {
    Node* node = nullptr;
    LayoutGroup* group = nullptr;      // the node's active layout group, if any
    std::uint32_t end = 0;             // one past the last entry of the node's subtree
    std::uint32_t firstController = 0;  // the node's active controllers, fitters first
    std::uint32_t controllerCount = 0;
    bool hasElement = false;           // reports layout sizes (gathering descends through it)
};

struct Workspace {
    std::vector<Entry> entries;
    std::vector<ILayoutController*> controllers;
};

struct RebuilderState {
    // Layout roots marked since the last rebuild round. The containers keep their capacity, so
    // that a steady frame allocates nothing.
    std::vector<Handle<Node>> marked;
    std::vector<Pending> batch;
    // Workspaces by nesting depth: a controller may rebuild another layout immediately while
    // its own rebuild runs.
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::size_t workspaceDepth = 0;
    bool running = false;
    bool unsettledReported = false;
    std::uint64_t rebuildCount = 0;
    int lastPassRounds = 0;
};

RebuilderState& State() {
    static RebuilderState state;
    return state;
}

void Gather(Workspace& workspace, Node& node) {
    const std::size_t index = workspace.entries.size();
    Entry entry;
    entry.node = &node;
    entry.firstController = static_cast<std::uint32_t>(workspace.controllers.size());
    std::uint32_t fittersSeen = 0;
    for (const auto& component : node.Components()) {
        if (!component->IsActiveAndEnabled()) {
            continue;
        }
        ILayoutElement* element = LayoutUtility::AsLayoutElement(*component);
        ILayoutController* controller = LayoutUtility::AsLayoutController(*component);
        entry.hasElement = entry.hasElement || element;
        if (controller) {
            // Fitters of a node first, so that its groups lay out in the fitted size.
            workspace.controllers.push_back(controller);
            if (controller->ControlsOwnRect()) {
                auto fitters = workspace.controllers.begin() + entry.firstController + fittersSeen++;
                std::rotate(fitters, workspace.controllers.end() - 1, workspace.controllers.end());
            }
            if (element && !entry.group) {
                entry.group = LayoutUtility::AsLayoutGroup(*component);
            }
        }
    }
    entry.controllerCount =
        static_cast<std::uint32_t>(workspace.controllers.size()) - entry.firstController;
    workspace.entries.push_back(entry);
    // Below a node that neither reports sizes nor lays anything out, layouts are roots of their
    // own and rebuild when they are marked.
    if (entry.hasElement || entry.controllerCount > 0) {
        for (std::size_t i = 0; i < node.ChildCount(); ++i) {
            Node* child = node.Child(i);
            if (child->ActiveInHierarchy()) {
                Gather(workspace, *child);
            }
        }
    }
    workspace.entries[index].end = static_cast<std::uint32_t>(workspace.entries.size());
}

// Children before parents: a group sums the sizes its child groups have just computed. Every
// gathered group gets its input step, also one below a node that reports no sizes (a preview
// fitted by an aspect-ratio fitter, holding a row): its layout step will run, and must not work
// from a list of children gathered in an earlier rebuild.
void CalculateInputs(const Workspace& workspace, std::size_t index, int axis) {
    const Entry& entry = workspace.entries[index];
    for (std::size_t child = index + 1; child < entry.end; child = workspace.entries[child].end) {
        CalculateInputs(workspace, child, axis);
    }
    if (entry.group) {
        if (axis == 0) {
            entry.group->CalculateLayoutInputHorizontal();
        } else {
            entry.group->CalculateLayoutInputVertical();
        }
    }
}

// Parents before children: a group places its children in the size its parent gave it.
void Control(const Workspace& workspace, std::size_t index, int axis) {
    const Entry& entry = workspace.entries[index];
    if (entry.controllerCount == 0) {
        return;
    }
    for (std::uint32_t i = 0; i < entry.controllerCount; ++i) {
        ILayoutController* controller = workspace.controllers[entry.firstController + i];
        if (axis == 0) {
            controller->SetLayoutHorizontal();
        } else {
            controller->SetLayoutVertical();
        }
    }
    for (std::size_t child = index + 1; child < entry.end; child = workspace.entries[child].end) {
        Control(workspace, child, axis);
    }
}

int DepthOf(const Node& node) {
    int depth = 0;
    for (const Node* parent = node.Parent(); parent; parent = parent->Parent()) {
        ++depth;
    }
    return depth;
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(Node* node) {
    if (!node) {
        return;
    }
    Node* root = node;
    for (Node* parent = node->Parent(); parent && LayoutUtility::HasLayoutGroup(*parent);
         parent = parent->Parent()) {
        root = parent;
    }
    if (root == node && !LayoutUtility::HasLayoutController(*node)) {
        return;
    }
    auto& marked = State().marked;
    // Adding many children to one group marks the same root over and over.
    if (!marked.empty() && marked.back().Get() == root) {
        return;
    }
    marked.emplace_back(root);
}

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

void LayoutRebuilder::RunLayoutPass() {
    auto& state = State();
    if (state.running) {
        return;
    }
    state.running = true;
    int rounds = 0;
    bool settled = false;
    while (true) {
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
    state.marked.clear();
    // Outer layouts first: they may resize the roots nested below them.
    std::sort(batch.begin(), batch.end(), [](const Pending& a, const Pending& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.node < b.node;
    });
    batch.erase(std::unique(batch.begin(), batch.end(),
                            [](const Pending& a, const Pending& b) { return a.node == b.node; }),
                batch.end());
    for (const Pending& pending : batch) {
        Node* node = pending.handle.Get();
        if (node && node->ActiveInHierarchy()) {
            Rebuild(*node);
        }
    }
    batch.clear();
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(Node* root) {
    if (root && root->ActiveInHierarchy()) {
        Rebuild(*root);
    }
}

void LayoutRebuilder::Rebuild(Node& root) {
    auto& state = State();
    if (state.workspaceDepth == state.workspaces.size()) {
        state.workspaces.push_back(std::make_unique<Workspace>());
    }
    Workspace& workspace = *state.workspaces[state.workspaceDepth++];
    workspace.entries.clear();
    workspace.controllers.clear();
    Gather(workspace, root);
    CalculateInputs(workspace, 0, 0);
    Control(workspace, 0, 0);
    CalculateInputs(workspace, 0, 1);
    Control(workspace, 0, 1);
    --state.workspaceDepth;
    ++state.rebuildCount;
}

}  // namespace orvia
