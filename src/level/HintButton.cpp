/*
 * Builds a round button from stacked images and text, and switches its badge between a number and
 * a video picture. Build creates the child nodes, hands them to the component through SetParts and
 * ends with SetCount, which needs those parts in place. SetCount touches only the count text and
 * the badge sprite. Separately, a repeating sequence started in Awake calls Blink, which works on
 * the halo image alone.
 */
#include "level/HintButton.h"

#include "ads/Advertisement.h"
#include "engine/render/FontCache.h"
#include "engine/widgets/Image.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "engine/render/Texture.h"
#include "ui/Theme.h"

#include <SDL_ttf.h>

#include <string>
#include <utility>

namespace orvia {

namespace {

constexpr float FaceSize = 148.0f;
constexpr float BadgeSize = 66.0f;
constexpr float BulbSize = 80.0f;
constexpr float CountSize = 37.0f;
// U+1F4A1 electric light bulb, U+1F3AC clapper board.
constexpr const char* BulbGlyph = "\xF0\x9F\x92\xA1";
constexpr const char* VideoGlyph = "\xF0\x9F\x8E\xAC";

// A colour emoji as a sprite of its own (the badge swaps whole sprites); null without the emoji
// font or a renderer.
std::shared_ptr<const Sprite> GlyphSprite(const char* glyph) {
    TTF_Font* font = FontCache::Emoji();
    if (!font) {
        return nullptr;
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, glyph, SDL_Color{255, 255, 255, 255});
    if (!surface) {
        Log::Warning("[Hint button] The emoji {} could not be drawn: {}", glyph, TTF_GetError());
        return nullptr;
    }
    std::shared_ptr<Texture> texture = Texture::FromSurface(surface);
    // The rendered surface belongs to the caller, so it is freed here, after the texture has been
    // made from it.
    SDL_FreeSurface(surface);
    return Sprite::Create(std::move(texture));
}

Image* AddCircle(Node& node, float size, Color color) {
    node.SetSizeDelta(Vec2(size));
    auto* image = node.AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(size)));
    image->SetColor(color);
    return image;
}

}  // namespace

HintButton* HintButton::Build(Node& node) {
    node.SetSizeDelta(Vec2(ButtonSize));

    // Created first so that the face covers its middle: of 180 units against 148, a rim of 16
    // shows all round.
    Node* halo = node.CreateChild("Indicator");
    Image* indicator = AddCircle(*halo, ButtonSize, Theme::Accent.WithAlpha(0.35f));
    indicator->SetRaycastTarget(false);
    indicator->SetEnabled(false);

    Node* face = node.CreateChild("Face");
    Image* faceImage = AddCircle(*face, FaceSize, Theme::Accent);
    Theme::AddText(*face, "Bulb", BulbGlyph, BulbSize);

    Node* badge = node.CreateChild("Badge");
    badge->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    // Counted from the corner anchor: -66 * 0.5 - 8 = -41 on both axes, half the badge plus a gap
    // of 8.
    badge->SetAnchoredPosition({-BadgeSize * 0.5f - 8.0f, -BadgeSize * 0.5f - 8.0f});
    // White, so neither the round badge nor the video emoji is tinted.
    Image* state = AddCircle(*badge, BadgeSize, Color::White());
    // The emoji sprite takes its proportions from the glyph, which need not be square like the
    // badge.
    state->SetPreserveAspect(true);
    state->SetRaycastTarget(false);
    Text* count = Theme::AddText(*badge, "Count", "", CountSize, FontFace::Bold, Theme::Accent);

    // Read before the first SetCount, which replaces the sprite on this image; the circle would
    // otherwise be lost.
    std::shared_ptr<const Sprite> numberSprite = state->GetSprite();
    std::shared_ptr<const Sprite> adSprite = GlyphSprite(VideoGlyph);
    // The fallback's radius is 66 * 0.25 = 16.5, cut to 16.
    if (!adSprite) {
        // Without the emoji font the empty badge still tells the two states apart by its count.
        adSprite = ShapeTextures::RoundedRect(static_cast<int>(BadgeSize * 0.25f));
    }

    auto* button = node.AddComponent<HintButton>();
    button->SetTargetGraphic(faceImage);
    faceImage->SetMinTouchSize(Theme::FingerSize);
    button->SetPressScale(Theme::ButtonPressScale);
    button->SetParts(indicator, state, count, std::move(numberSprite), std::move(adSprite));
    button->SetCount(0);
    return button;
}

void HintButton::SetParts(Image* indicator, Image* imageStateAd, Text* textStateCount,
                          std::shared_ptr<const Sprite> imageHintNumber, std::shared_ptr<const Sprite> imageHintAd) {
    _indicator = indicator;
    _imageStateAd = imageStateAd;
    _textStateCount = textStateCount;
    _imageHintNumber = std::move(imageHintNumber);
    _imageHintAd = std::move(imageHintAd);
}

// A count of 3 shows "3" on the number sprite; zero or a negative count empties and disables the
// text and shows the ad sprite.
void HintButton::SetCount(std::int32_t count) {
    const bool hasHints = count > 0;
    if (Text* text = _textStateCount.Get()) {
        text->SetEnabled(hasHints);
        text->SetText(hasHints ? std::to_string(count) : std::string());
    }
    if (Image* state = _imageStateAd.Get()) {
        state->SetSprite(hasHints ? _imageHintNumber : _imageHintAd);
    }
}

void HintButton::Awake() {
    UIButton::Awake();
    // A tick on the tween clock rather than in Update: it keeps its pace while the button is
    // hidden and dies with the button.
    _blink = Sequence::Create().AppendInterval(BlinkSeconds).AppendCallback([this] { Blink(); });
    // -1 repeats the sequence without end, so it stops only by being killed or through its link.
    _blink.SetLoops(-1).SetLink(this);
}

void HintButton::OnDestroy() {
    // The callback holds a bare this, so the sequence is killed before the base class tears down.
    _blink.Kill();
    UIButton::OnDestroy();
}

void HintButton::Blink() {
    Image* indicator = _indicator.Get();
    if (!indicator) {
        return;
    }
    const auto rewarded = Advertisement::Rewarded();
    if (!rewarded || !rewarded->IsReady()) {
        indicator->SetEnabled(false);
    }
    if (_isAnimated) {
        indicator->SetEnabled(!indicator->Enabled());
    }
}

}  // namespace orvia
