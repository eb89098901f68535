#pragma once

// Scenes for the tests of the level lists: a headless application with a scaled canvas, the
// element pool set up with the lists' cells, a touch simulator, and, for the level buttons, a
// data folder, a catalogue of levels and a content server for their previews.

#include "content/GameConfig.h"
#include "content/Level.h"
#include "content/RemoteLoadManager.h"
#include "content/WebSpacesService.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "image/Surface.h"
#include "localization/Texts.h"
#include "mainscreen/IRecyclingSystemElement.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/RecyclableScrollView.h"
#include "mainscreen/VerticalRecyclingSystem.h"
#include "platform/HttpClient.h"
#include "save/DataStorage.h"
#include "serve/ContentServer.h"
#include "support/EventTestScene.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Element.h"
#include "ui/IReleasable.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvia::testing {

// A grid cell that shows a number and remembers how it was treated.
class NumberCell final : public Element, public IRecyclingSystemElement<int>, public virtual IReleasable {
public:
    static constexpr int None = -1;

    int value = None;
    int binds = 0;
    int resets = 0;
    int releases = 0;

    void SetData(int data) override {
        EXPECT_EQ(value, None) << "a cell is reset before it is bound again";
        value = data;
        ++binds;
    }
    void Reset() override {
        value = None;
        ++resets;
    }
    void OnRelease() override {
        ++releases;
        Reset();
    }
};

// A recycling list of numbers, the simplest list there is.
class NumberGrid final : public RecyclableScrollView<int> {
public:
    using Grid = VerticalRecyclingSystem<NumberCell, int>;

    int inited = 0;

    Grid* GetGrid() const { return dynamic_cast<Grid*>(RecyclingSystem()); }

protected:
    std::unique_ptr<orvia::RecyclingSystem> GetRecyclingSystem(const std::vector<int>& data, int start) override {
        return std::make_unique<Grid>(LayoutSettings(), Viewport(), Content(), data, start);
    }
    void OnInited() override { ++inited; }
};

inline std::vector<int> Numbers(int count) {
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        numbers[static_cast<std::size_t>(i)] = i;
    }
    return numbers;
}

// The cells of a grid and the items they show, read through `indexOf` (-1: no item).
template <typename TCell, typename TData>
struct GridCheck {
    const VerticalRecyclingSystem<TCell, TData>& grid;
    std::function<int(const TCell&)> indexOf;
    int itemCount = 0;

    // Checks that the cells show one contiguous run of items, each in the column of its index and
    // at the height of its row, and that every row inside the viewport has its cells. Returns
    // the world height of the list's first row's top edge (where row 0 would be), which moves
    // exactly with the content.
    float Check(const Node& viewport, const char* when) const {
        const orvia::LayoutSettings& settings = grid.LayoutSettings();
        const int columns = settings.Columns;
        const int pool = grid.PoolSize();
        const Node* content = grid.Content();
        const float scale = content->LossyScale().y;
        const float pitch = (grid.CellHeight() + settings.Padding.Space.y) * scale;
        std::vector<bool> seen(static_cast<std::size_t>(pool), false);
        float listTop = 0.0f;
        int lowest = itemCount;
        int highest = -1;
        for (int i = 0; i < pool; ++i) {
            const TCell* cell = grid.Cell(i);
            const int index = indexOf(*cell);
            EXPECT_GE(index, 0) << when << ": cell " << i << " shows nothing";
            EXPECT_LT(index, itemCount) << when;
            if (index < 0 || index >= itemCount) {
                return 0.0f;
            }
            lowest = std::min(lowest, index);
            highest = std::max(highest, index);
            const Node* node = cell->GetNode();
            const float x = node->AnchoredPosition().x;
            const float expectedX =
                settings.Padding.Left + (grid.CellWidth() + settings.Padding.Space.x) * static_cast<float>(index % columns);
            EXPECT_NEAR(x, expectedX, 0.01f) << when << ": item " << index << " is in the wrong column";
            const float top = node->WorldRect().Max().y + static_cast<float>(index / columns) * pitch;
            if (i == 0) {
                listTop = top;
            } else {
                EXPECT_NEAR(top, listTop, 0.05f) << when << ": item " << index << " is out of its row";
            }
        }
        EXPECT_EQ(highest - lowest + 1, pool) << when << ": the cells show a run of items";
        EXPECT_EQ(lowest, grid.FirstItemIndex()) << when;
        // Every row that shows in the viewport has its cells.
        const Rect view = viewport.WorldRect();
        const int lastRow = (itemCount - 1) / columns;
        const int firstVisible = std::clamp(static_cast<int>(std::floor((listTop - view.Max().y) / pitch)), 0, lastRow);
        const int lastVisible = std::clamp(static_cast<int>(std::floor((listTop - view.y) / pitch)), 0, lastRow);
        if (pool > 0) {
            EXPECT_LE(lowest, firstVisible * columns) << when << ": a row at the top of the view has no cells";
            EXPECT_GE(highest, std::min(itemCount, (lastVisible + 1) * columns) - 1)
                << when << ": a row at the bottom of the view has no cells";
        }
        return listTop;
    }
};

