#include "level/LevelEndPopup.h"

#include "ads/Advertisement.h"
#include "ads/InterstitialAdStrategy.h"
#include "analytics/AnalyticsEvents.h"
#include "app/ConfigManager.h"
#include "content/Category.h"
#include "content/DataMap.h"
#include "engine/render/CanvasGroup.h"
#include "engine/tween/Ease.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Tweens.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "level/Confetti.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelsScroll.h"
#include "mainscreen/MainScreen.h"
#include "tasks/Awaitables.h"
#include "tasks/CancellationSource.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "services/Notifications.h"
#include "tasks/TasksUtils.h"
#include "ui/LayoutTemplate.h"
#include "ui/MainScreenTransition.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

namespace orvia {

namespace {

using Localization::Texts;

constexpr const char* LogTag = "[LevelEndPopup]";

constexpr float PreviewHeight = 420.0f;
constexpr const char* SuggestionsHeaderName = "SuggestionsHeader";
constexpr float HeaderHeight = 52.0f;
constexpr float HeaderSize = 38.0f;
constexpr int RowRadius = 28;
constexpr float RowPadding = 16.0f;
// Up to six suggestions, all in view: two rows of three cells in the level buttons' own
// proportions across the panel's content width.
constexpr int SuggestionColumns = 3;
constexpr int SuggestionRows = 2;
constexpr float ContentWidth = Theme::PopupWidth - 2.0f * Theme::PanelPadding;
constexpr float CellWidth =
    (ContentWidth - 2.0f * RowPadding - (SuggestionColumns - 1) * RowPadding) / SuggestionColumns;
constexpr Vec2 CellSize{CellWidth, CellWidth * LevelButton::DefaultSize.y / LevelButton::DefaultSize.x};
// The suggestions' area holding `rows` rows of cells.
constexpr float RowHeight(int rows) { return rows * CellSize.y + (rows - 1) * RowPadding + 2.0f * RowPadding; }

std::size_t UniformIndex(std::size_t count) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

// The suggestions: a rounded area with the grid of level buttons in it.
LevelsScroll* AddSuggestionRow(Node& parent) {
    Node* row = parent.CreateChild("Suggestions");
    row->AddComponent<LayoutElement>()->SetPreferredHeight(RowHeight(SuggestionRows));
    auto* background = row->AddComponent<Image>(ShapeTextures::RoundedRect(RowRadius));
    background->SetType(Image::Type::Sliced);
    background->SetColor(Theme::Background);
    background->SetRaycastTarget(false);
    Node* levels = row->CreateChild("Levels");
    levels->StretchToParent();
    levels->SetOffsets(Vec2(RowPadding), Vec2(-RowPadding));
    return LevelsScroll::BuildGrid(*levels, SuggestionColumns, CellSize, RowPadding);
}

void SwitchOff(Confetti* confetti) {
    if (confetti) {
        confetti->GetNode()->SetActive(false);
    }
}

void SwitchOn(Confetti* confetti) {
    if (!confetti) {
        return;
    }
    Node* node = confetti->GetNode();
    if (node->ActiveSelf()) {
        confetti->Play();
    } else {
        node->SetActive(true);  // becoming active throws the pieces
    }
}

}  // namespace

VariableViews<View> LevelEndPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &LevelEndPopup::Build));
}

void LevelEndPopup::Build(Node& root) {
    auto* popup = root.AddComponent<LevelEndPopup>();
    Theme::PopupFrameLayout layout;
    layout.title = Texts::Message_WellDone();
    layout.primaryLabel = Texts::Button_Restart();
    layout.secondaryLabel = Texts::Button_MainScreen();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetContainer(frame.frame, frame.frame->AddComponent<CanvasGroup>());
    popup->SetButtonClose(frame.close);
    popup->SetButtons(frame.secondary, frame.primary);

    Node* content = frame.content;
    content->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(Theme::PanelSpacing * 0.5f);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    popup->SetPreview(Theme::AddPreviewArea(*content, PreviewHeight));

    Node* headerRow = content->CreateChild(SuggestionsHeaderName);
    headerRow->AddComponent<LayoutElement>()->SetPreferredHeight(HeaderHeight);
    Text* header = Theme::AddText(*headerRow, "Label", Texts::Label_RecommendedForYou(), HeaderSize, FontFace::Bold,
                                  Theme::InkSoft, TextAnchor::LowerLeft);
    popup->SetLevelBar(AddSuggestionRow(*content));
    popup->SetEndText(frame.title);
    Localization::UITextLocalizer::Bind(frame.title, Localization::Keys::Message_WellDone);
    Localization::UITextLocalizer::Bind(header, Localization::Keys::Label_RecommendedForYou);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.secondary), Localization::Keys::Button_MainScreen);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Restart);

    // Over everything, outside the body's fade: the confetti plays while the body is invisible.
    Confetti* top = Confetti::Build(*root.CreateChild("TopConfetti"), Confetti::Emitter::Top);
    Confetti* bottom = Confetti::Build(*root.CreateChild("BottomConfetti"), Confetti::Emitter::Bottom);
    popup->SetConfetti(top, bottom);
}

