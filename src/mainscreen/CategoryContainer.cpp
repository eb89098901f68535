/*
 * Builds the banner card's node tree and runs its life as a pooled element. A new item cancels the
 * load before it, turns the spinner on and starts a coroutine, which ends by handing a sprite to
 * ShowPicture or pauses and asks again. That coroutine can outlast the item and the card, so it
 * holds a handle and a stop token and checks both after the awaited load. The card owns the sprite
 * source while the Image only displays its data, so replacing or clearing a picture goes through
 * DisposeSprite.
 */
#include "mainscreen/CategoryContainer.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/widgets/Selectable.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Text.h"
#include "localization/Texts.h"
#include "localization/UITextLocalizer.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TasksUtils.h"
#include "ui/Theme.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace orvia {

namespace {

// The ring that rounds the card's corners reaches this far beyond the card. It must be at least
// 0.42 of the corner radius to cover a square corner, and stay below the carousel's gap so it
// never reaches the neighbour.
constexpr int RingWidth = 16;

constexpr float SpinnerSize = 96.0f;
constexpr float SpinnerDotSize = 18.0f;
constexpr int SpinnerDots = 8;
constexpr float SpinSeconds = 1.6f;
constexpr float PressScale = 0.98f;

// The category's name on the left of the picture, as large as fits there, white with a soft drop.
constexpr float TitleLeft = 0.06f;
// Both bounds are fractions of the card's width: on a 680-unit card the name runs from about 41 to
// 394, leaving it some 354 units.
constexpr float TitleRight = 0.58f;
constexpr float TitleSize = 84.0f;
constexpr float TitleMinSize = 40.0f;
constexpr Vec2 TitleShadowOffset{4.0f, -5.0f};
constexpr Color TitleShadow = Color::Rgb(10, 10, 10, 0.55f);

// Passing the same offset for both corners moves the area without resizing it, so the shadow fits
// its text at the same size as the title. With {4, -5} it lands 4 units right and 5 down.
Text* AddTitle(Node& parent, const char* name, Color color, Vec2 offset) {
    Node* area = parent.CreateChild(name);
    area->SetAnchors({TitleLeft, 0.0f}, {TitleRight, 1.0f});
    area->SetOffsets(offset, offset);
    Text* text = Theme::AddText(*area, "Text", std::string(), TitleSize, FontFace::Bold, color, TextAnchor::MiddleLeft);
    text->SetBestFit(true);
    text->SetBestFitMinSize(TitleMinSize);
    text->SetLineSpacing(0.9f);
    return text;
}

// The same trailing ring of dots as the loading indicator's, smaller.
Node* BuildSpinner(Node& parent) {
    Node* spinner = parent.CreateChild("Loading");
    spinner->SetSizeDelta(Vec2(SpinnerSize));
    // Keeps the first, largest dot inside the box: (96 - 18) / 2 = 39, and 39 plus the dot's own
    // radius of 9 is half of 96.
    const float radius = (SpinnerSize - SpinnerDotSize) * 0.5f;
    for (int i = 0; i < SpinnerDots; ++i) {
        // Dot 0 sits at the top and the others follow counter-clockwise in steps of 45 degrees
        // (dot 1 at 135). As ShowSpinner turns the ring clockwise, the largest dot leads and the
        // fading ones trail.
        const float angle = 90.0f + 360.0f * static_cast<float>(i) / SpinnerDots;
        const float radians = angle * std::numbers::pi_v<float> / 180.0f;
        Node* dot = spinner->CreateChild("Dot" + std::to_string(i));
        // The last of the 8 dots comes out at 65% size (11.7 units) and 0.23 alpha. The alpha step
        // of 0.11 allows at most 10 dots; an eleventh would go below zero.
        dot->SetSizeDelta(Vec2(SpinnerDotSize * (1.0f - 0.05f * static_cast<float>(i))));
        dot->SetAnchoredPosition({radius * std::cos(radians), radius * std::sin(radians)});
        auto* image = dot->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(SpinnerDotSize)));
        image->SetColor(Theme::Accent.WithAlpha(1.0f - 0.11f * static_cast<float>(i)));
        image->SetRaycastTarget(false);
    }
    spinner->SetActive(false);
    return spinner;
}

}  // namespace

