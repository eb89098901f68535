/*
 * Lays out the rating question and turns the player's click into one boolean for whoever waits.
 * Build creates the frame and hands its buttons to the popup, and OnCreate then wires their clicks
 * to Choose. Choose records the choice and starts the closing, while OnCloseComplete hands the
 * recorded value to the task from WaitForResult.
 */
#include "services/ReviewPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "localization/Keys.h"
#include "localization/Texts.h"
#include "localization/UITextLocalizer.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

#include <utility>

namespace orvia {

using Localization::Keys;
using Localization::Texts;
using Localization::UITextLocalizer;

VariableViews<View> ReviewPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &ReviewPopup::Build));
}

void ReviewPopup::Build(Node& root) {
    auto* popup = root.AddComponent<ReviewPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xE2\xAD\x90";  // star
    layout.title = Texts::Review_Title();
    layout.message = Texts::Review_Message();
    layout.primaryLabel = Texts::Button_RateNow();
    layout.secondaryLabel = Texts::Button_NotNow();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetButtons(frame.primary, frame.secondary);
    UITextLocalizer::Bind(frame.title, Keys::Review_Title);
    UITextLocalizer::Bind(frame.message, Keys::Review_Message);
    for (const auto& [button, key] : {std::pair{frame.primary, Keys::Button_RateNow},
                                      std::pair{frame.secondary, Keys::Button_NotNow}}) {
        Text* label = Theme::ButtonLabel(button);
        if (!label) {
            continue;
        }
        // Some languages have long words for these; they shrink rather than touch the edges.
        label->SetBestFit(true);
        label->SetBestFitMinSize(28.0f);
        label->GetNode()->SetOffsets({24.0f, 0.0f}, {-24.0f, 0.0f});
        UITextLocalizer::Bind(label, key);
    }
}

void ReviewPopup::SetButtons(UIButton* rateNow, UIButton* notNow) {
    _rateNow = rateNow;
    _notNow = notNow;
}

Task<bool> ReviewPopup::WaitForResult() {
    // emplace destroys the previous source, so that one is answered before it goes.
    if (_answer) {
        _answer->TrySetResult(false);
    }
    _answer.emplace();
    return _answer->Task();
}

void ReviewPopup::OnCreate() {
    if (UIButton* rateNow = _rateNow.Get()) {
        // The lambda keeps a Handle and looks the popup up at click time; when that gives null,
        // the click does nothing.
        rateNow->Click.Subscribe([self = Handle<ReviewPopup>(this)] {
            if (ReviewPopup* popup = self.Get()) {
                popup->Choose(true);
            }
        });
    } else {
        Log::Error("[ReviewPopup] No rate button");
    }
    if (UIButton* notNow = _notNow.Get()) {
        notNow->Click.Subscribe([self = Handle<ReviewPopup>(this)] {
            if (ReviewPopup* popup = self.Get()) {
                popup->Choose(false);
            }
        });
    }
}

// The same instance opens again, so a yes from an earlier opening must not answer one the player
// merely dismisses.
void ReviewPopup::OnOpenStart() { _rateNowChosen = false; }

void ReviewPopup::Choose(bool rateNow) {
    // Stored before Close, because OnCloseComplete reads it as the answer.
    _rateNowChosen = rateNow;
    Close();
}

void ReviewPopup::OnCloseComplete() {
    // Without a waiter there is nothing to answer. The reset leaves no settled source behind for
    // the next WaitForResult.
    if (_answer) {
        _answer->TrySetResult(_rateNowChosen);
        _answer.reset();
    }
}

}  // namespace orvia
