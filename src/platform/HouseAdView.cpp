/*
 * Shows one full-screen ad, either a still picture that may be closed after a delay or a video
 * that earns a reward when it finishes. ShowPicture and ShowVideo fill in the fields and call
 * Build, which creates the controls and runs a first Tick; after that Update drives Tick every
 * frame until the view is closed. For a video, Tick waits for the decoder, then advances _elapsed,
 * the clock that picks the picture, the countdown and the moment of the reward. The close button
 * and the back key go through PressClose, which decides whether to ignore the press, ask first or
 * close. Close is the single place that reports Closed.
 */
#include "platform/HouseAdView.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/Graphic.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeTextures.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "platform/VideoDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace orvia {

// Shows the pictures of a VideoDecoder: one streaming I420 texture, refilled whenever a new
// picture is due and drawn fitted inside the node's rect (black bars where the shapes differ).
class VideoGraphic final : public Graphic {
public:
    ~VideoGraphic() override { Release(); }

    // The texture is reused from picture to picture and made anew when the picture size changes or
    // the renderer has been replaced. Without a renderer, or when the texture cannot be made, this
    // picture is skipped and the next call tries again.
    void Upload(const VideoDecoder::Picture& picture) {
        SDL_Renderer* renderer = Renderer::Current() ? Renderer::Current()->SdlRenderer() : nullptr;
        if (!renderer) {
            return;
        }
        if (_texture && (_generation != Renderer::Generation() || _width != picture.Width || _height != picture.Height)) {
            Release();
        }
        if (!_texture) {
            _texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, picture.Width,
                                         picture.Height);
            if (!_texture) {
                Log::Warning("[House ads] cannot make a video texture: {}", SDL_GetError());
                return;
            }
            _generation = Renderer::Generation();
            _width = picture.Width;
            _height = picture.Height;
        }
        // IYUV has three separate planes, Y, U and V in that order, and each is passed with its
        // own pitch because rows may be padded.
        SDL_UpdateYUVTexture(_texture, nullptr, picture.Planes[0], picture.Pitches[0], picture.Planes[1],
                             picture.Pitches[1], picture.Planes[2], picture.Pitches[2]);
    }

    void Draw(RenderContext& context) override {
        // A texture from an earlier renderer generation must not be drawn; the graphic stays blank
        // until the next Upload replaces it.
        if (!_texture || _generation != Renderer::Generation() || _width <= 0 || _height <= 0) {
            return;
        }
        const Rect bounds = context.ScreenBounds(*GetNode(), GetNode()->LocalRect());
        // The smaller ratio makes the whole picture fit. A 1920x1080 video in a 1080x1920 area
        // gets min(0.5625, 1.78) = 0.5625, so it is drawn 1080 by 608 pixels, starting 656 pixels
        // from the top.
        const float scale = std::min(bounds.width / _width, bounds.height / _height);
        const float width = _width * scale;
        const float height = _height * scale;
        const SDL_Rect target{static_cast<int>(std::lround(bounds.x + (bounds.width - width) * 0.5f)),
                              static_cast<int>(std::lround(bounds.y + (bounds.height - height) * 0.5f)),
                              static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
        context.CopyTexture(_texture, target, static_cast<Uint8>(std::clamp(context.Alpha(), 0.0f, 1.0f) * 255.0f));
    }

private:
    void Release() {
        // Textures of a renderer that has gone were freed with it.
        if (_texture && _generation == Renderer::Generation() && Renderer::Current()) {
            SDL_DestroyTexture(_texture);
        }
        // Cleared even when nothing was destroyed, so that Upload sees no texture and creates one
        // for the present renderer.
        _texture = nullptr;
    }

    SDL_Texture* _texture = nullptr;
    // The renderer generation the texture was made under; it tells whether the pointer may still
    // be used or destroyed.
    std::uint64_t _generation = 0;
    int _width = 0;
    int _height = 0;
};

