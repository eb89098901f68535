#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "mainscreen/BaseBarButton.h"
#include "services/CrossPromoItem.h"
#include "ui/IReleasable.h"

namespace orvia {

class Node;

// One promoted game in the cross-promotion popup: a pooled row with the game's icon, its name
// and its description in the current language (again whenever the language changes while it
// shows); a tap opens the game's store page. A name or description key the texts table lacks
// shows as the key, as every missing text does. Main thread only.
class CrossPromoButton final : public BaseBarButton<CrossPromoItem>, public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "CrossPromoButton";
    static constexpr float Height = 184.0f;

    // The pooled element's template: the rounded row, the icon tile on the left, the texts.
    static void Build(Node& node);

    void SetParts(Image* icon, Text* glyph, Text* header, Text* description);
    Text* Header() const { return _tmpHeader.Get(); }
    Text* Description() const { return _tmpDescription.Get(); }
    Image* Icon() const { return _imageButton.Get(); }

    void OnClick() override;
    void OnRelease() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnSetData(const CrossPromoItem& data) override;

private:
    void ShowTexts();

    Handle<Image> _imageButton;
    Handle<Text> _glyph;
    Handle<Text> _tmpHeader;
    Handle<Text> _tmpDescription;
    SubscriptionId _languageChanged = 0;
};

}  // namespace orvia
