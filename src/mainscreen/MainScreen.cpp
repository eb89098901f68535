#include "mainscreen/MainScreen.h"

#include "app/ExitPopup.h"
#include "content/Category.h"
#include "content/CategoryData.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/RectMask.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "mainscreen/CategoryRoulette.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelsScrollView.h"
#include "mainscreen/MyLevelsPopup.h"
#include "mainscreen/NavigationBar.h"
#include "mainscreen/NavigationBarButton.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SettingsPopup.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "ui/BottomSafeAreaFitter.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/ScreenUtility.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace orvia {

namespace {

constexpr const char* GalleryGlyph = "\xF0\x9F\x96\xBC\xEF\xB8\x8F";  // framed picture
constexpr const char* SettingsGlyph = "\xE2\x9A\x99\xEF\xB8\x8F";     // gear
constexpr float GlyphSize = 60.0f;
constexpr float TitleSize = 56.0f;
// The attention badge: a warm dot in a white ring, the one loud colour of the screen.
constexpr Color BadgeColor = Color::Rgb(232, 98, 78);
constexpr float BadgeRing = 6.0f;
// Landscape windows and tablets are seen from further away than a phone in the hand: their grid
// cells start smaller, so the wider grid gets more columns.
constexpr float FarCellScale = 0.8f;
// Portrait canvases at least this wide for their height are tablets (3:4 is 0.75, the tallest
// phones' 9:16 is 0.56).
constexpr float TabletPortraitAspect = 0.68f;

// The grid's margins and the shape of its cells (the grid fits the number of columns to its
// width and keeps this shape).
LayoutSettings GridSettings(float cellScale = 1.0f) {
    LayoutSettings settings;
    settings.Padding.Left = 40.0f;
    settings.Padding.Right = 40.0f;
    settings.Padding.Space = {32.0f, 36.0f};
    settings.Columns = 2;
    settings.CellSize = LevelButton::DefaultSize * cellScale;
    return settings;
}

LayoutElement* AddSection(Node& column, const char* name, float height) {
    Node* node = column.CreateChild(name);
    auto* size = node->AddComponent<LayoutElement>();
    if (height > 0.0f) {
        size->SetMinHeight(height);
        size->SetPreferredHeight(height);
    } else {
        size->SetFlexibleHeight(1.0f);
    }
    return size;
}

// A round white button with a soft shadow and an emoji, centred on the vertical middle of
// `header` at `anchorX` (0 the left edge, 1 the right one), `HeaderMargin` in from that edge.
UIButton* AddRoundButton(Node& header, const char* name, const char* glyph, float anchorX) {
    Node* node = header.CreateChild(name);
    node->SetAnchors({anchorX, 0.5f}, {anchorX, 0.5f});
    node->SetPivot({anchorX, 0.5f});
    node->SetSizeDelta(Vec2(MainScreen::HeaderButtonSize));
    node->SetAnchoredPosition({anchorX < 0.5f ? MainScreen::HeaderMargin : -MainScreen::HeaderMargin, 0.0f});

    const int radius = static_cast<int>(MainScreen::HeaderButtonSize * 0.5f);
    Node* shadow = node->CreateChild("Shadow");
    shadow->StretchToParent();
    const float blur = static_cast<float>(Theme::ShadowBlur) * 0.5f;
    shadow->SetOffsets({-blur, -blur - Theme::ShadowDrop * 0.5f}, {blur, blur - Theme::ShadowDrop * 0.5f});
    auto* shadowImage =
        shadow->AddComponent<Image>(ShapeTextures::SoftShadow(radius, static_cast<int>(blur)));
    shadowImage->SetType(Image::Type::Sliced);
    shadowImage->SetColor(Theme::Shadow);
    shadowImage->SetRaycastTarget(false);

    Node* face = node->CreateChild("Face");
    face->StretchToParent();
    auto* circle = face->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(MainScreen::HeaderButtonSize)));
    circle->SetColor(Theme::Surface);
    Theme::AddText(*face, "Glyph", glyph, GlyphSize);

    auto* button = node->AddComponent<UIButton>();
    button->SetTargetGraphic(circle);
    circle->SetMinTouchSize(Theme::FingerSize);
    button->SetPressScale(0.92f);
    return button;
}