namespace {

constexpr Vec2 ReferenceResolution{1080.0f, 1920.0f};
constexpr float CloseSize = 96.0f;
constexpr float EdgeMargin = 36.0f;
const Color Scrim = Color::Rgb(8, 10, 16);
const Color ControlFill = Color::Rgb(20, 24, 34, 0.72f);
const Color PanelFill = Color::Rgb(255, 255, 255);
const Color Ink = Color::Rgb(44, 52, 70);
const Color Accent = Color::Rgb(74, 128, 208);
const Color AccentSoft = Color::Rgb(230, 238, 250);

HouseAdView* CurrentView = nullptr;

Text* AddLabel(Node& parent, std::string name, std::string text, float size, Color color, FontFace face = FontFace::Bold) {
    Node* node = parent.CreateChild(std::move(name));
    node->StretchToParent();
    auto* label = node->AddComponent<Text>(std::move(text));
    label->SetFontSize(size);
    label->SetFontFace(face);
    label->SetColor(color);
    label->SetAlignment(TextAnchor::MiddleCenter);
    // Labels let touches through, so that a tap on a button's text reaches the button behind it.
    label->SetRaycastTarget(false);
    return label;
}

// A node anchored to a corner of its parent, `offset` in from it.
Node* AddCorner(Node& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset) {
    Node* node = parent.CreateChild(std::move(name));
    node->SetAnchors(anchor, anchor);
    node->SetPivot(anchor);
    node->SetSizeDelta(size);
    node->SetAnchoredPosition(offset);
    return node;
}

Image* AddRounded(Node& node, int radius, Color color) {
    auto* image = node.AddComponent<Image>(ShapeTextures::RoundedRect(radius));
    // Sliced drawing stretches the middle of the sprite and leaves its corners alone, so one
    // radius serves panels and pills of different sizes.
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    return image;
}

Button* AddButton(Node& parent, std::string name, std::string label, bool isPrimary, Vec2 size) {
    Node* node = parent.CreateChild(std::move(name));
    node->SetSizeDelta(size);
    AddRounded(*node, 40, isPrimary ? Accent : AccentSoft);
    auto* button = node->AddComponent<Button>();
    AddLabel(*node, "Label", std::move(label), 42.0f, isPrimary ? Color::White() : Accent);
    return button;
}

}  // namespace

HouseAdView* HouseAdView::ShowPicture(SurfacePtr picture, std::string clickUrl, double closeDelay,
                                      HouseAdCallbacks callbacks) {
    Node* node = SceneManager::PersistentRoot()->CreateChild(std::string(NodeName));
    auto* view = node->AddComponent<HouseAdView>();
    view->_kind = Kind::Interstitial;
    view->_picture = std::move(picture);
    view->_clickUrl = std::move(clickUrl);
    view->_closeDelay = std::max(0.0, closeDelay);
    view->_callbacks = std::move(callbacks);
    // A picture has nothing to wait for, so it counts as playing from the start. The fields must
    // be set before Build, which reads them.
    view->_isPlaying = true;
    view->Build();
    return view;
}

// The view takes ownership of the decoder. It must not be null: Tick uses it unchecked from the
// first call, inside Build. A decoder that has already failed therefore has its Failed and Closed
// callbacks run before this method returns.
HouseAdView* HouseAdView::ShowVideo(std::unique_ptr<VideoDecoder> video, std::string clickUrl,
                                    HouseAdCallbacks callbacks) {
    Node* node = SceneManager::PersistentRoot()->CreateChild(std::string(NodeName));
    auto* view = node->AddComponent<HouseAdView>();
    view->_kind = Kind::Rewarded;
    view->_video = std::move(video);
    view->_clickUrl = std::move(clickUrl);
    view->_callbacks = std::move(callbacks);
    view->Build();
    return view;
}

HouseAdView* HouseAdView::Current() { return CurrentView; }

