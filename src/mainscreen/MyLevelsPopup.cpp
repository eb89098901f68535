#include "mainscreen/MyLevelsPopup.h"

#include "content/Level.h"
#include "engine/layout/ContentSizeFitter.h"
#include "engine/tween/Ease.h"
#include "engine/layout/LayoutElement.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelsScrollView.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace orvia {

namespace {

// Room left above and below the panel, so the backdrop still shows (and takes taps) there.
constexpr float ScreenMargin = 120.0f;
constexpr float EmptyGlyphSize = 200.0f;
constexpr float EmptyTopGap = 40.0f;
constexpr float EmptyMessageHeight = 220.0f;
constexpr float EmptyStateHeight = EmptyTopGap + EmptyGlyphSize * 1.3f + Theme::PanelSpacing + EmptyMessageHeight;
// Two cards a row fit the panel; they keep the level button's shape.
constexpr float CellWidth = 340.0f;
constexpr float GridMargin = 20.0f;
constexpr Vec2 GridGap{28.0f, 32.0f};

}  // namespace

VariableViews<View> MyLevelsPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &MyLevelsPopup::Build));
}

orvia::LayoutSettings MyLevelsPopup::GridSettings() {
    orvia::LayoutSettings settings;
    settings.Padding.Left = GridMargin;
    settings.Padding.Right = GridMargin;
    settings.Padding.Space = GridGap;
    settings.Columns = 2;
    settings.CellSize = {CellWidth, CellWidth * LevelButton::DefaultSize.y / LevelButton::DefaultSize.x};
    return settings;
}

void MyLevelsPopup::Build(Node& root) {
    auto* popup = root.AddComponent<MyLevelsPopup>();
    Theme::PopupFrameLayout layout;
    layout.title = Localization::Texts::Label_LevelsGallery();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    Localization::UITextLocalizer::Bind(frame.title, Localization::Keys::Label_LevelsGallery);

    // The panel takes the screen's height instead of its content's: the grid scrolls inside it.
    Node* panel = frame.frame;
    panel->GetComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::Unconstrained);
    panel->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    panel->SetSizeDelta({Theme::PopupWidth, -2.0f * ScreenMargin});
    panel->SetAnchoredPosition({0.0f, 0.0f});
    popup->SetContainer(panel);

    Node* content = frame.content;
    content->GetComponent<LayoutElement>()->SetFlexibleHeight(1.0f);

    Node* levels = content->CreateChild("Levels");
    levels->StretchToParent();
    LevelsScrollView* grid = LevelsScrollView::Build(*levels);
    grid->SetLayoutSettings(GridSettings());
    popup->SetLevelBar(grid);

    // While nothing has been started: the picture glyph and a word on where pictures come from,
    // at the top of the panel.
    Node* empty = content->CreateChild("Empty");
    empty->StretchToParent();
    Node* glyphArea = empty->CreateChild("GlyphArea");
    glyphArea->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    glyphArea->SetPivot({0.5f, 1.0f});
    glyphArea->SetSizeDelta({0.0f, EmptyGlyphSize * 1.3f});
    glyphArea->SetAnchoredPosition({0.0f, -EmptyTopGap});
    Text* glyph = Theme::AddText(*glyphArea, "Glyph", "\xF0\x9F\x96\xBC\xEF\xB8\x8F",  // framed picture
                                 EmptyGlyphSize, FontFace::Regular, Theme::Ink);
    glyph->SetAlpha(0.45f);
    Node* messageArea = empty->CreateChild("MessageArea");
    messageArea->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    messageArea->SetPivot({0.5f, 1.0f});
    messageArea->SetSizeDelta({0.0f, EmptyMessageHeight});
    messageArea->SetAnchoredPosition({0.0f, -EmptyTopGap - EmptyGlyphSize * 1.3f - Theme::PanelSpacing});
    Text* message = Theme::AddText(*messageArea, "Message", Localization::Texts::Message_GalleryEmpty(), Theme::BodySize,
                                   FontFace::Regular, Theme::InkSoft, TextAnchor::UpperCenter);
    message->SetLineSpacing(1.1f);
    popup->SetEmptyMessage(message);
    Localization::UITextLocalizer::Bind(message, Localization::Keys::Message_GalleryEmpty);
    popup->SetDefaultStateContainer(empty);
}

std::vector<std::shared_ptr<Level>> MyLevelsPopup::NewestFirst(const DataMap::LevelList& levels) {
    std::vector<std::shared_ptr<Level>> ordered;
    ordered.reserve(levels.size());
    for (const std::shared_ptr<Level>& level : levels) {
        if (level) {
            ordered.push_back(level);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a->Progress().DateStarted() > b->Progress().DateStarted();
    });
    return ordered;
}

void MyLevelsPopup::SetLevelBar(LevelsScrollView* levelBar) { _levelBar = levelBar; }

Node* MyLevelsPopup::LevelsArea() const {
    const LevelsScrollView* bar = _levelBar.Get();
    return bar ? bar->GetNode() : nullptr;
}

// --- Lifecycle -----------------------------------------------------------------------------

