#pragma once

// A carousel on a canvas for the carousel's tests: pooled test containers that show a word, a
// roulette of words over them, a camera, a canvas scaled from the 1080 x 1920 reference onto a
// 540 x 960 screen (one screen pixel is two canvas units), and a finger.

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "mainscreen/BaseRouletteContainer.h"
#include "mainscreen/Roulette.h"
#include "mainscreen/SnapScrollView.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Blocker.h"
#include "ui/Pool.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvia::testing {

// A container that shows a word and raises Click with it when tapped.
class WordContainer final : public BaseRouletteContainer<std::string> {
public:
    static constexpr Vec2 Size{600.0f, 300.0f};

    Event<std::string> Click;
    int clears = 0;

    void Clear() override { ++clears; }
    void OnRelease() override {
        Click.Clear();
        BaseRouletteContainer::OnRelease();
    }

    static void Build(Node& node) {
        node.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        node.SetSizeDelta(Size);
        node.AddComponent<Image>()->SetColor(Theme::Surface);
        auto* button = node.AddComponent<UIButton>();
        auto* container = node.AddComponent<WordContainer>();
        const Handle<WordContainer> self(container);
        button->Click.Subscribe([self] {
            if (WordContainer* alive = self.Get()) {
                alive->Click.Invoke(alive->Data());
            }
        });
    }
};

using WordScroll = SnapScrollView<WordContainer>;

class WordRoulette final : public Roulette<std::string, WordContainer> {
public:
    std::vector<std::string> clicks;

protected:
    void OnClick(const std::string& id) override { clicks.push_back(id); }
};

// Writes the pool asset with the given entries into a folder of its own, points the resources
// there, and runs the pool's start-up. Undone when it goes.
class PoolSetup {
public:
    explicit PoolSetup(const std::string& entries) {
        WriteText(_resources.Path() / "UI/Pool.json", R"({ "_objects": [ )" + entries + " ] }");
        Paths::SetResourcesDir(_resources.Path());
        Pool::Reset();
    }
    ~PoolSetup() {
        Pool::Reset();
        Paths::SetResourcesDir({});
    }
    PoolSetup(const PoolSetup&) = delete;
    PoolSetup& operator=(const PoolSetup&) = delete;

private:
    TempFolder _resources;
};

// The screen's camera and a canvas like the game's.
inline Node* AddCanvas(Node& root) {
    root.CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
    Node* canvas = root.CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(Theme::CanvasMatch);
    return canvas;
}

// A node's centre in screen pixels.
inline Vec2 ScreenCenter(const Node* node) { return Canvas::LocalToScreen(*node, node->LocalRect().Center()); }

// What the containers show from left to right, as placed on the canvas.
template <typename TContainer, typename TShow>
std::vector<std::string> ShownLeftToRight(const SnapScrollView<TContainer>& scroll, TShow show) {
    std::vector<TContainer*> containers;
    for (const auto& item : scroll.Containers().List()) {
        containers.push_back(item->Item.Get());
    }
    std::sort(containers.begin(), containers.end(), [](TContainer* a, TContainer* b) {
        return a->RectArea()->AnchoredPosition().x < b->RectArea()->AnchoredPosition().x;
    });
    std::vector<std::string> shown;
    for (TContainer* container : containers) {
        shown.push_back(show(*container));
    }
    return shown;
}

// Where the containers stand, left to right (anchored x, canvas units).
template <typename TContainer>
std::vector<float> PositionsLeftToRight(const SnapScrollView<TContainer>& scroll) {
    std::vector<float> positions;
    for (const auto& item : scroll.Containers().List()) {
        positions.push_back(item->Item->RectArea()->AnchoredPosition().x);
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

// A carousel of words under a canvas: "Canvas/Carousel" with the drag area "Carousel/Scroll"
// and its "Carousel/Scroll/Content".
class WordCarousel {
public:
    // Screen pixels: the screen is 540 wide, the banners' centre line 126 below its top.
    static constexpr float CenterX = 270.0f;
    static constexpr float BannerY = 126.0f;
    // Canvas units: a container and the gap make one step.
    static constexpr float Step = WordContainer::Size.x + 20.0f;

    enum class Controller {
        Roulette,  // a WordRoulette drives the drag area
        None,      // the drag area alone
    };

    explicit WordCarousel(Controller controller = Controller::Roulette)
        : pool(R"({ "Element": "WordContainer", "PrePoolCount": 0 }, { "Element": "Blocker", "PrePoolCount": 1 })"),
          touches([this] { app.StepFrames(1); }) {
        Pool::RegisterTemplate<WordContainer>("WordContainer", &WordContainer::Build);
        Pool::Init();
        canvas = AddCanvas(*app.SceneRoot());
        carousel = canvas->CreateChild("Carousel");
        carousel->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        carousel->SetPivot({0.5f, 1.0f});
        carousel->SetSizeDelta({0.0f, 560.0f});
        Node* scrollNode = carousel->CreateChild("Scroll");
        scrollNode->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        scrollNode->SetPivot({0.5f, 1.0f});
        scrollNode->SetSizeDelta({0.0f, 504.0f});
        scrollNode->AddComponent<Image>()->SetColor(Color::Clear());
        Node* content = scrollNode->CreateChild("Content");
        content->StretchToParent();
        scroll = scrollNode->AddComponent<WordScroll>();
        scroll->SetContent(content);
        if (controller == Controller::Roulette) {
            roulette = carousel->AddComponent<WordRoulette>();
            roulette->SetSnapScroll(scroll);
        }
        app.StepFrames(1);
    }

    void Fill(const std::vector<std::string>& words) {
        for (const std::string& word : words) {
            roulette->AddItem(word);
        }
        roulette->Arrange();
        app.StepFrames(1);
    }

    std::vector<std::string> Shown() const {
        return ShownLeftToRight(*scroll, [](WordContainer& container) { return container.Data(); });
    }

    // A finger from `fromX` to `toX` along the banners over `frames` frames, lifted there.
    void Swipe(float fromX, float toX, int frames = 20) { touches.Drag({fromX, BannerY}, {toX, BannerY}, frames); }
    // Steps until the snap has ended.
    void Settle() {
        ASSERT_TRUE(app.RunUntil(
            [this] { return scroll->IsInteractive() && !(roulette && roulette->IsBlocking()); }, 120));
    }

    test::TestApplication app{540, 960};
    PoolSetup pool;
    TouchSimulator touches;
    Node* canvas = nullptr;
    Node* carousel = nullptr;
    WordScroll* scroll = nullptr;
    WordRoulette* roulette = nullptr;
};

}  // namespace orvia::testing