void HouseAdView::Build() {
    CurrentView = this;
    Node& root = *GetNode();
    auto* canvas = root.AddComponent<Canvas>();
    canvas->SetSortingOrder(SortingOrder);
    auto* scaler = root.AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution(ReferenceResolution);
    scaler->SetMatchWidthOrHeight(0.5f);

    // The backdrop takes every touch that misses the controls, so nothing below hears any.
    Node* backdrop = root.CreateChild("Backdrop");
    backdrop->StretchToParent();
    backdrop->AddComponent<Image>()->SetColor(Scrim);

    Node* creative = root.CreateChild("Creative");
    creative->StretchToParent();
    if (_kind == Kind::Interstitial) {
        std::shared_ptr<Texture> texture = _picture ? Texture::FromSurface(_picture.get()) : nullptr;
        // The surface is needed just to make the texture and is released at once, instead of being
        // held while the ad is up.
        _picture.reset();
        auto* image = creative->AddComponent<Image>(Sprite::Create(std::move(texture)));
        image->SetPreserveAspect(true);
    } else {
        _videoGraphic = creative->AddComponent<VideoGraphic>();
    }
    // The creative covers the whole canvas, so a tap anywhere outside the controls counts as a
    // click on the ad.
    creative->AddComponent<Button>()->OnClick.Subscribe(WhileAlive(this, &HouseAdView::OpenCreative));

    // The controls keep clear of a notch: they live in the safe area, refreshed every frame.
    _safeArea = root.CreateChild("SafeArea");
    _safeArea->StretchToParent();
    _closeButton = AddCorner(*_safeArea, "Close", {1.0f, 1.0f}, Vec2(CloseSize), {-EdgeMargin, -EdgeMargin});
    _closeButton->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(CloseSize)))->SetColor(ControlFill);
    _closeButton->AddComponent<Button>()->OnClick.Subscribe(WhileAlive(this, &HouseAdView::PressClose));
    for (const float angle : {45.0f, -45.0f}) {
        Node* bar = _closeButton->CreateChild(angle > 0.0f ? "Bar1" : "Bar2");
        bar->SetSizeDelta({CloseSize * 0.42f, 7.0f});
        bar->SetRotation(angle);
        AddRounded(*bar, 3, Color::White())->SetRaycastTarget(false);
    }
    if (_kind == Kind::Interstitial) {
        // Until it may close, the corner counts the seconds down instead.
        Node* wait = AddCorner(*_safeArea, "CloseCountdown", {1.0f, 1.0f}, Vec2(CloseSize), {-EdgeMargin, -EdgeMargin});
        wait->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(CloseSize)))->SetColor(ControlFill);
        _closeCountdown = AddLabel(*wait, "Seconds", "", 44.0f, Color::White());
        // The countdown and the close button share one corner, so exactly one of them is active;
        // Tick keeps swapping them by the same rule.
        _closeButton->SetActive(_closeDelay <= 0.0);
        wait->SetActive(_closeDelay > 0.0);
    } else {
        // The same pill, saying "Loading…" until the video plays and then counting its seconds.
        _loadingPill = AddCorner(*_safeArea, "Loading", {0.0f, 1.0f}, {420.0f, CloseSize}, {EdgeMargin, -EdgeMargin});
        AddRounded(*_loadingPill, 48, ControlFill)->SetRaycastTarget(false);
        AddLabel(*_loadingPill, "Text", "Loading…", 38.0f, Color::White());
        _countdownPill = AddCorner(*_safeArea, "Countdown", {0.0f, 1.0f}, {420.0f, CloseSize}, {EdgeMargin, -EdgeMargin});
        AddRounded(*_countdownPill, 48, ControlFill)->SetRaycastTarget(false);
        _countdown = AddLabel(*_countdownPill, "Seconds", "", 38.0f, Color::White());
        // The close button of a video stays active from the beginning, since PressClose handles an
        // early press by asking.
        _countdownPill->SetActive(false);
    }
    BuildConfirm();

    // The back key belongs to the ad while it is up; taking it here, before the game's frame
    // hooks run, keeps it from closing a popup under the ad as well.
    _backKey = ScopedSubscription<>(FrameEvents::Input(), WhileAlive(this, [](HouseAdView& view) {
        if (Input::TakeBackPressed()) {
            view.PressClose();
        }
    }));
    // Places the safe area and fills in the texts before the first Update, without moving the
    // clock.
    Tick(0.0);
}