// The badge in the top-right corner of the settings button.
Image* AddBadge(Node& button) {
    Node* ring = button.CreateChild("Badge");
    ring->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    ring->SetPivot({1.0f, 1.0f});
    ring->SetSizeDelta(Vec2(MainScreen::BadgeSize + 2.0f * BadgeRing));
    ring->SetAnchoredPosition({4.0f, 4.0f});
    auto* ringImage = ring->AddComponent<Image>(
        ShapeTextures::Circle(static_cast<int>(MainScreen::BadgeSize + 2.0f * BadgeRing)));
    ringImage->SetColor(Theme::Surface);
    ringImage->SetRaycastTarget(false);
    Node* dot = ring->CreateChild("Dot");
    dot->SetSizeDelta(Vec2(MainScreen::BadgeSize));
    auto* dotImage = dot->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(MainScreen::BadgeSize)));
    dotImage->SetColor(BadgeColor);
    dotImage->SetRaycastTarget(false);
    return ringImage;
}

}  // namespace

// --- Building -----------------------------------------------------------------------------------

void MainScreen::Build(Node& root) {
    Node* canvas = Theme::BuildSceneCanvas(root);

    Parts parts;
    // The sections one under the other; the safe area's insets pad the column (FitSafeArea).
    auto* column = canvas->AddComponent<VerticalLayoutGroup>();
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    parts.layout = column;

    Node* header = AddSection(*canvas, "Header", HeaderHeight)->GetNode();
    parts.savedGamesButton = AddRoundButton(*header, "SavedGames", GalleryGlyph, 0.0f);
    parts.settingsButton = AddRoundButton(*header, "Settings", SettingsGlyph, 1.0f);
    parts.ctaBadge = AddBadge(*parts.settingsButton->GetNode());
    Text* title = Theme::AddText(*header, "Title", Localization::Texts::AppName(), TitleSize, FontFace::Bold);
    Localization::UITextLocalizer::Bind(title, Localization::Keys::AppName);
    const float titleInset = HeaderMargin + HeaderButtonSize + 16.0f;
    title->GetNode()->SetOffsets({titleInset, 0.0f}, {-titleInset, 0.0f});
    title->SetBestFit(true);
    title->SetBestFitMinSize(36.0f);

    Node* roulette = AddSection(*canvas, "Roulette", orvia::CategoryRoulette::Height)->GetNode();
    // The neighbours peek in at the sides of the band, and no further (in landscape the grid lies
    // beside it).
    roulette->AddComponent<RectMask>();
    parts.categoryRoulette = orvia::CategoryRoulette::Build(*roulette);

    // Named as the bar of categories it is; tests and scripts find the tabs at
    // "Canvas/Categories/Content/Category <id>".
    Node* tabs = AddSection(*canvas, "Categories", orvia::NavigationBar::Height)->GetNode();
    parts.navigationBar = orvia::NavigationBar::Build(*tabs);

    // The grid lies on a white sheet that rises from the bottom edge; the sheet reaches down into
    // the bottom inset of the safe area while the grid stops above it.
    Node* levels = AddSection(*canvas, "Levels", 0.0f)->GetNode();
    Node* sheet = levels->CreateChild("Sheet");
    sheet->StretchToParent();
    // Its lower corners stay below the edge: only the top ones are rounded.
    sheet->SetOffsets({0.0f, -static_cast<float>(Theme::PanelRadius)}, {0.0f, 0.0f});
    auto* sheetImage = sheet->AddComponent<Image>(ShapeTextures::RoundedRect(Theme::PanelRadius));
    sheetImage->SetType(Image::Type::Sliced);
    sheetImage->SetColor(Theme::Surface);
    sheetImage->SetRaycastTarget(false);
    sheet->AddComponent<BottomSafeAreaFitter>();
    Node* grid = levels->CreateChild("Grid");
    grid->StretchToParent();
    grid->SetOffsets({0.0f, 0.0f}, {0.0f, -GridTopGap});
    parts.levelBar = LevelsScrollView::Build(*grid);
    parts.levelBar->SetLayoutSettings(GridSettings());

    auto* screen = root.CreateChild("MainScreen")->AddComponent<MainScreen>();
    screen->SetParts(parts);
}

