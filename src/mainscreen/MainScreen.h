#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"
#include "ui/ViewScene.h"

#include <cstdint>
#include <string>

namespace orvia {

class CategoryRoulette;
class Image;
class LevelsScrollView;
class NavigationBar;
class Node;
class UIButton;
class VerticalLayoutGroup;

// The home of the game, the entry of the scene "Main": from top to bottom a header with the
// started-levels button, the game's name and the settings button (with an attention badge until
// the player has once opened the settings from here), the carousel of category banners, the bar
// of category tabs and the recycling grid of the selected category's levels. A tab or a banner
// switches the category; a level button opens the level (or, for a started one, its information
// popup). The back action asks whether to leave the game (ExitPopup).
//
// The scene is built anew each time the game comes back to it; the screen fills itself from the
// catalogue when it prepares itself (OpenStart, which the main-screen transition awaits before it
// uncovers the screen), so the player sees it complete: the tabs, the banners, the remembered
// category's tab selected and its grid at the row of the level opened last, filled once every
// listed level's progress has been read, so the badges show where the player is. The selected
// category and that level's index are kept for the life of the process (LastSelectedCategory,
// LastSelectedLevel); another category starts at its top. The grid is filled again for the same
// category when the hide-finished setting changes.
//
// Lives on a node of the scene; main thread only.
class MainScreen final : public ViewScene {
public:
    static constexpr const char* SceneName = "Main";

    // Canvas units of the 1080 x 1920 reference screen.
    static constexpr float HeaderHeight = 180.0f;
    static constexpr float HeaderButtonSize = 124.0f;
    static constexpr float HeaderMargin = 40.0f;
    static constexpr float BadgeSize = 34.0f;
    static constexpr float GridTopGap = 28.0f;
    // In landscape the header, the carousel and the tabs stand in a column this wide on the
    // left, and the grid takes the rest of the width from the top to the bottom.
    static constexpr float SideColumnWidth = 760.0f;

    // The scene's builder: camera, canvas and the screen's parts, wired to this component.
    static void Build(Node& root);
    // Registers the pool templates of the screen's elements (tabs, level buttons, banner
    // containers), replacing what was registered under their names; run before the pool is
    // initialised.
    static void RegisterPoolTemplates();

    // The process-wide memory of the screen: the category shown and the index, in its list, of
    // the level whose button was tapped last.
    static const std::string& LastSelectedCategory() { return _lastSelectedCategory; }
    static int LastSelectedLevel() { return _lastSelectedLevel; }
    // Forgets both, as a new process would (tests).
    static void ResetState();

    // --- Parts, set by the builder ------------------------------------------------------
    struct Parts {
        orvia::NavigationBar* navigationBar = nullptr;
        orvia::CategoryRoulette* categoryRoulette = nullptr;
        LevelsScrollView* levelBar = nullptr;
        UIButton* settingsButton = nullptr;
        UIButton* savedGamesButton = nullptr;
        Image* ctaBadge = nullptr;
        // The column of the sections, padded by the safe area's insets.
        VerticalLayoutGroup* layout = nullptr;
    };
    void SetParts(const Parts& parts);
    orvia::NavigationBar* NavigationBar() const { return _navigationBar.Get(); }
    orvia::CategoryRoulette* CategoryRoulette() const { return _categoryRoulette.Get(); }
    LevelsScrollView* LevelBar() const { return _levelBar.Get(); }
    UIButton* SettingsButton() const { return _settingsButton.Get(); }
    UIButton* SavedGamesButton() const { return _savedGamesButton.Get(); }
    Image* CtaBadge() const { return _ctaBadge.Get(); }

    // Whether the grid is being filled (its levels' progress is being read) right now.
    bool IsFillingLevelBar() const { return _isFillingLevelBar; }

    void BackPressed() override;

    // Shows the category `id` (a tab or a banner chose it): nothing when it is shown already;
    // otherwise it is remembered, its tab selected and its grid filled from the top.
    void ChangeCategory(const std::string& id);
    // Opens the settings (closing a popup that is open) and puts the badge away for good.
    void SettingsButtonOnClick();
    // Opens the started-levels popup with the catalogue's started levels.
    void LevelStorageScreenButtonOnClick();
    // The hide-finished setting changed: the grid is filled again (the value itself is read there).
    void OnHidePassedLevelsChanged(bool value);

    // Fills the tabs and the carousel, selects the remembered category (the first one when none
    // is remembered, or the remembered one is gone) and fills its grid.
    Task<> Init();
    // Fills the grid with the levels of `category` once their progress is read, without the
    // finished ones while the hide-finished setting is on, starting at the row of the
    // remembered level. Empties the grid first; a later call supersedes one still running, and
    // closing the screen supersedes them all. Fails with std::out_of_range for a category the
    // catalogue does not hold, and with what a level's progress fails with; the grid stays empty.
    Task<> SetLevelBar(std::string category);

    void OnDestroy() override;

protected:
    void OnLoaded() override;
    Task<> OnOpenStart() override;
    void OnOpenComplete() override;
    void OnCloseStart() override;
    void OnCloseComplete() override;

private:
    // Arranges the sections for the window's shape (one column in portrait; the header, the
    // carousel and the tabs beside the grid in landscape), clear of the safe area's insets.
    void FitSafeArea();
    void ClearContent();
    void UnsubscribeAll();

    static inline std::string _lastSelectedCategory;
    static inline int _lastSelectedLevel = 0;

    Handle<orvia::NavigationBar> _navigationBar;
    Handle<orvia::CategoryRoulette> _categoryRoulette;
    Handle<LevelsScrollView> _levelBar;
    Handle<UIButton> _settingsButton;
    Handle<UIButton> _savedGamesButton;
    Handle<Image> _ctaBadge;
    Handle<VerticalLayoutGroup> _layout;

    ScopedSubscription<std::string> _tabChanged;
    ScopedSubscription<std::string> _bannerChanged;
    ScopedSubscription<> _settingsClicked;
    ScopedSubscription<> _savedGamesClicked;
    ScopedSubscription<bool> _hidePassedLevelsChanged;
    ScopedSubscription<Vec2> _resolutionChanged;

    // Counts the fills of the grid; a fill whose number is no longer the last one shows nothing.
    std::uint64_t _levelBarVersion = 0;
    bool _isFillingLevelBar = false;
    // While Init selects the first tab, ChangeCategory only remembers it: Init fills the grid.
    bool _isSelectingOnInit = false;
    bool _isOpenStarted = false;
};

}  // namespace orvia