// A headless application with a camera, a canvas scaled from the 1080 x 1920 reference screen,
// the element pool with the list cells (NumberCell, LevelButton), and touches.
class ListScene {
public:
    explicit ListScene(int screenWidth = 540, int screenHeight = 960)
        : _app(std::in_place, screenWidth, screenHeight), _touches([this] { _app->StepFrames(1); }) {
        WriteText(_resources / "UI/Pool.json", R"({
            "_objects": [
                { "Element": "NumberCell", "PrePoolCount": 0 },
                { "Element": "LevelButton", "PrePoolCount": 0 }
            ]
        })");
        Paths::SetResourcesDir(_resources.Path());
        Pool::Reset();
        Pool::RegisterTemplate<NumberCell>("NumberCell", [this](Node& node) {
            ++numberCellsMade;
            node.AddComponent<TestGraphic>();
            node.AddComponent<NumberCell>();
        });
        Pool::RegisterTemplate<LevelButton>(LevelButton::TemplateName, [this](Node& node) {
            ++levelButtonsMade;
            LevelButton::Build(node);
        });
        Pool::Init();

        Node* root = _app->SceneRoot();
        root->CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        _canvas = root->CreateChild("Canvas");
        _canvas->AddComponent<orvia::Canvas>();
        auto* scaler = _canvas->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution(Theme::ReferenceResolution);
        scaler->SetMatchWidthOrHeight(Theme::CanvasMatch);
        _app->StepFrames(1);
    }

    ~ListScene() {
        ShutDown();
        Paths::SetResourcesDir({});
    }

    ListScene(const ListScene&) = delete;
    ListScene& operator=(const ListScene&) = delete;

    test::TestApplication& App() { return *_app; }
    TouchSimulator& Touches() { return _touches; }
    Node* Canvas() const { return _canvas; }

    // A node of the canvas of `size` canvas units, centred at `center` (canvas units from the
    // middle of the screen).
    Node* AddNode(const std::string& name, Vec2 size, Vec2 center = {0.0f, 0.0f}) const {
        Node* node = _canvas->CreateChild(name);
        node->SetSizeDelta(size);
        node->SetAnchoredPosition(center);
        return node;
    }

    // A number grid on a viewport of `size`, laid out and ready for Initialize.
    NumberGrid* AddNumberGrid(Vec2 size, const orvia::LayoutSettings& settings, Vec2 center = {0.0f, 0.0f}) {
        Node* viewport = AddNode("Grid", size, center);
        viewport->AddComponent<TestGraphic>();
        Node* content = viewport->CreateChild("Content");
        content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({0.0f, 0.0f});
        auto* grid = viewport->AddComponent<NumberGrid>();
        grid->SetContent(content);
        grid->SetLayoutSettings(settings);
        _app->StepFrames(1);
        return grid;
    }

    // The screen point (pixels) of a point of a node, in its local space.
    static Vec2 ScreenOf(const Node& node, Vec2 local) { return orvia::Canvas::LocalToScreen(node, local); }
    static Vec2 ScreenCenterOf(const Node& node) { return ScreenOf(node, node.LocalRect().Center()); }

    int numberCellsMade = 0;
    int levelButtonsMade = 0;

