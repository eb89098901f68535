#include "mainscreen/LevelInfoPopup.h"

#include "ads/Advertisement.h"
#include "ads/InterstitialAdStrategy.h"
#include "analytics/AnalyticsEvents.h"
#include "content/DataMap.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/render/Sprite.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "level/LevelScreenView.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "mainscreen/LevelInfoPopupTallAnimation.h"
#include "mainscreen/LevelInfoPopupWideAnimation.h"
#include "tasks/TasksUtils.h"
#include "ui/LayoutTemplate.h"
#include "ui/LevelLoadTransition.h"
#include "ui/PopupFitter.h"
#include "ui/ScreenUtility.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"

#include <string>
#include <utility>

namespace orvia {

namespace {

using Localization::Texts;

constexpr float TallPreviewHeight = 640.0f;
constexpr float WidePreviewHeight = 460.0f;
constexpr float ProgressSize = 46.0f;
// The shown sheet reaches this far below the screen's bottom edge, so that only its top corners
// are rounded; its padding keeps the buttons above the edge.
constexpr float SheetOverhang = -LevelInfoPopupTallAnimation::ShownPosition.y;
static_assert(SheetOverhang >= static_cast<float>(Theme::PanelRadius), "the lower corners stay off screen");

LevelInfoPopup::LevelAction& LevelOpener() {
    static LevelInfoPopup::LevelAction opener;
    return opener;
}

void OpenLevelScene(const std::shared_ptr<Level>& level) {
    UIManager::OpenScene(LevelScreenView::SceneName, std::make_shared<LevelLoadTransition>(level));
}

}  // namespace

VariableViews<View> LevelInfoPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &LevelInfoPopup::BuildTall),
                               LayoutTemplate(TemplateName, &LevelInfoPopup::BuildTall),
                               LayoutTemplate(TemplateName, &LevelInfoPopup::BuildWide));
}

void LevelInfoPopup::BuildTall(Node& root) { Build(root, LevelInfoPresentation::Tall); }

void LevelInfoPopup::BuildWide(Node& root) { Build(root, LevelInfoPresentation::Wide); }

void LevelInfoPopup::Build(Node& root, LevelInfoPresentation presentation) {
    auto* popup = root.AddComponent<LevelInfoPopup>();
    popup->SetPresentation(presentation);
    const bool isTall = presentation == LevelInfoPresentation::Tall;

    // The progress heads the panel, level with the close button; the preview follows.
    Theme::PopupFrameLayout layout;
    layout.title = Texts::Message_YouFoundObjects(0);
    layout.primaryLabel = Texts::Button_Continue();
    layout.secondaryLabel = Texts::Button_Restart();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    if (isTall) {
        // A sheet across the bottom of the screen, as wide as the screen.
        Node* sheet = frame.frame;
        sheet->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        sheet->SetPivot({0.5f, 0.0f});
        sheet->SetSizeDelta({0.0f, 0.0f});
        sheet->SetAnchoredPosition(LevelInfoPopupTallAnimation::ShownPosition);
        const int padding = static_cast<int>(Theme::PanelPadding);
        sheet->GetComponent<VerticalLayoutGroup>()->SetPadding(
            RectOffset{padding, padding, padding + 16, padding + static_cast<int>(SheetOverhang)});
        root.AddComponent<LevelInfoPopupTallAnimation>()->SetContainer(sheet);
        // The sheet spans the screen's width by itself: no fitting scale.
        root.GetComponent<PopupFitter>()->SetEnabled(false);
    } else {
        root.AddComponent<LevelInfoPopupWideAnimation>();
    }

    Node* content = frame.content;
    content->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(Theme::PanelSpacing * 0.5f);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    popup->SetPreview(Theme::AddPreviewArea(*content, isTall ? TallPreviewHeight : WidePreviewHeight));
    Text* progress = frame.title;
    progress->SetFontSize(ProgressSize);

    popup->SetButtonClose(frame.close);
    popup->SetButtons(frame.primary, frame.secondary);
    popup->SetProgressText(progress);
    Localization::UITextLocalizer::Bind(progress, Localization::Keys::Message_YouFoundObjects, {"0"});
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Continue);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.secondary), Localization::Keys::Button_Restart);
}

std::string LevelInfoPopup::ProgressCount(const ILevelProgress& progress) {
    const std::int32_t total = progress.TotalCount();
    if (total <= 0) {
        return std::to_string(progress.FoundedCount());
    }
    return std::to_string(progress.FoundedCount()) + " / " + std::to_string(total);
}

std::string LevelInfoPopup::ProgressText(const ILevelProgress& progress) {
    return Texts::Format(Texts::Message_YouFoundObjects(), {ProgressCount(progress)});
}

void LevelInfoPopup::SetButtons(UIButton* play, UIButton* restart) {
    _playButton = play;
    _restartButton = restart;
}

void LevelInfoPopup::SetProgressText(Text* progress) { _progress = progress; }

void LevelInfoPopup::SetLevelOpener(LevelAction opener) { LevelOpener() = std::move(opener); }

// --- Lifecycle -----------------------------------------------------------------------------

