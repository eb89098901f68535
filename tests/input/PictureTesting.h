#pragma once

// A level screen's playing field in a headless application, for the tests of the picture's
// gestures, zoom and taps: a camera, a 1080 x 1920 canvas on the 540 x 960 test screen, the
// field built by GameView::BuildLayout in a 1080 x 1500 rect, the element pool with the field's
// templates, and level data made of sprites without pixels.

#include "content/HiddenItem.h"
#include "content/LevelData.h"
#include "content/MaskItem.h"
#include "content/VanishingLevelData.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/render/Sprite.h"
#include "input/RectScaler.h"
#include "input/ScalableScroll.h"
#include "level/GameView.h"
#include "level/HiddenLevelItem.h"
#include "save/ILevelProgress.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvia::test {

// A sprite of the given pixel size with no texture behind it: enough for layout and taps.
inline std::shared_ptr<Sprite> BlankSprite(Vec2 size) {
    return std::make_shared<Sprite>(nullptr, Rect{0.0f, 0.0f, size.x, size.y});
}

// An item as the packer writes it: `centre` is where its sprite's centre lies on the picture
// (pixels, top-left origin); plain items get their coordinates against the field's shift.
inline HiddenItem ItemAt(std::string id, Vec2 centre, Vec2 size, bool isPlain) {
    const Vec2 coords = isPlain ? Vec2(centre.x - GameView::Offset.x, GameView::Offset.y - centre.y)
                                : Vec2(centre.x, -centre.y);
    return HiddenItem(std::move(id), BlankSprite(size), BlankSprite({64.0f, 64.0f}), coords);
}

inline std::unique_ptr<LevelData> PlainLevel(Vec2 picture, std::vector<HiddenItem> items) {
    return std::make_unique<LevelData>("plain", BlankSprite(picture), std::move(items));
}

inline std::unique_ptr<VanishingLevelData> VanishingLevel(Vec2 picture, std::vector<HiddenItem> items,
                                                          std::vector<MaskItem> masks = {}) {
    return std::make_unique<VanishingLevelData>("vanishing", BlankSprite(picture), std::move(items),
                                                std::move(masks));
}

// A progress map held in memory.
class FakeProgress final : public ILevelProgress {
public:
    std::map<std::string, bool, std::less<>> found;

    Event<>& Inited() override { return _inited; }
    Event<>& Changed() override { return _changed; }
    Event<>& Resetted() override { return _resetted; }
    bool IsInited() const override { return true; }
    bool IsComplete() const override {
        for (const auto& [id, isFound] : found) {
            if (!isFound) {
                return false;
            }
        }
        return true;
    }
    std::int32_t FoundedCount() const override {
        std::int32_t count = 0;
        for (const auto& entry : found) {
            count += entry.second ? 1 : 0;
        }
        return count;
    }
    std::int32_t TotalCount() const override { return static_cast<std::int32_t>(found.size()); }
    IClock::WallTime DateStarted() const override { return {}; }
    bool Item(std::string_view key) const override {
        const auto it = found.find(key);
        return it != found.end() && it->second;
    }
    void SetItem(std::string_view key, bool value) override { found[std::string(key)] = value; }
    std::string GetFirstNotFoundedItem() const override {
        for (const auto& [id, isFound] : found) {
            if (!isFound) {
                return id;
            }
        }
        return {};
    }

private:
    Event<> _inited;
    Event<> _changed;
    Event<> _resetted;
};

// The pool asset with the field's elements (and the ui's own, for popups over the field), in a
// folder of its own, and the field's templates.
class FieldPool {
public:
    FieldPool() {
        testing::WriteText(_resources / "UI/Pool.json", R"({
            "_objects": [
                { "Element": "HiddenLevelItem", "PrePoolCount": 0 },
                { "Element": "VanishedLevelItem", "PrePoolCount": 0 },
                { "Element": "MaskLevelItem", "PrePoolCount": 0 },
                { "Element": "ErrorObject", "PrePoolCount": 0 },
                { "Element": "Blocker", "PrePoolCount": 0 },
                { "Element": "LoadingBlocker", "PrePoolCount": 0 }
            ]
        })");
        Paths::SetResourcesDir(_resources.Path());
        Pool::Reset();
        GameView::RegisterPoolTemplates();
        Pool::Init();
    }
    ~FieldPool() {
        Pool::Reset();
        Paths::SetResourcesDir({});
    }
    FieldPool(const FieldPool&) = delete;
    FieldPool& operator=(const FieldPool&) = delete;

private:
    testing::TempFolder _resources;
};

// The field on a canvas, with a touch simulator that steps the application.
class PictureScene {
public:
    static constexpr Vec2 FieldSize{1080.0f, 1500.0f};

    PictureScene() : touches([this] { app.StepFrames(1); }) {
        Node* root = app.SceneRoot();
        root->CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        canvas = root->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(Theme::CanvasMatch);
        canvas->GetComponent<Canvas>()->Refresh();
        Node* field = canvas->CreateChild("GameView");
        field->SetSizeDelta(FieldSize);
        view = GameView::BuildLayout(*field);
        pool = std::make_unique<FieldPool>();
    }
    ~PictureScene() { pool.reset(); }

    // Builds the field for the level and lets one frame settle it.
    void Open(const LevelData& level) {
        for (const HiddenItem& item : level.Items()) {
            progress.found.emplace(item.Id(), false);
        }
        view->Init(level, progress);
        app.StepFrames(1);
    }

    RectScaler& Scaler() const { return *view->RectScaler(); }
    ScalableScroll& Scroll() const { return *view->ScrollRect(); }
    Node& Content() const { return *view->GameContainer(); }

    // Where a picture pixel (top-left origin, y down) is on the screen now.
    Vec2 ScreenOfPicturePixel(Vec2 pixel) const {
        return Canvas::LocalToScreen(*view->ItemsContainer(), {pixel.x, -pixel.y});
    }
    // Which picture pixel lies under a screen point now.
    Vec2 PicturePixelAt(Vec2 screen) const {
        const Vec2 local = Canvas::ScreenToLocal(*view->ItemsContainer(), screen);
        return {local.x, -local.y};
    }
    static Vec2 ScreenCenterOf(const Node& node) {
        return Canvas::LocalToScreen(node, node.LocalRect().Center());
    }
    Vec2 ScreenOfItem(std::string_view id) const { return ScreenCenterOf(*view->FindItem(id)->GetNode()); }

    TestApplication app;
    TouchSimulator touches;
    Node* canvas = nullptr;
    GameView* view = nullptr;
    FakeProgress progress;
    std::unique_ptr<FieldPool> pool;
};

}  // namespace orvia::test
