#pragma once

#include "engine/layout/LayoutElement.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TreeDump.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia::testing {

// Shared set-up of the layout tests: nodes under the scene root, children with fixed layout
// sizes, and rects written as insets from a group's top-left corner (how a designer reads a
// layout) instead of the engine's pivot-relative, y-up rects.
class LayoutTest : public ::testing::Test {
protected:
    void TearDown() override {
        SceneManager::Reset();
        // Drops the marks of nodes that died with the scene.
        LayoutRebuilder::RunLayoutPass();
    }

    static Node* MakeNode(Node* parent, const std::string& name, Vec2 size) {
        Node* node = parent->CreateChild(name);
        node->SetSizeDelta(size);
        return node;
    }

    static Node* MakeRoot(const std::string& name, Vec2 size) {
        return MakeNode(SceneManager::SceneRoot(), name, size);
    }

    struct Sizes {
        float minWidth = -1, minHeight = -1;
        float preferredWidth = -1, preferredHeight = -1;
        float flexibleWidth = -1, flexibleHeight = -1;
    };

    static Node* AddElement(Node* parent, const std::string& name, const Sizes& sizes) {
        Node* node = parent->CreateChild(name);
        auto* element = node->AddComponent<LayoutElement>();
        element->SetMinWidth(sizes.minWidth);
        element->SetMinHeight(sizes.minHeight);
        element->SetPreferredWidth(sizes.preferredWidth);
        element->SetPreferredHeight(sizes.preferredHeight);
        element->SetFlexibleWidth(sizes.flexibleWidth);
        element->SetFlexibleHeight(sizes.flexibleHeight);
        return node;
    }

    // A rect given by its offset from the group's top-left corner, rightwards and downwards.
    static Rect FromTopLeft(const Node& group, float left, float top, float width, float height) {
        const Rect own = group.LocalRect();
        return {own.x + left, own.y + own.height - top - height, width, height};
    }

    static void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
        constexpr float Tolerance = 1e-3f;
        EXPECT_NEAR(actual.x, expected.x, Tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, Tolerance) << what;
        EXPECT_NEAR(actual.width, expected.width, Tolerance) << what;
        EXPECT_NEAR(actual.height, expected.height, Tolerance) << what;
    }
};

}  // namespace orvia::testing