// Builds the parts from back to front, then adds the component that drives them. The images above
// the card are taken out of raycasting, so they don't catch the tap meant for it.
void CategoryContainer::BuildTemplate(Node& node) {
    node.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    node.SetPivot({0.5f, 0.5f});
    node.SetSizeDelta(Size);

    // The plain card under the picture is what catches the tap, loaded or not.
    auto* card = node.AddComponent<Image>(ShapeTextures::RoundedRect(CornerRadius));
    card->SetType(Image::Type::Sliced);
    card->SetColor(Theme::Track);

    Node* picture = node.CreateChild("Image");
    picture->StretchToParent();
    auto* image = picture->AddComponent<Image>();
    image->SetRaycastTarget(false);
    // The name shows with the picture, on its darker left side.
    Text* shadow = AddTitle(*picture, "TitleShadow", TitleShadow, TitleShadowOffset);
    Text* title = AddTitle(*picture, "Title", Theme::Surface, Vec2(0.0f));
    picture->SetActive(false);

    Node* spinner = BuildSpinner(node);

    Node* frame = node.CreateChild("Frame");
    frame->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // Grows the frame by 16 units on each side, to 712 by 372. The outline's outer radius of 48
    // less its width of 16 leaves an inner radius of 32, which matches the card's corners.
    frame->SetOffsets(Vec2(-static_cast<float>(RingWidth)), Vec2(static_cast<float>(RingWidth)));
    auto* ring = frame->AddComponent<Image>(ShapeTextures::RoundedOutline(CornerRadius + RingWidth, RingWidth));
    ring->SetType(Image::Type::Sliced);
    ring->SetColor(Theme::Background);
    ring->SetRaycastTarget(false);

    auto* button = node.AddComponent<UIButton>();
    button->SetTargetGraphic(card);
    button->SetTransition(SelectableTransition::None);
    button->SetPressScale(PressScale);

    // Comes last because its setters take the parts made above; SetButton also subscribes to the
    // button's Click.
    auto* container = node.AddComponent<CategoryContainer>();
    container->SetImage(image);
    container->SetLoadingPreview(spinner);
    container->SetButton(button);
    container->SetTitles(title, shadow);
}

void CategoryContainer::SetTitles(Text* title, Text* shadow) {
    _title = title;
    _titleShadow = shadow;
}

void CategoryContainer::ShowTitle(const CategoryData* data) {
    // Bound to the category's name in the table, so it follows a change of language; a category
    // the table does not name shows its picture alone.
    const std::string key = data ? "CategoryName_" + data->Id() : std::string();
    // Both texts must take the same branch below, or the shadow would show another name than the
    // title.
    const bool isNamed = data && Localization::Texts::ContainsKey(key);
    for (Text* text : {_title.Get(), _titleShadow.Get()}) {
        if (!text) {
            continue;
        }
        if (isNamed) {
            Localization::UITextLocalizer::Bind(text, key);
            continue;
        }
        // The card is reused, so a binding from an earlier category may still be there. Its key
        // goes before the text is emptied, so that a change of language does not bring the old
        // name back.
        if (auto* binding = text->GetNode()->GetComponent<Localization::UITextLocalizer>()) {
            binding->ClearKey();
        }
        text->SetText(std::string());
    }
}

// Reads the spinner's own active flag, so a card under an inactive parent can still count as
// loading. Without a spinner the answer is false, even while a load runs.
bool CategoryContainer::IsLoading() const {
    const Node* spinner = _loadingPreview.Get();
    return spinner && spinner->ActiveSelf();
}

// Moves the subscription from the old button to the new one; an id of 0 stands for none. Setting
// the same button again is harmless, as it is unsubscribed before it is subscribed.
void CategoryContainer::SetButton(UIButton* button) {
    if (UIButton* old = _button.Get()) {
        old->Click.Unsubscribe(_buttonClick);
    }
    _buttonClick = 0;
    _button = button;
    if (button) {
        _buttonClick = button->Click.Subscribe(WhileAlive(this, &CategoryContainer::OnClick));
    }
}

void CategoryContainer::OnSetData(const std::shared_ptr<CategoryData>& data) {
    // A load still running for the banner shown before must not land on this one.
    if (_cancellationToken) {
        _cancellationToken->Cancel();
        _cancellationToken.reset();
    }
    ShowSpinner(true);
    DisposeSprite();
    _loadAttempts = 0;
    ShowTitle(data.get());
    // Without an item no request starts: LoadAttempts stays 0 and the spinner turns until the next
    // SetData or Clear.
    if (!data) {
        return;
    }
    // Linking lets either side end the load: this card through its own source, or MainThreadHelper
    // through its dispose token.
    _cancellationToken.emplace(CancellationSource::CreateLinked({MainThreadHelper::DisposeToken()}));
    const Task<> load = LoadBanner(Handle<CategoryContainer>(this), data, _cancellationToken->Token());
    TasksUtils::AvoidUnobserved(load);
}