protected:
    // The pool and the application go (the workers stop with it); safe to call twice.
    void ShutDown() {
        if (_app) {
            Pool::Reset();
            _app.reset();
        }
    }

private:
    TempFolder _resources;
    std::optional<test::TestApplication> _app;
    TouchSimulator _touches;
    Node* _canvas = nullptr;
};

// A ListScene with what level buttons need: a data folder for progress files and cached
// previews, and a content server for the previews (on a clock of the test's own, for delays).
class LevelScene : public ListScene {
public:
    explicit LevelScene(int screenWidth = 540, int screenHeight = 960)
        : ListScene(screenWidth, screenHeight), _server(_serverFolder.Path(), _serverClock) {
        DataStorage::SetDataDirectory(_data.Path() / "data");
        std::filesystem::create_directories(_serverFolder.Path() / "previews");
        EXPECT_TRUE(_server.Start());
        WebSpacesService::SetHostEndpoint(_server.BaseUrl());
        RemoteLoadManager::SetRemoteService(
            std::make_shared<WebSpacesService>(std::make_shared<HttpClient>(&_realClock)));
    }

    ~LevelScene() {
        // Workers and downloads stop before the folders and clocks they use go.
        ShutDown();
        RemoteLoadManager::SetRemoteService(nullptr);
        WebSpacesService::SetHostEndpoint("");
        _server.Stop();
    }

    ContentServer& Server() { return _server; }
    FakeClock& ServerClock() { return _serverClock; }

    // A level of the "all" category whose preview is "previews/<name>.jpg".
    static std::shared_ptr<Level> MakeLevel(const std::string& name) {
        return std::make_shared<Level>(LevelConfig{{"all"}, "previews/" + name + ".jpg", "levels/" + name, 1},
                                       *GameConfig::ParseDate("2026-01-01"));
    }
    static std::vector<std::shared_ptr<Level>> MakeLevels(int count, const std::string& prefix = "level") {
        std::vector<std::shared_ptr<Level>> levels;
        levels.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            levels.push_back(MakeLevel(prefix + std::to_string(i)));
        }
        return levels;
    }

    // Puts a preview of `width` x `height` on the server (its size tells the pictures apart).
    void ServePreview(const Level& level, int width, int height) {
        const std::vector<std::uint8_t> jpeg = Surface::Create(width, height, {90, 140, 200, 255}).EncodeJpg(85);
        std::ofstream out(_serverFolder.Path() / level.PreviewRemotePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }

    // Steps frames, yielding to the workers and the network between them, until `done` holds.
    // The real-time guard only keeps a broken test from hanging.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
        const auto deadline = _realClock.SteadyNow() + guard;
        while (!done()) {
            if (_realClock.SteadyNow() > deadline) {
                return false;
            }
            App().StepFrames(1);
            std::this_thread::yield();
        }
        return true;
    }

private:
    TempFolder _data;
    TempFolder _serverFolder;
    RealClock _realClock;
    FakeClock _serverClock;
    ContentServer _server;
};

// The shipped texts, so popups over the level lists show what players read, and the element
// pool with the transition shield and the grid's level buttons. Call after the scene has set the
// pool up.
inline void UseShippedTextsAndPool(const TempFolder& resources) {
    Paths::SetResourcesDir({});
    std::filesystem::copy(Paths::ResourcesDir() / "Localization", resources / "Localization",
                          std::filesystem::copy_options::recursive);
    WriteText(resources / "UI/Pool.json", R"({ "_objects": [
        { "Element": "Blocker", "PrePoolCount": 0 },
        { "Element": "LevelButton", "PrePoolCount": 0 }
    ] })");
    Paths::SetResourcesDir(resources.Path());
    Localization::Texts::Unload();
    Localization::Texts::SetLanguage(SystemLanguage::English);
    Pool::Reset();
    Pool::RegisterTemplate<LevelButton>(LevelButton::TemplateName, &LevelButton::Build);
    Pool::Init();
}

}  // namespace orvia::testing
