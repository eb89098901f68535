#pragma once

#include "platform/IShareDialog.h"

#include <memory>
#include <string>
#include <string_view>

namespace orvia {

// Posting a link to the game's store page (the setting store_url) with a prepared message through
// the social network's share dialog (the installed IShareDialog; on the desktop a WebShareDialog
// on the setting share_url). The outcome is not reported anywhere. No flow of the game shares yet.
// Static; main thread only.
class FBShare {
public:
    // The start hook after the first scene has loaded; the desktop dialog needs no connection.
    static void Init();
    // Shares "I’ve just finished level N" and the challenge below it.
    static void ShareFromNormalLevel(int level);
    static void Share(std::string_view message);
    // The message ShareFromNormalLevel shares.
    static std::string LevelMessage(int level);

    // The dialog the shares go to (tests install a fake); nullptr goes back to the web dialog.
    static void SetDialog(std::shared_ptr<IShareDialog> dialog);
};

}  // namespace orvia
