#include "mainscreen/LevelButton.h"

#include "ads/Advertisement.h"
#include "ads/InterstitialAdStrategy.h"
#include "analytics/AnalyticsEvents.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "content/SpriteSource.h"
#include "engine/layout/AspectRatioFitter.h"
#include "engine/widgets/Image.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/render/ShapeTextures.h"
#include "engine/render/Sprite.h"
#include "level/ProgressIndicator.h"
#include "mainscreen/LevelInfoPopup.h"
#include "mainscreen/LoadingLevelPreview.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "ui/LevelLoadTransition.h"
#include "ui/PopupManager.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"

#include <utility>

namespace orvia {

namespace {

// The look of a level card, in canvas units of the reference screen.
constexpr int CardRadius = 28;
constexpr int CardShadowBlur = 18;
constexpr float CardShadowDrop = 6.0f;
constexpr float PictureInset = 10.0f;
constexpr float SpinnerSize = 84.0f;
constexpr Vec2 BadgeSize{150.0f, 84.0f};
constexpr float BadgeMargin = 14.0f;

LevelButton::LevelAction& LevelInfoOpener() {
    static LevelButton::LevelAction opener;
    return opener;
}

LevelButton::LevelAction& LevelOpener() {
    static LevelButton::LevelAction opener;
    return opener;
}

void OpenLevelInfo(const std::shared_ptr<Level>& level) {
    if (!PopupManager::Open<LevelInfoPopup>(level, false)) {
        Log::Warning("[LevelButton] No popup shows the information of level {0}", level->Name());
    }
}

void OpenLevelScene(const std::shared_ptr<Level>& level) {
    UIManager::OpenScene("Level", std::make_shared<LevelLoadTransition>(level));
}

Image* AddRounded(Node& node, int radius, Color color) {
    auto* image = node.AddComponent<Image>(ShapeTextures::RoundedRect(radius));
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    return image;
}

}  // namespace

LevelButton::LevelButton() = default;
LevelButton::~LevelButton() = default;

void LevelButton::Build(Node& node) {
    // Grids place their cells from the content's top-left corner.
    node.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    node.SetPivot({0.0f, 1.0f});
    node.SetSizeDelta(DefaultSize);

    Node* shadow = node.CreateChild("Shadow");
    shadow->StretchToParent();
    const float blur = static_cast<float>(CardShadowBlur);
    shadow->SetOffsets({-blur, -blur - CardShadowDrop}, {blur, blur - CardShadowDrop});
    auto* shadowImage = shadow->AddComponent<Image>(ShapeTextures::SoftShadow(CardRadius, CardShadowBlur));
    shadowImage->SetType(Image::Type::Sliced);
    shadowImage->SetColor(Theme::Shadow);
    shadowImage->SetRaycastTarget(false);

    Node* card = node.CreateChild("Card");
    card->StretchToParent();
    Image* cardImage = AddRounded(*card, CardRadius, Theme::Surface);

    Node* preview = card->CreateChild("Preview");
    preview->StretchToParent();
    preview->SetOffsets(Vec2(PictureInset), Vec2(-PictureInset));
    preview->AddComponent<RectMask>();
    Node* picture = preview->CreateChild("Picture");
    picture->StretchToParent();
    auto* pictureImage = picture->AddComponent<Image>();
    pictureImage->SetRaycastTarget(false);
    // Previews come in every shape: the picture covers the card and the mask crops it.
    auto* fitter = picture->AddComponent<AspectRatioFitter>();
    fitter->SetMode(AspectRatioFitter::AspectMode::EnvelopeParent);

    Node* loading = preview->CreateChild("Loading");
    loading->StretchToParent();
    LoadingLevelPreview* spinner = LoadingLevelPreview::Build(*loading, SpinnerSize);

    Node* badge = card->CreateChild("Progress");
    badge->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    badge->SetPivot({0.0f, 0.0f});
    badge->SetSizeDelta(BadgeSize);
    badge->SetAnchoredPosition(Vec2(PictureInset + BadgeMargin));
    ProgressIndicator* indicator = ProgressIndicator::Build(*badge);

    auto* button = node.AddComponent<UIButton>();
    button->SetTargetGraphic(cardImage);
    button->SetPressScale(0.97f);
    auto* element = node.AddComponent<LevelButton>();
    element->SetPreviewImage(pictureImage, fitter);
    element->SetLoadingPreview(spinner);
    element->SetIndicator(indicator);
}

void LevelButton::SetLevelInfoOpener(LevelAction opener) { LevelInfoOpener() = std::move(opener); }

void LevelButton::SetLevelOpener(LevelAction opener) { LevelOpener() = std::move(opener); }

void LevelButton::SetPreviewImage(Image* image, AspectRatioFitter* fitter) {
    _previewImage = image;
    _fitter = fitter;
    ClearPicture();
}

void LevelButton::SetLoadingPreview(LoadingLevelPreview* loadingPreview) { _loadingPreview = loadingPreview; }

void LevelButton::SetIndicator(ProgressIndicator* indicator) {
    _indicator = indicator;
    UnbindProgress();
}

void LevelButton::Awake() {
    // The element's own button; a tap on the card bubbles up to it.
    if (auto* button = GetNode()->GetComponent<UIButton>()) {
        _button = button;
        button->Click.Subscribe([this] { OnClick(); });
    }
}

void LevelButton::OnSetData(const std::shared_ptr<Level>& level) {
    // A button given a level while it still works for another lets the other go first.
    StopLoad();
    if (!level) {
        return;
    }
    // The source of the previous load serves again (StopLoad cancelled what it handed out); the
    // application's token is replaced when the game reloads, and the link with it.
    const std::stop_token disposing = MainThreadHelper::DisposeToken();
    if (!_cancellationToken.IsLinkedTo(disposing)) {
        _cancellationToken.LinkTo(disposing);
    }
    if (_cancellationToken.IsCancellationRequested()) {
        // The application's token was cancelled after the last load ended.
        _cancellationToken.Reset();
    }
    _isLoading = true;
    TasksUtils::AvoidUnobserved(Load(level, _cancellationToken.Token()));
}

Task<> LevelButton::Load(std::shared_ptr<Level> level, CancellationToken token) {
    // After every wait the token is looked at before anything else: once the button was rebound
    // or destroyed, nothing here may touch it again.
    try {
        if (LoadingLevelPreview* spinner = _loadingPreview.Get()) {
            spinner->SetEnabled(true);
        }
        if (level->HasReadProgress()) {
            // The list read the progress before it bound the button: the badge shows it at once,
            // not a worker's round trip later (the screen is uncovered with its badges in place),
            // and follows what the Init below finds.
            BindProgress(level);
        }
        Task<> init = level->Init();
        co_await init;
        // A cancelled load just ends: an exception per rebound button would cost more than the
        // load, and nobody waits for this task.
        if (token.IsCancellationRequested()) {
            co_return;
        }
        BindProgress(level);

        std::shared_ptr<Sprite> sprite;
        for (;;) {
            _previewHolder = level;
            Task<std::shared_ptr<Sprite>> loading = level->Preview().GetSprite(token);
            sprite = co_await loading;
            if (token.IsCancellationRequested()) {
                co_return;
            }
            if (sprite) {
                break;
            }
            // Every try counts as a use of the preview; this one gave nothing, so it is given
            // back before the next try takes its own.
            ReleasePreview();
            co_await Delay(PreviewRetryDelay, token);
        }
        ShowPicture(sprite);
        _isLoading = false;
    } catch (...) {
        // A failure (a damaged progress file) ends the load and leaves the button as it looks.
        if (!token.IsCancellationRequested()) {
            _isLoading = false;
        }
        throw;
    }
}

void LevelButton::ShowPicture(const std::shared_ptr<Sprite>& sprite) {
    if (Image* image = _previewImage.Get()) {
        image->SetSprite(sprite);
        image->SetEnabled(true);
    }
    if (AspectRatioFitter* fitter = _fitter.Get()) {
        const std::shared_ptr<Texture>& texture = sprite->GetTexture();
        if (texture && texture->Height() > 0) {
            fitter->SetAspectRatio(static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()));
        }
    }
    if (LoadingLevelPreview* spinner = _loadingPreview.Get()) {
        spinner->SetEnabled(false);
    }
}

