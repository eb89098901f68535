/*
 * Connects Accept to the advertising options, looking up the page and its context at each click,
 * so a click after either is gone does nothing.
 */
#include "services/GDPRSettings.h"

#include "services/GDPRAdvertising.h"
#include "services/GDPRContext.h"

namespace orvia {

void GDPRSettings::SetButtonAccept(UIButton* accept) {
    _buttonAccept = accept;
    if (accept) {
        accept->Click.Subscribe([self = Handle<GDPRSettings>(this)] {
            if (GDPRSettings* page = self.Get()) {
                if (const auto context = page->Context()) {
                    context->SwitchStateTo<GDPRAdvertising>();
                }
            }
        });
    }
}

}  // namespace orvia