void LevelEndPopup::SetContainer(Node* container, CanvasGroup* canvasGroup) {
    _container = container;
    _canvasGroup = canvasGroup;
}

Node* LevelEndPopup::LevelBarArea() const {
    LevelsScroll* bar = _levelBar.Get();
    return bar ? bar->GetNode() : nullptr;
}

void LevelEndPopup::SetLevelBar(LevelsScroll* levelBar) { _levelBar = levelBar; }

void LevelEndPopup::SetConfetti(Confetti* top, Confetti* bottom) {
    _topConfetti = top;
    _bottomConfetti = bottom;
}

void LevelEndPopup::SetButtons(UIButton* home, UIButton* refresh) {
    _homeButton = home;
    _refreshButton = refresh;
}

void LevelEndPopup::SetEndText(Text* endText) { _endText = endText; }

void LevelEndPopup::SetRandomIndex(RandomIndex random) { _randomIndex = std::move(random); }

std::vector<std::shared_ptr<Level>> LevelEndPopup::GetSuggestions(const Level& level, std::size_t tagIndex) {
    std::vector<std::shared_ptr<Level>> suggestions;
    const std::vector<std::string>& tags = level.Tags();
    if (tagIndex >= tags.size()) {
        return suggestions;
    }
    const std::shared_ptr<Category> category = DataMap::FindCategory(tags[tagIndex]);
    if (!category) {
        return suggestions;
    }
    // Each IsInited asks the disk, so the walk stops as soon as the row is full.
    for (const std::shared_ptr<Level>& candidate : category->Levels()) {
        if (!candidate || candidate->Progress().IsInited()) {
            continue;
        }
        suggestions.push_back(candidate);
        if (static_cast<int>(suggestions.size()) == SuggestionCount) {
            break;
        }
    }
    return suggestions;
}

// --- Lifecycle -----------------------------------------------------------------------------

void LevelEndPopup::OnCreate() {
    if (UIButton* home = _homeButton.Get()) {
        home->Click.Subscribe(WhileAlive(this, &LevelEndPopup::OnHomeClick));
    } else {
        Log::Error("{} No home button", LogTag);
    }
    if (UIButton* refresh = _refreshButton.Get()) {
        refresh->Click.Subscribe(WhileAlive(this, &LevelEndPopup::OnRestartWithAdClick));
    } else {
        Log::Error("{} No restart button", LogTag);
    }
    SwitchOff(_topConfetti.Get());
    SwitchOff(_bottomConfetti.Get());
}

void LevelEndPopup::OnOpenStart() {
    const std::shared_ptr<Level> level = Data();
    // A popup opened again before it had closed holds its earlier preview still.
    ReleasePreview();
    if (level) {
        TasksUtils::AvoidUnobserved(ShowPreview(level, CloseStartToken()));
    }
    if (Text* endText = _endText.Get()) {
        const bool isComplete = level && level->Progress().IsComplete();
        Localization::UITextLocalizer::Bind(
            endText, isComplete ? Localization::Keys::Message_WellDone : Localization::Keys::Message_FindMore);
    }
    if (LevelsScroll* bar = _levelBar.Get()) {
        bar->Clear();
    }
    if (level) {
        FillSuggestions(*level);
    }
}

void LevelEndPopup::FillSuggestions(const Level& level) {
    const std::size_t tagCount = level.Tags().size();
    if (tagCount == 0) {
        ShowSuggestionArea(0);
        return;
    }
    const std::size_t tagIndex = _randomIndex ? _randomIndex(tagCount) : UniformIndex(tagCount);
    const std::vector<std::shared_ptr<Level>> suggestions = GetSuggestions(level, tagIndex);
    ShowSuggestionArea(static_cast<int>(suggestions.size()));
    if (LevelsScroll* bar = _levelBar.Get(); bar && !suggestions.empty()) {
        bar->SetData(suggestions);
    }
}

void LevelEndPopup::ShowSuggestionArea(int count) {
    // The area is as tall as the rows the suggestions fill; with none, it goes with its header.
    Node* area = _levelBar ? _levelBar->GetNode()->Parent() : nullptr;
    if (!area) {
        return;
    }
    const int rows = std::clamp((count + SuggestionColumns - 1) / SuggestionColumns, 1, SuggestionRows);
    if (auto* size = area->GetComponent<LayoutElement>()) {
        size->SetPreferredHeight(RowHeight(rows));
    }
    area->SetActive(count > 0);
    if (Node* header = area->Parent() ? area->Parent()->Find(SuggestionsHeaderName) : nullptr) {
        header->SetActive(count > 0);
    }
}