void MainScreen::RegisterPoolTemplates() {
    // Registered again each time rather than when missing: whatever builder was registered under
    // these names before (a tool's, a test's) gives way to the game's own.
    Pool::RegisterTemplate<NavigationBarButton>(NavigationBarButton::TemplateName, &NavigationBarButton::Build);
    Pool::RegisterTemplate<LevelButton>(LevelButton::TemplateName, &LevelButton::Build);
    orvia::CategoryRoulette::RegisterTemplates();
}

void MainScreen::ResetState() {
    _lastSelectedCategory.clear();
    _lastSelectedLevel = 0;
}

void MainScreen::SetParts(const Parts& parts) {
    _navigationBar = parts.navigationBar;
    _categoryRoulette = parts.categoryRoulette;
    _levelBar = parts.levelBar;
    _settingsButton = parts.settingsButton;
    _savedGamesButton = parts.savedGamesButton;
    _ctaBadge = parts.ctaBadge;
    _layout = parts.layout;
}

// --- Lifecycle ----------------------------------------------------------------------------------

void MainScreen::OnLoaded() {
    const Handle<MainScreen> self(this);
    auto changeCategory = WhileAlive(this, &MainScreen::ChangeCategory);
    if (orvia::NavigationBar* bar = _navigationBar.Get()) {
        _tabChanged = ScopedSubscription<std::string>(bar->CategoryChanged, changeCategory);
    }
    if (orvia::CategoryRoulette* roulette = _categoryRoulette.Get()) {
        _bannerChanged = ScopedSubscription<std::string>(roulette->CategoryChanged, changeCategory);
    }
    if (UIButton* settings = _settingsButton.Get()) {
        _settingsClicked = ScopedSubscription<>(settings->Click, WhileAlive(this, &MainScreen::SettingsButtonOnClick));
    }
    if (UIButton* savedGames = _savedGamesButton.Get()) {
        _savedGamesClicked =
            ScopedSubscription<>(savedGames->Click, WhileAlive(this, &MainScreen::LevelStorageScreenButtonOnClick));
    }
    _resolutionChanged = ScopedSubscription<Vec2>(ScreenUtility::ResolutionChanged(), [self](Vec2) {
        if (MainScreen* screen = self.Get()) {
            screen->FitSafeArea();
        }
    });
    FitSafeArea();
}

Task<> MainScreen::OnOpenStart() {
    _isOpenStarted = true;
    _hidePassedLevelsChanged =
        ScopedSubscription<bool>(PlayerGlobalSettings::HidePassedLevels().Changed(),
                                 WhileAlive(this, &MainScreen::OnHidePassedLevelsChanged));
    if (Image* badge = _ctaBadge.Get()) {
        badge->GetNode()->SetActive(!PlayerGlobalSettings::SettingsCTAShown().Value());
    }
    Task<> init = Init();
    co_await init;
}

void MainScreen::OnOpenComplete() {
    // Every way into "Main" goes through a load process that prepares the screen; one that did
    // not (a plain switch) still gets a filled screen, a moment late.
    if (!_isOpenStarted) {
        TasksUtils::AvoidUnobserved(OpenStart());
    }
}

void MainScreen::OnCloseStart() {
    if (LevelsScrollView* bar = _levelBar.Get()) {
        _lastSelectedLevel = bar->LastSelectedItem();
    }
}

void MainScreen::OnCloseComplete() {
    ClearContent();
    UnsubscribeAll();
}

void MainScreen::OnDestroy() {
    // The scene may go without the screen having closed (a plain switch, a test, quitting): its
    // pooled elements die with it, but nothing may call into it any more.
    ++_levelBarVersion;
    UnsubscribeAll();
    ViewScene::OnDestroy();
}

void MainScreen::BackPressed() { PopupManager::Open<ExitPopup>(true); }

// --- Categories ---------------------------------------------------------------------------------

void MainScreen::ChangeCategory(const std::string& id) {
    if (id == _lastSelectedCategory) {
        return;
    }
    _lastSelectedCategory = id;
    _lastSelectedLevel = 0;
    if (orvia::NavigationBar* bar = _navigationBar.Get()) {
        bar->SetSelected(id);
    }
    if (!_isSelectingOnInit) {
        TasksUtils::AvoidUnobserved(SetLevelBar(id));
    }
}