void LevelButton::ClearPicture() {
    if (Image* image = _previewImage.Get()) {
        image->SetSprite(nullptr);
        // Without a picture an image would fill the card with its colour.
        image->SetEnabled(false);
    }
}

void LevelButton::ReleasePreview() {
    if (std::shared_ptr<Level> level = std::move(_previewHolder)) {
        level->Preview().Dispose();
    }
    _previewHolder.reset();
}

void LevelButton::StopLoad() {
    if (_isLoading) {
        // Every token of the stopped load reads as cancelled; the next load gets fresh ones.
        _cancellationToken.Reset();
    }
    _isLoading = false;
    ReleasePreview();
    UnbindProgress();
    ClearPicture();
    if (LoadingLevelPreview* spinner = _loadingPreview.Get()) {
        spinner->SetEnabled(false);
    }
}

void LevelButton::Reset() {
    StopLoad();
    if (const std::shared_ptr<Level> level = Data()) {
        level->StopLoading();
        SetData(nullptr);
    }
    if (_spriteSource) {
        _spriteSource->Dispose();
        _spriteSource.reset();
    }
}

void LevelButton::OnRelease() {
    Reset();
    Click.Clear();
}

void LevelButton::OnDestroy() {
    // A button that dies with its screen still owes its level the preview's use.
    _cancellationToken.Cancel();
    ReleasePreview();
    UnbindProgress();
}

void LevelButton::BindProgress(const std::shared_ptr<Level>& level) {
    _progressLevel = level;
    if (ProgressIndicator* indicator = _indicator.Get()) {
        indicator->SetData(&level->Progress());
    }
}

void LevelButton::UnbindProgress() {
    if (ProgressIndicator* indicator = _indicator.Get()) {
        indicator->SetData(nullptr);
        // The badge keeps what it showed when it lets go; a rebound button must not show it.
        if (Node* container = indicator->Container()) {
            container->SetActive(false);
        }
    }
    _progressLevel.reset();
}

void LevelButton::OnClick() {
    // Held here: a Click handler may rebind or release the button.
    const std::shared_ptr<Level> level = Data();
    if (!level) {
        return;
    }
    if (Click.HasSubscribers()) {
        Click.Invoke(level);
    }
    if (level->Progress().IsInited()) {
        if (const LevelAction& opener = LevelInfoOpener()) {
            opener(level);
        } else {
            OpenLevelInfo(level);
        }
        return;
    }
    InterstitialAdStrategy::ShowIfReady(level->Name(), &InterstitialAdStrategy::IsInterstitialAvailable);
    if (const LevelAction& opener = LevelOpener()) {
        opener(level);
    } else {
        OpenLevelScene(level);
    }
}

}  // namespace orvia
