/*
 * Answers true on Retry and false when closing completes; as the first answer uses up the pending
 * wait, the false after a retry has no effect on it.
 */
#include "app/ServerErrorPopup.h"

#include "engine/core/Node.h"
#include "localization/Keys.h"
#include "ui/LayoutTemplate.h"

namespace orvia {

ServerErrorPopup::ServerErrorPopup()
    : RetryPopup(TemplateName, Look{"\xF0\x9F\x94\xA7",  // wrench
                                    Localization::Keys::Error_Label,
                                    Localization::Keys::Message_ServerError}) {}

VariableViews<View> ServerErrorPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &ServerErrorPopup::Build));
}

void ServerErrorPopup::Build(Node& root) { BuildFrame(*root.AddComponent<ServerErrorPopup>(), root); }

void ServerErrorPopup::OnRetry() {
    // Answered before closing, so the false from OnCloseComplete cannot come first.
    Answer(true);
    Close();
}

void ServerErrorPopup::OnCloseComplete() { Answer(false); }

}  // namespace orvia
