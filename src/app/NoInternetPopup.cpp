/*
 * Remembers in a flag whether Retry was tapped and passes it to the waiter when closing completes,
 * so a retry and a plain close both give their answer at the same point.
 */
#include "app/NoInternetPopup.h"

#include "engine/core/Node.h"
#include "localization/Keys.h"
#include "ui/LayoutTemplate.h"

namespace orvia {

NoInternetPopup::NoInternetPopup()
    : RetryPopup(TemplateName, Look{"\xF0\x9F\x93\xA1",  // satellite antenna
                                    Localization::Keys::Error_NoInternet,
                                    Localization::Keys::Message_CheckConnection}) {}

VariableViews<View> NoInternetPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &NoInternetPopup::Build));
}

void NoInternetPopup::Build(Node& root) { BuildFrame(*root.AddComponent<NoInternetPopup>(), root); }

void NoInternetPopup::OnRetry() {
    _result = true;
    Close();
}

void NoInternetPopup::OnOpenStart() {
    // The popup is reused, so a retry from the previous opening would otherwise be reported again.
    _result = false;
    RetryPopup::OnOpenStart();
}

void NoInternetPopup::OnCloseComplete() { Answer(_result); }

}  // namespace orvia
