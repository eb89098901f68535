#pragma once

// A scene with a camera, a canvas and a button on it, for the tests of what covers the scene.

#include "engine/widgets/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "ui/Theme.h"

namespace orvia::test {

struct ButtonScene {
    Node* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;

    explicit ButtonScene(Node& root) {
        root.CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        canvas = root.CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(Theme::CanvasMatch);
        Node* node = canvas->CreateChild("Button");
        node->SetSizeDelta({500.0f, 200.0f});
        node->AddComponent<Image>()->SetColor(Theme::Accent);
        button = node->AddComponent<Button>();
        button->OnClick += [this] { ++clicks; };
    }

    Vec2 ButtonCenter() const {
        const Node* node = button->GetNode();
        return Canvas::LocalToScreen(*node, node->LocalRect().Center());
    }
};

}  // namespace orvia::test