Task<> LevelEndPopup::ShowPreview(std::shared_ptr<Level> level, std::stop_token token) {
    const Handle<LevelEndPopup> self(this);
    _previewHolder = level;
    // The use is counted from this call on, whatever it brings; OnCloseComplete gives it back.
    Task<std::shared_ptr<Sprite>> loading = level->Preview().GetSprite(token);
    const std::shared_ptr<Sprite> sprite = co_await loading;
    LevelEndPopup* popup = self.Get();
    // A picture that comes after the popup began to close, or for an earlier opening, stays off.
    if (!popup || !sprite || token.stop_requested() || popup->_previewHolder != level) {
        co_return;
    }
    if (Image* preview = popup->_preview.Get()) {
        preview->SetSprite(sprite);
        preview->SetEnabled(true);
    }
}

void LevelEndPopup::ReleasePreview() {
    if (Image* preview = _preview.Get()) {
        // The sprite's texture may go with the last use below: nothing may still draw it.
        preview->SetSprite(nullptr);
        preview->SetEnabled(false);
    }
    if (const std::shared_ptr<Level> level = std::exchange(_previewHolder, nullptr)) {
        level->Preview().Dispose();
    }
}

Task<> LevelEndPopup::OnPlayOpenAnimation() {
    const Handle<LevelEndPopup> self(this);
    if (Node* container = _container.Get()) {
        container->SetLocalScale(1.0f);
    }
    if (CanvasGroup* group = _canvasGroup.Get()) {
        group->SetAlpha(0.0f);
    }
    SwitchOn(_topConfetti.Get());
    SwitchOn(_bottomConfetti.Get());

    // The wait ends early when the application shuts down or the popup is closed meanwhile.
    const std::stop_token disposing = MainThreadHelper::DisposeToken();
    const std::stop_token closing = CloseStartToken();
    CancellationSource wait = CancellationSource::CreateLinked({disposing, closing});
    try {
        co_await Delay(std::chrono::duration<float>(ConfettiSeconds), wait.Token());
    } catch (const OperationCanceledException&) {
        // Looked at below.
    }
    LevelEndPopup* popup = self.Get();
    if (!popup || disposing.stop_requested() || closing.stop_requested()) {
        co_return;
    }
    popup->ShowInterstitialIfDue();
    if (disposing.stop_requested()) {
        co_return;
    }
    if (CanvasGroup* group = popup->_canvasGroup.Get()) {
        Tween fade = Tweens::Fade(group, 1.0f, FadeInSeconds).SetEase(Ease::Linear);
        co_await fade.AwaitCompletion();
    }
}

void LevelEndPopup::ShowInterstitialIfDue() {
    const std::shared_ptr<IVideoDispatcher> interstitial = Advertisement::Interstitial();
    if (!interstitial || !interstitial->IsReady() || !ConfigManager::InterstitialEndLevel() ||
        !InterstitialAdStrategy::IsInterstitialAvailable() || DataMap::StartedLevelsCount() <= 1) {
        return;
    }
    // Not awaited: the popup fades in under the ad, and a failed show changes nothing here.
    TasksUtils::AvoidUnobserved(interstitial->ShowAsync());
}

Task<> LevelEndPopup::OnPlayCloseAnimation() {
    Node* container = _container.Get();
    if (!container) {
        co_return;
    }
    Tween shrink = Tweens::Scale(container, 0.0f, CloseSeconds).SetEase(Ease::InBack);
    co_await shrink.AwaitCompletion();
}

void LevelEndPopup::OnCloseComplete() {
    ReleasePreview();
    // The suggested levels' buttons go back to the pool now, with their previews, rather than
    // waiting under a closed popup for its next opening.
    if (LevelsScroll* bar = _levelBar.Get()) {
        bar->Clear();
    }
    SwitchOff(_topConfetti.Get());
    SwitchOff(_bottomConfetti.Get());
}

// --- Buttons ---------------------------------------------------------------------------------

void LevelEndPopup::OnRestartWithAdClick() {
    const std::shared_ptr<Level> level = Data();
    if (!level) {
        return;
    }
    RestartClick.Invoke(level);
    // Playing again is a moment for an ad whatever the pacing says.
    InterstitialAdStrategy::ShowIfReady(level->Name());
    // The reset reaches the rules through Resetted: they rebuild the strip and the field, and the
    // level screen starts over.
    level->Restart();
    Close();
    AnalyticsEvents::LevelRestart(DataMap::StartedLevelsCount(), level->Name());
}

void LevelEndPopup::OnHomeClick() {
    const std::shared_ptr<Level> level = Data();
    // A second tap while the switch to the main screen runs must not start another.
    if (!level || UIManager::IsTransition()) {
        return;
    }
    HomeClick.Invoke(level);
    // The switch closes this popup with the rest of the level scene.
    UIManager::OpenScene(MainScreen::SceneName, std::make_shared<MainScreenTransition>());
    level->Resources().Unload();
    Notifications::RequestNotificationPermissions();
    if (level->Progress().IsComplete()) {
        level->ClearLoadedResources();
    } else {
        AnalyticsEvents::UserLevelClosedUncomplete(DataMap::StartedLevelsCount(), level->Name());
    }
}

}  // namespace orvia
