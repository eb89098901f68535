#pragma once

#include "content/CategoryData.h"
#include "content/SpriteSource.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "mainscreen/BaseRouletteContainer.h"
#include "tasks/CancellationSource.h"
#include "tasks/Task.h"
#include "ui/UIButton.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace orvia {

class Node;
class Text;

// One banner of the main screen's carousel: a rounded card that shows a category's banner
// picture and raises Click with the category's id when tapped. Given a banner (SetData), it shows
// a turning spinner over a plain card while the picture loads from the cache or the content
// server; a picture that cannot be had is asked for again every RetryDelay of game time until it
// comes or the container is given something else, the spinner turning all the while, so a banner
// that was missing at start-up appears once the server has it again. Loads run in the
// background and never hold up the frame; Clear (and the pool, through OnRelease) cancels the one
// in flight. The container owns the picture it shows and disposes it when it is replaced or
// cleared.
//
// The rounded corners are a ring in the page's background colour laid over the card's square
// corners, so the carousel must sit on the flat Theme::Background. Built by BuildTemplate, the
// pool's template "CategoryContainer"; owned by the pool or, while shown, by the carousel's
// content. Main thread only.
class CategoryContainer final : public BaseRouletteContainer<std::shared_ptr<CategoryData>> {
public:
    static constexpr const char* TemplateName = "CategoryContainer";
    // Canvas units of the 1080-wide reference screen; banners are twice as wide as high.
    static constexpr Vec2 Size{680.0f, 340.0f};
    static constexpr int CornerRadius = 32;
    static constexpr float DefaultRetrySeconds = 3.0f;

    // Fills a pool node with the card, the picture, the spinner, the corner ring and this
    // component.
    static void BuildTemplate(Node& node);

    // The banner was tapped, with its category id (empty when no banner is set).
    Event<std::string> Click;

    // Whether the spinner shows (no picture yet).
    bool IsLoading() const;
    // The picture shown, or nullptr.
    const SpriteSource* Picture() const { return _spriteSource.get(); }
    // Requests for the banner's picture since the last SetData.
    int LoadAttempts() const { return _loadAttempts; }

    // The pause between two requests for a picture that could not be had.
    std::chrono::duration<float> RetryDelay() const { return _retryDelay; }
    void SetRetryDelay(std::chrono::duration<float> delay) { _retryDelay = delay; }

    // The parts, set by the template.
    Image* BannerImage() const { return _image.Get(); }
    void SetImage(Image* image) { _image = image; }
    Node* LoadingPreview() const { return _loadingPreview.Get(); }
    void SetLoadingPreview(Node* spinner) { _loadingPreview = spinner; }
    UIButton* BannerButton() const { return _button.Get(); }
    void SetButton(UIButton* button);
    // The category's name over the picture, and its shadow.
    Text* Title() const { return _title.Get(); }
    void SetTitles(Text* title, Text* shadow);

    // Cancels the load in flight and lets go of the picture.
    void Clear() override;
    // Drops every Click handler, then Clear.
    void OnRelease() override;
    void OnDestroy() override;

protected:
    void OnSetData(const std::shared_ptr<CategoryData>& data) override;

private:
    static Task<> LoadBanner(Handle<CategoryContainer> self, std::shared_ptr<CategoryData> data,
                             std::stop_token token);
    void ShowPicture(std::unique_ptr<SpriteSource> sprite);
    void ShowSpinner(bool isShown);
    void ShowTitle(const CategoryData* data);
    void DisposeSprite();
    void OnClick();

    Handle<Image> _image;
    Handle<Node> _loadingPreview;
    Handle<UIButton> _button;
    Handle<Text> _title;
    Handle<Text> _titleShadow;
    SubscriptionId _buttonClick = 0;
    std::unique_ptr<SpriteSource> _spriteSource;
    std::optional<CancellationSource> _cancellationToken;
    Tween _spin;
    int _loadAttempts = 0;
    std::chrono::duration<float> _retryDelay{DefaultRetrySeconds};
};

}  // namespace orvia