// Builds the "close early?" question hidden. Its active state is the only record that the question
// is up: IsAskingToClose reads it, and Tick, PressClose and OpenCreative act on that. It is built
// for pictures too, but PressClose opens it just for videos.
void HouseAdView::BuildConfirm() {
    _confirm = GetNode()->CreateChild("Confirm");
    _confirm->StretchToParent();
    _confirm->AddComponent<Image>()->SetColor(Color::Rgb(0, 0, 0, 0.55f));
    Node* panel = _confirm->CreateChild("Panel");
    panel->SetSizeDelta({900.0f, 470.0f});
    AddRounded(*panel, 36, PanelFill);
    Node* question = panel->CreateChild("QuestionArea");
    question->SetAnchors({0.0f, 0.45f}, {1.0f, 1.0f});
    question->SetSizeDelta({-96.0f, -40.0f});
    Text* text = AddLabel(*question, "Question", std::string(CloseEarlyQuestion), 48.0f, Ink, FontFace::Regular);
    text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    Node* buttons = panel->CreateChild("Buttons");
    buttons->SetAnchors({0.0f, 0.0f}, {1.0f, 0.45f});
    buttons->SetSizeDelta({0.0f, 0.0f});
    Button* leave = AddButton(*buttons, "Leave", "Close video", false, {390.0f, 120.0f});
    // Two buttons 390 wide, centred 205 to either side of the middle, leave a gap of 20 between
    // them and 50 to each edge of the 900-wide panel.
    leave->GetNode()->SetAnchoredPosition({-205.0f, 0.0f});
    leave->OnClick.Subscribe(WhileAlive(this, &HouseAdView::Close));
    Button* stay = AddButton(*buttons, "Stay", "Keep watching", true, {390.0f, 120.0f});
    stay->GetNode()->SetAnchoredPosition({205.0f, 0.0f});
    stay->OnClick.Subscribe(WhileAlive(this, [](HouseAdView& view) {
        // Hiding the question is what lets Tick move the video clock again; the sound has to
        // resume in the same step to stay with the pictures.
        view._confirm->SetActive(false);
        Audio::SetEffectPaused(view._soundChannel, false);
    }));
    _confirm->SetActive(false);
}

// A picture may be closed once its delay has run out, a video once its reward is earned.
bool HouseAdView::CanClose() const {
    return _kind == Kind::Interstitial ? _elapsed >= _closeDelay : _isRewardEarned;
}

bool HouseAdView::IsVideoOpening() const {
    return _video && _video->CurrentState() == VideoDecoder::State::Opening;
}

bool HouseAdView::IsAskingToClose() const { return _confirm && _confirm->ActiveSelf(); }

// A picture ignores presses until its delay is over. A video closes at once when the reward is
// earned or when it has not started, as there is no progress to lose. During playback the first
// press asks, and a second one, such as the back key pressed again, closes without the reward.
void HouseAdView::PressClose() {
    if (_isClosed) {
        return;
    }
    if (_kind == Kind::Interstitial) {
        if (CanClose()) {
            Close();
        }
        return;
    }
    if (CanClose() || IsAskingToClose() || !_isPlaying) {
        Close();
        return;
    }
    // The video waits while the player decides.
    _confirm->SetActive(true);
    // Tick stops advancing _elapsed while the question is up, so the sound must pause too or it
    // would run ahead of the pictures.
    Audio::SetEffectPaused(_soundChannel, true);
}

void HouseAdView::Dismiss() { Close(); }

// Can be reached from a button, the back key, Dismiss and Tick; _isClosed makes later calls do
// nothing, so Closed is reported at most once.
void HouseAdView::Close() {
    if (_isClosed) {
        return;
    }
    _isClosed = true;
    if (_soundChannel >= 0) {
        Audio::StopEffect(_soundChannel);
        _soundChannel = -1;
    }
    _backKey.Reset();
    if (CurrentView == this) {
        CurrentView = nullptr;
    }
    Node::Destroy(GetNode());
    // Reported last, when the sound has stopped and Current() no longer returns this view. The
    // function is moved into a local so that it stays alive for the whole call. The member is read
    // after Node::Destroy, so this relies on the component outliving that call.
    if (auto closed = std::move(_callbacks.Closed)) {
        closed();
    }
}

void HouseAdView::OpenCreative() {
    // Taps on the creative are ignored while the question is up. A click only reports the address;
    // the ad stays open and a video plays on.
    if (!_clickUrl.empty() && _callbacks.Clicked && !IsAskingToClose()) {
        _callbacks.Clicked(_clickUrl);
    }
}