// Asks for the picture until one comes, the token stops or the card is gone. The parameters are
// taken by value because a coroutine keeps its own copies across suspensions; a reference to the
// caller's data could dangle. Two failures followed by a picture give three attempts and one
// warning.
Task<> CategoryContainer::LoadBanner(Handle<CategoryContainer> self, std::shared_ptr<CategoryData> data,
                                     std::stop_token token) {
    bool hasWarned = false;
    while (!token.stop_requested()) {
        if (CategoryContainer* container = self.Get()) {
            ++container->_loadAttempts;
        } else {
            co_return;
        }
        Task<std::unique_ptr<SpriteSource>> load = data->GetSprite(token);
        std::unique_ptr<SpriteSource> sprite = co_await load;
        // The card may have been destroyed during the await, so the handle is resolved again
        // instead of keeping a pointer from before it.
        CategoryContainer* container = self.Get();
        if (token.stop_requested() || !container) {
            // A sprite that arrives too late has no other owner, so it is disposed here.
            if (sprite) {
                sprite->Dispose();
            }
            co_return;
        }
        // A sprite that is already disposed counts as a failure, just like a null one, and leads
        // to another try.
        if (sprite && !sprite->IsDisposed()) {
            container->ShowPicture(std::move(sprite));
            co_return;
        }
        if (sprite) {
            sprite->Dispose();
        }
        // Read afresh after each failure, so a call to SetRetryDelay takes effect from the next
        // pause.
        const std::chrono::duration<float> delay = container->_retryDelay;
        if (!hasWarned) {
            // Once per banner shown: a server that stays away would otherwise fill the log.
            hasWarned = true;
            Log::Warning("[Banner] No picture for banner {0}; asking again every {1} s", data->Id(), delay.count());
        }
        // A stop requested during the pause is caught by the loop's condition, before another
        // request goes out.
        co_await Delay(delay, token);
    }
}

// Takes ownership of a non-null sprite. The old picture goes first, because DisposeSprite also
// empties the Image and would wipe a sprite set before it.
void CategoryContainer::ShowPicture(std::unique_ptr<SpriteSource> sprite) {
    DisposeSprite();
    _spriteSource = std::move(sprite);
    if (Image* image = _image.Get()) {
        image->SetSprite(_spriteSource->Data());
        image->GetNode()->SetActive(true);
    }
    ShowSpinner(false);
}

void CategoryContainer::ShowSpinner(bool isShown) {
    Node* spinner = _loadingPreview.Get();
    if (!spinner) {
        return;
    }
    if (isShown) {
        spinner->SetActive(true);
        // A spinner that is already turning keeps its tween, so a new item neither restarts the
        // turn nor stacks a second one on it. One turn in 1.6 s is 225 degrees a second.
        if (!_spin.IsActive()) {
            // Clockwise is a negative turn in the y-up canvas.
            _spin = Tweens::Rotation(spinner, -360.0f, SpinSeconds)
                        .SetRelative()
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Restart);
        }
        return;
    }
    // The tween loops without end, so it has to be killed; hiding the node is no substitute.
    _spin.Kill();
    spinner->SetActive(false);
}

// Can be called with no picture shown. The Image lets go of the sprite before its source is
// disposed, so it is not left pointing at released data. Hiding its node hides the titles under it
// too.
void CategoryContainer::DisposeSprite() {
    if (Image* image = _image.Get()) {
        image->SetSprite(nullptr);
        image->GetNode()->SetActive(false);
    }
    if (_spriteSource) {
        _spriteSource->Dispose();
        _spriteSource.reset();
    }
}

void CategoryContainer::OnClick() {
    if (!Click.HasSubscribers()) {
        return;
    }
    const std::shared_ptr<CategoryData>& data = Data();
    Click.Invoke(data ? data->Id() : std::string());
}

// The title texts and the attempt count stay as they were until the next SetData; the titles are
// out of sight with the picture's node.
void CategoryContainer::Clear() {
    if (_cancellationToken) {
        _cancellationToken->Cancel();
        _cancellationToken.reset();
    }
    DisposeSprite();
    ShowSpinner(false);
}

// The base stops the node's tweens and calls the virtual Clear, which runs the override above. The
// card's own subscription to its button stays, so taps still work for the next taker.
void CategoryContainer::OnRelease() {
    Click.Clear();
    BaseRouletteContainer::OnRelease();
}

// Cancelling makes a load that finishes later dispose its own sprite in LoadBanner. Unlike Clear,
// this leaves the Image and spinner nodes untouched.
void CategoryContainer::OnDestroy() {
    if (_cancellationToken) {
        _cancellationToken->Cancel();
        _cancellationToken.reset();
    }
    if (_spriteSource) {
        _spriteSource->Dispose();
        _spriteSource.reset();
    }
    if (UIButton* button = _button.Get()) {
        button->Click.Unsubscribe(_buttonClick);
    }
}

}  // namespace orvia
