/*
 * Calls each popup class for its template and returns the results as a new list on every call;
 * GameScenes::BuildSplash asks for it only while no popup manager exists.
 */
#include "app/GamePopups.h"

#include "app/ExitPopup.h"
#include "app/NoInternetPopup.h"
#include "app/SaveErrorPopup.h"
#include "app/ServerErrorPopup.h"
#include "level/LevelEndPopup.h"
#include "level/NoAdsPopup.h"
#include "mainscreen/LevelInfoPopup.h"
#include "mainscreen/MyLevelsPopup.h"
#include "services/CrossPromoPopup.h"
#include "services/GDPRPopup.h"
#include "services/NativeDialogPopup.h"
#include "services/ReviewPopup.h"
#include "services/SettingsPopup.h"

namespace orvia {

std::vector<VariableViews<View>> GamePopups::Templates() {
    // The elements of a braced list are const, so the vector copies them: VariableViews<View> has
    // to stay copyable.
    return {
        GDPRPopup::Template(),
        NoInternetPopup::Template(),
        ServerErrorPopup::Template(),
        SaveErrorPopup::Template(),
        SettingsPopup::Template(),
        CrossPromoPopup::Template(),
        ExitPopup::Template(),
        LevelInfoPopup::Template(),
        MyLevelsPopup::Template(),
        LevelEndPopup::Template(),
        NoAdsPopup::Template(),
        ReviewPopup::Template(),
        NativeDialogPopup::Template(),
    };
}

}  // namespace orvia
