#pragma once

#include <cstdint>

namespace orvia {

class Node;

// Runs the frame's layout pass. Layout groups, size fitters and layout elements never lay out on
// the spot: when something changes that affects a layout they mark it here, and the
// application calls RunLayoutPass once per frame, after the late updates and before drawing,
// to settle every marked layout at once. Marking walks up from the node through every parent
// that carries an active layout group, so a row added deep inside nested groups rebuilds the
// outermost of them, whose sizes may change too.
//
// A rebuild of one layout root runs four steps over its subtree: horizontal layout input
// (children before parents, so a group sums sizes its child groups have just computed),
// horizontal layout (parents before children, fitters of a node before its groups), then the
// same two for the vertical axis, which may depend on the widths just set.
//
// ForceRebuildLayoutImmediate is the explicit "update the layout now" for the few callers that
// must read a final position in the same frame (a bar that scrolls to a button it just added).
//
// Static; main thread only. An idle pass (nothing marked, no rect changed) does no work and
// allocates nothing.
class LayoutRebuilder {
public:
    // Rebuild rounds per pass before the pass gives up and leaves the rest to the next frame;
    // a layout that keeps re-marking itself (two controllers fighting over a size) would
    // otherwise never end the frame.
    static constexpr int MaxRounds = 8;

    // Marks the layout that `node` belongs to for the next pass. Called by the layout
    // components themselves; game code calls it after changing something they cannot see.
    static void MarkLayoutForRebuild(Node* node);
    // Lays out the subtree of `root` now (inputs, then layout, horizontal then vertical).
    static void ForceRebuildLayoutImmediate(Node* root);
    // The frame's layout pass: settles rect changes (size notifications) and rebuilds the
    // marked layouts, in rounds, until nothing is marked. Logs a warning when the layout has
    // not settled after MaxRounds rounds (once, until a pass settles again).
    static void RunLayoutPass();

    static bool HasPendingRebuilds();
    static bool IsRunningLayoutPass();
    // Layout roots rebuilt since the start of the process (by passes and immediate rebuilds).
    static std::uint64_t RebuildCount();
    // Rebuild rounds the last pass needed (0 for an idle pass).
    static int LastPassRounds();

private:
    static void RebuildMarked();
    static void Rebuild(Node& root);
};

}  // namespace orvia