void MainScreen::SettingsButtonOnClick() {
    PopupManager::Open<SettingsPopup>(true);
    PlayerGlobalSettings::SettingsCTAShown().SetValue(true);
    if (Image* badge = _ctaBadge.Get()) {
        badge->GetNode()->SetActive(false);
    }
}

void MainScreen::LevelStorageScreenButtonOnClick() { PopupManager::Open<MyLevelsPopup>(DataMap::StartedLevels(), true); }

void MainScreen::OnHidePassedLevelsChanged(bool) {
    if (!_lastSelectedCategory.empty()) {
        TasksUtils::AvoidUnobserved(SetLevelBar(_lastSelectedCategory));
    }
}

// --- Filling ------------------------------------------------------------------------------------

Task<> MainScreen::Init() {
    const Handle<MainScreen> self(this);
    orvia::NavigationBar* bar = _navigationBar.Get();
    orvia::CategoryRoulette* roulette = _categoryRoulette.Get();
    if (bar) {
        bar->Clear();
        for (const std::shared_ptr<Category>& category : DataMap::Data()) {
            bar->AddItem(category);
        }
    }
    if (roulette) {
        roulette->Clear();
        for (const std::shared_ptr<CategoryData>& banner : DataMap::Banners()) {
            roulette->AddItem(banner);
        }
    }

    // The carousel measures its containers and the bar its tabs: let the layout settle first.
    co_await EndOfFrame();
    MainScreen* screen = self.Get();
    if (!screen) {
        co_return;
    }
    if (Node* canvas = screen->_layout ? screen->_layout->GetNode() : nullptr) {
        LayoutRebuilder::ForceRebuildLayoutImmediate(canvas);
    }
    if (orvia::CategoryRoulette* carousel = screen->_categoryRoulette.Get()) {
        carousel->Arrange();
    }

    if (orvia::NavigationBar* tabs = screen->_navigationBar.Get()) {
        const std::vector<std::string>& categories = tabs->Categories();
        // A category remembered from before a reload of the catalogue may be gone: the first tab
        // stands in for it.
        if (!_lastSelectedCategory.empty() &&
            std::find(categories.begin(), categories.end(), _lastSelectedCategory) == categories.end()) {
            Log::Warning("[Main screen] The category {0} is gone, the first one is shown", _lastSelectedCategory);
            _lastSelectedCategory.clear();
            _lastSelectedLevel = 0;
        }
        screen->_isSelectingOnInit = true;
        if (_lastSelectedCategory.empty()) {
            tabs->SetSelected(0);
        } else {
            tabs->SetSelected(_lastSelectedCategory);
        }
        screen->_isSelectingOnInit = false;
    }

    // An empty catalogue has no tab to select and nothing to list.
    if (_lastSelectedCategory.empty()) {
        if (LevelsScrollView* levels = screen->_levelBar.Get()) {
            levels->Clear();
        }
        co_return;
    }
    // Awaited, unlike the fills a tab starts: the screen is uncovered with its grid in place. A
    // failure ends the fill only (the grid stays empty), as it does for those.
    Task<> fill = screen->SetLevelBar(_lastSelectedCategory);
    try {
        co_await fill;
    } catch (const OperationCanceledException&) {
    } catch (const std::exception& error) {
        Log::Exception(error);
    }
}