void HouseAdView::StartSound() {
    // A video without sound gives null here, and no channel is taken.
    if (const std::shared_ptr<AudioClip> sound = _video->Sound()) {
        _soundChannel = Audio::PlayEffect(sound);
    }
}

void HouseAdView::Update() {
    if (!_isClosed) {
        Tick(Time::DeltaTime());
    }
}

void HouseAdView::Tick(double delta) {
    // The controls follow the safe area (the canvas spans the whole screen).
    const Vec2 screen = Screen::Size();
    if (screen.x > 0.0f && screen.y > 0.0f) {
        const Rect safe = Screen::SafeArea();
        // Anchors are fractions of the screen: with a height of 2400 and a safe area from 60 to
        // 2280, they run from 0.025 to 0.95. The size check above avoids dividing by zero.
        _safeArea->SetAnchors({safe.x / screen.x, safe.y / screen.y},
                              {(safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y});
    }
    if (_kind == Kind::Interstitial) {
        _elapsed += delta;
        const bool canClose = CanClose();
        _closeButton->SetActive(canClose);
        // The label's parent is the disc behind the number, so the two are shown and hidden
        // together.
        _closeCountdown->GetNode()->Parent()->SetActive(!canClose);
        if (!canClose) {
            // Rounding up keeps the last second visible as 1: with a delay of 5 and 1.2 elapsed,
            // 3.8 is shown as 4.
            _closeCountdown->SetText(std::to_string(static_cast<int>(std::ceil(_closeDelay - _elapsed))));
        }
        return;
    }

    if (!_isPlaying) {
        const VideoDecoder::State state = _video->CurrentState();
        _waited += delta;
        // The time limit applies only while the decoder is still opening, so one that becomes
        // ready on a late frame still plays. A timeout ends in Closed alone; the Failed callback
        // is kept for a decoder that reports failure.
        if (state == VideoDecoder::State::Failed || (state == VideoDecoder::State::Opening && _waited > StartTimeout)) {
            const std::string reason =
                state == VideoDecoder::State::Failed ? _video->Error() : std::string("it did not start in time");
            Log::Warning("[House ads] the video cannot play: {}", reason);
            if (state == VideoDecoder::State::Failed && _callbacks.Failed) {
                _callbacks.Failed(reason);
            }
            Close();
            return;
        }
        if (state == VideoDecoder::State::Ready) {
            _isPlaying = true;
            _loadingPill->SetActive(false);
            _countdownPill->SetActive(true);
            StartSound();
            // The sound starts now, so the video clock starts at zero too; adding this frame's
            // time would put the pictures ahead of it.
            delta = 0.0;
        }
    }
    if (_isPlaying && !IsAskingToClose()) {
        _elapsed += delta;
        // On null nothing is uploaded and the texture goes on showing the last picture.
        if (const VideoDecoder::Picture* picture = _video->FrameAt(_elapsed)) {
            _videoGraphic->Upload(*picture);
        }
        if (!_isRewardEarned && _video->IsFinished(_elapsed)) {
            // Set before the callback runs, so Rewarded is called at most once. The view stays
            // open afterwards, and from then on PressClose closes it without asking.
            _isRewardEarned = true;
            if (_callbacks.Rewarded) {
                _callbacks.Rewarded();
            }
        }
    }
    if (_isPlaying) {
        // With a duration of 30 and 12.4 elapsed, 17.6 is shown as 18. The lower bound of 0 covers
        // a clock that has run past the stated duration.
        const int left = static_cast<int>(std::ceil(std::max(0.0, _video->Info().Duration - _elapsed)));
        _countdown->SetText(_isRewardEarned ? std::string("Reward earned") : "Reward in " + std::to_string(left) + " s");
    }
}

// Covers a node destroyed without Close: the sound must not outlive the ad. Closed is not reported
// on this path. After a normal Close the channel is already -1, and the pointer check spares a
// newer view.
void HouseAdView::OnDestroy() {
    if (CurrentView == this) {
        CurrentView = nullptr;
    }
    if (_soundChannel >= 0) {
        Audio::StopEffect(_soundChannel);
        _soundChannel = -1;
    }
}

}  // namespace orvia
