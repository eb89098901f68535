/*
 * Prepares the level message and sends it with the store link to one shared dialog, which the
 * first share creates unless another was installed before it.
 */
#include "services/FBShare.h"

#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "platform/WebShareDialog.h"

namespace orvia {

namespace {

std::shared_ptr<IShareDialog>& Slot() {
    static std::shared_ptr<IShareDialog> dialog;
    return dialog;
}

IShareDialog& Dialog() {
    // A reference to the slot, not a copy, so the new dialog is kept for later shares.
    std::shared_ptr<IShareDialog>& dialog = Slot();
    if (!dialog) {
        dialog = std::make_shared<WebShareDialog>(GameSettings::ShareUrl());
    }
    return *dialog;
}

}  // namespace

void FBShare::Init() {}

std::string FBShare::LevelMessage(int level) {
    return "I\u2019ve just finished level " + std::to_string(level) + "\n" +
           "Can you beat my record? Try and find out.. #HiddenObjects";
}

void FBShare::ShareFromNormalLevel(int level) { Share(LevelMessage(level)); }

void FBShare::Share(std::string_view message) {
    // Whatever the player does with the dialog, the game goes on as it was.
    Dialog().ShareLink(GameSettings::StoreUrl(), "", std::string(message), [](ShareResult) {});
}

// An emptied slot makes the next share build a web dialog again, reading the share URL afresh.
void FBShare::SetDialog(std::shared_ptr<IShareDialog> dialog) { Slot() = std::move(dialog); }

}  // namespace orvia