Task<> MainScreen::SetLevelBar(std::string category) {
    const Handle<MainScreen> self(this);
    const std::uint64_t version = ++_levelBarVersion;
    _isFillingLevelBar = true;
    if (LevelsScrollView* bar = _levelBar.Get()) {
        bar->Clear();
    }

    std::exception_ptr failure;
    try {
        // The list is copied: the catalogue may be rebuilt while the progress is read.
        std::vector<std::shared_ptr<Level>> levels = DataMap::GetCategory(category)->Levels();
        std::vector<Task<>> inits;
        inits.reserve(levels.size());
        for (const std::shared_ptr<Level>& level : levels) {
            inits.push_back(level->Init());
        }
        // All of them run at once; the first failure is kept until every one has ended.
        for (Task<>& init : inits) {
            try {
                co_await init;
            } catch (...) {
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
        MainScreen* screen = self.Get();
        if (!failure && screen && screen->_levelBarVersion == version) {
            if (PlayerGlobalSettings::HidePassedLevels().Value()) {
                std::erase_if(levels, [](const std::shared_ptr<Level>& level) { return level->Progress().IsComplete(); });
            }
            if (LevelsScrollView* bar = screen->_levelBar.Get()) {
                bar->Initialize(std::move(levels), _lastSelectedLevel);
                // Until a level is tapped on this visit, leaving keeps the row remembered.
                bar->SetLastSelectedItem(_lastSelectedLevel);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (MainScreen* screen = self.Get(); screen && screen->_levelBarVersion == version) {
        screen->_isFillingLevelBar = false;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void MainScreen::ClearContent() {
    // A fill still reading progress must not put cells into the closed screen.
    ++_levelBarVersion;
    _isFillingLevelBar = false;
    if (orvia::NavigationBar* bar = _navigationBar.Get()) {
        bar->Clear();
    }
    if (LevelsScrollView* levels = _levelBar.Get()) {
        levels->Clear();
    }
    if (orvia::CategoryRoulette* roulette = _categoryRoulette.Get()) {
        roulette->Clear();
    }
}

void MainScreen::UnsubscribeAll() {
    _tabChanged.Reset();
    _bannerChanged.Reset();
    _settingsClicked.Reset();
    _savedGamesClicked.Reset();
    _hidePassedLevelsChanged.Reset();
    _resolutionChanged.Reset();
}

void MainScreen::FitSafeArea() {
    VerticalLayoutGroup* column = _layout.Get();
    Node* canvasNode = column ? column->GetNode() : nullptr;
    const Canvas* canvas = canvasNode ? Canvas::Of(canvasNode) : nullptr;
    if (!canvas || Screen::Height() <= 0) {
        return;
    }
    const ScreenInsets insets = ScreenUtility::SafeAreaInsets(*canvasNode);
    const Vec2 size = canvas->Size();
    const bool isLandscape = size.x > size.y;
    RectOffset padding;
    padding.left = static_cast<int>(insets.left);
    padding.right = static_cast<int>(insets.right);
    padding.top = static_cast<int>(insets.top);
    padding.bottom = static_cast<int>(insets.bottom);
    column->SetPadding(padding);
    // Portrait: the column places the sections one under the other. Landscape: they are placed
    // here, and the column stays out of it.
    column->SetEnabled(!isLandscape);
    const bool isTablet = !isLandscape && size.y > 0.0f && size.x / size.y >= TabletPortraitAspect;
    const float cellScale = isLandscape || isTablet ? FarCellScale : 1.0f;
    if (LevelsScrollView* grid = _levelBar.Get()) {
        // The grid refits its columns from these when its width changes: from the shape's own
        // cells every time, so the columns a window gets do not depend on the shapes before it.
        grid->SetLayoutSettings(GridSettings(cellScale));
    }
    if (!isLandscape) {
        return;
    }
    const Rect safe = Rect::MinMax({insets.left, insets.bottom},
                                   glm::max(Vec2(insets.left, insets.bottom), size - Vec2(insets.right, insets.top)));
    const float side = std::min(SideColumnWidth, safe.width * 0.5f);
    const auto place = [&](const char* name, const Rect& rect) {
        if (Node* section = canvasNode->Find(name)) {
            section->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
            section->SetPivot({0.0f, 0.0f});
            section->SetAnchoredPosition(rect.Min());
            section->SetSizeDelta(rect.Size());
        }
    };
    // The header at the top of the column, the tabs at its foot, the carousel in the middle of
    // what lies between (a column taller than the three leaves no empty band under the tabs).
    const float header = std::min(HeaderHeight, safe.height);
    const float tabs = std::min(orvia::NavigationBar::Height, std::max(0.0f, safe.height - header));
    const float between = std::max(0.0f, safe.height - header - tabs);
    const float roulette = std::min(orvia::CategoryRoulette::Height, between);
    place("Header", {safe.x, safe.Max().y - header, side, header});
    place("Roulette", {safe.x, safe.y + tabs + (between - roulette) * 0.5f, side, roulette});
    place("Categories", {safe.x, safe.y, side, tabs});
    // The grid's sheet rises from the bottom edge beside the column, up to the top inset.
    place("Levels", {safe.x + side, safe.y, safe.width - side, safe.height});
}

}  // namespace orvia
