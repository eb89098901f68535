#include "platform/HouseAdBanner.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Canvas.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "platform/IAdsSdk.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

HouseAdBanner* CurrentBanner = nullptr;

// Screen pixels.
constexpr float DividerWidth = 1.0f;
constexpr float CreativeMargin = 8.0f;
constexpr Color DividerColor{0.0f, 0.0f, 0.0f, 0.12f};

}  // namespace

HouseAdBanner* HouseAdBanner::Show(const std::vector<SDL_Surface*>& frames, double frameSeconds, Color background,
                                   std::string clickUrl, std::function<void(const std::string&)> clicked) {
    Hide();
    Node* node = SceneManager::PersistentRoot()->CreateChild(std::string(NodeName));
    auto* banner = node->AddComponent<HouseAdBanner>();
    CurrentBanner = banner;
    for (SDL_Surface* frame : frames) {
        if (auto sprite = Sprite::Create(Texture::FromSurface(frame))) {
            banner->_frames.push_back(std::move(sprite));
        }
    }
    banner->_frameSeconds = frameSeconds > 0.0 ? frameSeconds : 4.0;
    banner->_clickUrl = std::move(clickUrl);
    banner->_clicked = std::move(clicked);

    // Canvas units are screen pixels here: the band is measured in them.
    node->AddComponent<Canvas>()->SetSortingOrder(SortingOrder);
    banner->_band = node->CreateChild("Band");
    banner->_band->AddComponent<Image>()->SetColor(background);
    // A hairline along the band's top edge sets it apart from the screen above; the creative
    // keeps its shape inside an even margin, so a band wider or taller than the creative reads
    // as a frame around it.
    Node* divider = banner->_band->CreateChild("Divider");
    divider->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    divider->SetPivot({0.5f, 1.0f});
    divider->SetSizeDelta({0.0f, DividerWidth});
    auto* line = divider->AddComponent<Image>();
    line->SetColor(DividerColor);
    line->SetRaycastTarget(false);
    Node* creative = banner->_band->CreateChild("Creative");
    creative->StretchToParent();
    creative->SetOffsets(Vec2(CreativeMargin), Vec2(-CreativeMargin));
    banner->_creative = creative->AddComponent<Image>(banner->_frames.empty() ? nullptr : banner->_frames.front());
    banner->_creative->SetPreserveAspect(true);
    creative->AddComponent<Button>()->OnClick.Subscribe(WhileAlive(banner, [](HouseAdBanner& self) {
        if (self._clicked && !self._clickUrl.empty()) {
            self._clicked(self._clickUrl);
        }
    }));
    banner->Place();
    return banner;
}

void HouseAdBanner::Hide() {
    if (CurrentBanner) {
        Node::Destroy(CurrentBanner->GetNode());
        CurrentBanner = nullptr;
    }
}

HouseAdBanner* HouseAdBanner::Current() { return CurrentBanner; }

void HouseAdBanner::Place() {
    // The band: full width, BannerHeight pixels, its bottom on the safe area's (y grows upward).
    const Rect safe = Screen::SafeArea();
    _band->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    _band->SetPivot({0.5f, 0.0f});
    _band->SetSizeDelta({0.0f, IAdsSdk::BannerHeight});
    _band->SetAnchoredPosition({0.0f, safe.y});
}

void HouseAdBanner::Update() {
    Place();
    if (_frames.size() < 2) {
        return;
    }
    _shown += Time::DeltaTime();
    const int frame = static_cast<int>(std::fmod(_shown / _frameSeconds, static_cast<double>(_frames.size())));
    if (frame != _frame) {
        _frame = std::clamp(frame, 0, static_cast<int>(_frames.size()) - 1);
        _creative->SetSprite(_frames[static_cast<std::size_t>(_frame)]);
    }
}

void HouseAdBanner::OnDestroy() {
    if (CurrentBanner == this) {
        CurrentBanner = nullptr;
    }
}

}  // namespace orvia