void MyLevelsPopup::OnCreate() { Hide(); }

void MyLevelsPopup::Hide() {
    // The popup's node fills the screen once the manager has fitted it, so its width is the
    // screen's; it is measured again at every opening, since the window may have been resized.
    const Node* node = GetNode();
    _hiddenPosition = {-(node ? node->Size().x : 0.0f), 0.0f};
    if (Node* container = _container.Get()) {
        Tweens::Kill(container);
        container->SetAnchoredPosition(_hiddenPosition);
    }
}

void MyLevelsPopup::OnOpenStart() {
    const std::uint64_t opening = ++_opening;
    Hide();
    const std::shared_ptr<const DataMap::LevelList> started = Data();
    const bool isEmpty = !started || started->empty();
    if (Node* empty = _defaultStateContainer.Get()) {
        empty->SetActive(isEmpty);
    }
    if (LevelsScrollView* bar = _levelBar.Get()) {
        bar->Clear();
    }
    if (isEmpty) {
        FillGrid({});
        return;
    }
    // A level listed from its progress file alone has not read it yet, so its start date is not
    // known: the grid waits for those reads rather than show that level in the wrong place.
    const bool isKnown = std::all_of(started->begin(), started->end(), [](const std::shared_ptr<Level>& level) {
        return !level || level->ProgressState().HasData();
    });
    if (isKnown) {
        FillGrid(NewestFirst(*started));
    } else {
        TasksUtils::AvoidUnobserved(ReadAndFill(*started, opening));
    }
}

Task<> MyLevelsPopup::ReadAndFill(std::vector<std::shared_ptr<Level>> levels, std::uint64_t opening) {
    const Handle<MyLevelsPopup> self(this);
    std::vector<Task<>> reads;
    for (const std::shared_ptr<Level>& level : levels) {
        if (level && !level->ProgressState().HasData()) {
            reads.push_back(level->Init());
        }
    }
    // All of them run at once; a damaged file only leaves its level without a date.
    for (Task<>& read : reads) {
        try {
            co_await read;
        } catch (const OperationCanceledException&) {
            co_return;
        } catch (const std::exception& error) {
            Log::Error("[MyLevelsPopup] A started level's progress could not be read: {0}", error.what());
        }
    }
    MyLevelsPopup* popup = self.Get();
    if (!popup || popup->_opening != opening) {
        co_return;
    }
    popup->FillGrid(NewestFirst(levels));
}

void MyLevelsPopup::FillGrid(const std::vector<std::shared_ptr<Level>>& levels) {
    if (LevelsScrollView* bar = _levelBar.Get()) {
        // The pool of cells is made to cover the viewport, so the panel's layout must be settled
        // now: at the first opening the popup has only just become active. The panel is the
        // root of that layout (the popup's own node lays nothing out).
        LayoutRebuilder::ForceRebuildLayoutImmediate(_container.Get());
        // The grid rewrites its cell size as it fits the columns to its width; every opening
        // starts again from the panel's own values, so a window resized in between (or a fit
        // made before the layout was settled) leaves nothing behind.
        bar->SetLayoutSettings(GridSettings());
        bar->Initialize(levels, 0);
    }
    FitPanelToCards(levels.empty());
}

void MyLevelsPopup::FitPanelToCards(bool isEmpty) {
    Node* panel = _container.Get();
    LevelsScrollView* bar = _levelBar.Get();
    const Node* viewport = bar ? bar->Viewport() : nullptr;
    const Node* content = bar ? bar->Content() : nullptr;
    if (!panel || !viewport || !content) {
        return;
    }
    // The whole height first, so the grid measures the room it would have.
    panel->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    panel->SetSizeDelta({Theme::PopupWidth, -2.0f * ScreenMargin});
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    // A few cards (or none) don't need it: the panel ends below the last row of cards, or below
    // the empty state's words.
    const float needed = isEmpty ? EmptyStateHeight : content->Size().y + GridGap.y;
    const float spare = viewport->Size().y - needed;
    if (spare <= 0.0f) {
        return;
    }
    const float height = panel->Size().y - spare;
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetSizeDelta({Theme::PopupWidth, height});
    panel->SetAnchoredPosition({panel->AnchoredPosition().x, 0.0f});
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
}

Task<> MyLevelsPopup::OnPlayOpenAnimation() { return Slide({0.0f, 0.0f}, Ease::OutSine); }

Task<> MyLevelsPopup::OnPlayCloseAnimation() { return Slide(_hiddenPosition, Ease::InSine); }

Task<> MyLevelsPopup::Slide(Vec2 position, Ease ease) {
    Node* container = _container.Get();
    if (!container) {
        co_return;
    }
    Tweens::Kill(container);
    Tween slide = Tweens::AnchoredPosition(container, position, SlideDuration).SetEase(ease);
    co_await slide.AwaitCompletion();
}

void MyLevelsPopup::OnCloseComplete() {
    // A fill still waiting for progress reads belongs to the opening that has just ended.
    ++_opening;
    if (LevelsScrollView* bar = _levelBar.Get()) {
        bar->Clear();
    }
}

}  // namespace orvia
