#pragma once

#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "ui/PopupWithData.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <string>

namespace orvia {

class Node;

// What an alert says.
struct NativeDialogText {
    std::string title;
    std::string message;
};

// The alert NativeUIManager::ShowDialog shows: a title, a message and one button labelled "ok"
// that closes it (as do the close button and the backdrop). The texts are the caller's, shown as
// given. The popup manager builds its one instance from Template. Main thread only.
class NativeDialogPopup final : public PopupWithData<NativeDialogText> {
public:
    static constexpr const char* TemplateName = "NativeDialogPopup";
    static constexpr const char* ButtonLabel = "ok";

    static VariableViews<View> Template();
    static void Build(Node& root);

    void SetParts(Text* title, Text* message, UIButton* ok);

protected:
    void OnCreate() override;
    void OnOpenStart() override;

private:
    Handle<Text> _title;
    Handle<Text> _message;
    Handle<UIButton> _ok;
};

}  // namespace orvia