void LevelInfoPopup::OnCreate() {
    if (UIButton* play = _playButton.Get()) {
        play->Click.Subscribe(WhileAlive(this, &LevelInfoPopup::OnPlayClick));
    } else {
        Log::Error("[LevelInfoPopup] No play button");
    }
    if (UIButton* restart = _restartButton.Get()) {
        restart->Click.Subscribe(WhileAlive(this, &LevelInfoPopup::OnRestartClick));
    } else {
        Log::Error("[LevelInfoPopup] No restart button");
    }
}

void LevelInfoPopup::OnOpenStart() {
    if (_presentation == LevelInfoPresentation::Tall) {
        // The sheet's buttons stay above the bottom inset (a home bar, a rounded corner).
        Node* sheet = GetNode()->Find("Frame");
        auto* column = sheet ? sheet->GetComponent<VerticalLayoutGroup>() : nullptr;
        if (column) {
            RectOffset padding = column->Padding();
            padding.bottom = static_cast<int>(Theme::PanelPadding + SheetOverhang +
                                              ScreenUtility::SafeAreaInsets(*sheet).bottom);
            column->SetPadding(padding);
        }
    }
    const std::shared_ptr<Level> level = Data();
    // An opening that came before the last one had closed still holds its preview.
    ReleasePreview();
    const std::uint64_t opening = ++_opening;
    if (Text* progress = _progress.Get()) {
        if (level) {
            Localization::UITextLocalizer::Bind(progress, Localization::Keys::Message_YouFoundObjects,
                                                {ProgressCount(level->Progress())});
        } else {
            if (auto* binding = progress->GetNode()->GetComponent<Localization::UITextLocalizer>()) {
                binding->ClearKey();
            }
            progress->SetText(std::string());
        }
    }
    if (level) {
        // Shown at once rather than after the picture: the buttons of the previous level must not
        // linger while a slow preview downloads.
        ShowButtons(*level);
        TasksUtils::AvoidUnobserved(ShowPreview(level, opening));
    }
}

void LevelInfoPopup::ShowButtons(const Level& level) {
    const ILevelProgress& progress = level.Progress();
    if (UIButton* restart = _restartButton.Get()) {
        restart->GetNode()->SetActive(progress.IsInited());
    }
    if (UIButton* play = _playButton.Get()) {
        play->GetNode()->SetActive(!progress.IsComplete());
    }
}

Task<> LevelInfoPopup::ShowPreview(std::shared_ptr<Level> level, std::uint64_t opening) {
    const Handle<LevelInfoPopup> self(this);
    _previewHolder = level;
    // Not cancelled when the popup closes: the use counted here is given back after the close
    // animation, and a picture that comes later is simply not shown.
    Task<std::shared_ptr<Sprite>> loading = level->Preview().GetSprite();
    const std::shared_ptr<Sprite> sprite = co_await loading;
    LevelInfoPopup* popup = self.Get();
    if (!popup || popup->_opening != opening || popup->_previewHolder != level) {
        co_return;
    }
    if (Image* preview = popup->_preview.Get()) {
        preview->SetSprite(sprite);
        preview->SetEnabled(sprite != nullptr);
    }
    // The level's state may have changed while the picture loaded (its progress was read).
    popup->ShowButtons(*level);
}

void LevelInfoPopup::ReleasePreview() {
    if (Image* preview = _preview.Get()) {
        // The sprite's texture may go with the last use below: nothing may still draw it.
        preview->SetSprite(nullptr);
        preview->SetEnabled(false);
    }
    ++_opening;
    if (const std::shared_ptr<Level> level = std::exchange(_previewHolder, nullptr)) {
        level->Preview().Dispose();
    }
}

PopupAnimation* LevelInfoPopup::Animation() const { return GetNode()->GetComponent<PopupAnimation>(); }

Task<> LevelInfoPopup::OnPlayCloseAnimation() {
    const Handle<LevelInfoPopup> self(this);
    Task<> closing = Popup::OnPlayCloseAnimation();
    co_await closing;
    if (LevelInfoPopup* popup = self.Get()) {
        popup->ReleasePreview();
    }
}

void LevelInfoPopup::OnDestroy() {
    // A popup that goes with the process while open still owes the level its preview's use.
    ReleasePreview();
    PopupWithData::OnDestroy();
}

// --- Buttons -------------------------------------------------------------------------------

void LevelInfoPopup::OnPlayClick() {
    const std::shared_ptr<Level> level = Data();
    // A switch already under way (a second tap) must not start another.
    if (!level || UIManager::IsTransition()) {
        return;
    }
    PlayClick.Invoke(level);
    // The level loads under the ad.
    InterstitialAdStrategy::ShowIfReady(level->Name(), &InterstitialAdStrategy::IsInterstitialAvailable);
    OpenLevel(level);
}

void LevelInfoPopup::OnRestartClick() {
    const std::shared_ptr<Level> level = Data();
    if (!level || UIManager::IsTransition()) {
        return;
    }
    RestartClick.Invoke(level);
    // Playing a picture again is a moment for an ad whatever the pacing says.
    InterstitialAdStrategy::ShowIfReady(level->Name());
    // Saved before the level loads, so the level screen reads the fresh progress.
    level->Restart();
    OpenLevel(level);
    AnalyticsEvents::LevelRestart(DataMap::StartedLevelsCount(), level->Name());
}

void LevelInfoPopup::OpenLevel(const std::shared_ptr<Level>& level) {
    Close();
    if (const LevelAction& opener = LevelOpener()) {
        opener(level);
    } else {
        OpenLevelScene(level);
    }
}

}  // namespace orvia
