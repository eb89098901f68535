#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "tasks/Task.h"

#include <memory>
#include <vector>

namespace orvia {

class GDPRContext;

// One page of the consent popup. A page fades as a whole: Setup collects its pictures and texts
// and makes them transparent, the open fade shows the page and brings them to full opacity in
// FadeDuration, the close fade takes them back to nothing (the context then hides the page).
// Pages reach the flow (page changes, the end) through their context. Main thread only.
class GDPRStateView : public Component {
public:
    static constexpr float FadeDuration = 0.5f;

    // Remembers the context, collects every image with a sprite and every text below the page
    // and makes them transparent.
    void Setup(const std::shared_ptr<GDPRContext>& context);
    // The context of the opening; null when the popup has closed since.
    std::shared_ptr<GDPRContext> Context() const { return _context.lock(); }

    // Called when the page becomes the one shown, before it fades in.
    virtual void OpenStart() {}
    virtual Task<> OnPlayOpenFadeAsync();
    virtual Task<> OnPlayCloseFadeAsync();

    const std::vector<Handle<Image>>& Images() const { return _images; }
    const std::vector<Handle<Text>>& Texts() const { return _texts; }

private:
    Task<> FadeTo(float alpha);

    std::weak_ptr<GDPRContext> _context;
    std::vector<Handle<Image>> _images;
    std::vector<Handle<Text>> _texts;
};

}  // namespace orvia
