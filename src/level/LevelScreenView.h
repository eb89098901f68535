#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "tasks/CancellationSource.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "input/ITutorialZoom.h"
#include "platform/IAdsSdk.h"
#include "ui/ILevelScreen.h"
#include "ui/ScreenUtility.h"
#include "ui/ViewScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvia {

class BackgroundSafeArea;
class GameView;
class Gameplay;
class HiddenListView;
class HintButton;
class Level;
class Node;
class PremiumHintButton;
class Text;
class UIButton;

// Where the level screen's parts go, in canvas units from the canvas's bottom-left corner (the
// strip and the hint button from the bottom bar's own bottom-left corner). In portrait the top
// bar, the field and the bottom bar (strip, then the hint button) lie one under the other; in
// landscape the field takes the whole height on the left and a column on the right holds the
// top bar (back and counter, one under the other) over the strip, icons two a line, and the hint
// button. Everything keeps out of the safe area's insets and above the banner's band.
struct LevelScreenLayout {
    bool isLandscape = false;
    Rect topBar;
    Rect field;
    Rect bottomBar;
    Rect strip;
    Rect hintButton;

    // The arrangement for a canvas of `canvas` units with `insets` and a banner band of `band`
    // units above the bottom inset.
    static LevelScreenLayout Compute(Vec2 canvas, const ScreenInsets& insets, float band);
};

// The one view of the scene "Level": the playing field (GameView) between a top bar with the back
// button and the found counter and a bottom bar with the strip of items still to find and the
// hint button, the promotional hint button over the field, and room for the banner at the bottom.
// Init, called by the level load transition once the level's content is loaded, makes the rules
// object (Gameplay) for the level, which builds the field and the strip over as many frames as a
// large level takes (the transition's loading indicator stays up until it is done). The screen keeps the
// counter and the hint reminder (the hint button blinks after 10 s without a find) up to date,
// spends or earns hints on the hint buttons' taps, shows the banner, reports the level's start
// and an unfinished exit, and offers the debug commands "LevelEnd" and "MarkItems" while open.
// When the last item is found it stops the reminders, keeps taps away for half a second while the
// find plays out, hides the banner and opens the level end popup (LevelEndPopup).
//
// Made by the scene's builder (Build) for every opened level and destroyed with the scene; the
// level outlives it. Main thread only.
class LevelScreenView final : public ViewScene, public ILevelScreen, public ITutorialZoom {
public:
    static constexpr const char* SceneName = "Level";
    // Screen pixels kept free at the bottom for the banner while one is loaded (the band the ad
    // network draws it in); without a banner the field takes them.
    static constexpr float BannerHeight = IAdsSdk::BannerHeight;
    // Canvas units of the bars.
    static constexpr float TopBarHeight = 130.0f;
    static constexpr float BottomBarHeight = 190.0f;
    static constexpr float BarPadding = 16.0f;
    // Landscape: the width of the right-hand column and the height of its top bar.
    static constexpr float SideColumnWidth = 340.0f;
    static constexpr float SideTopBarHeight = 280.0f;
    static constexpr float HintReminderSeconds = 10.0f;
    // From the last find to the level end popup: the find's claim animation and sound play out.
    static constexpr float LevelEndDelaySeconds = 0.5f;
    static constexpr std::int32_t PremiumHintShowSeconds = 5;
    static constexpr const char* LevelEndCommand = "LevelEnd";
    static constexpr const char* MarkItemsCommand = "MarkItems";

    // Binds the scene "Level" to Build.
    static void Register();
    // The pool templates the screen takes elements of: the strip's icons and the field's item
    // objects, masks and miss marker (at start-up, before Pool::Init).
    static void RegisterPoolTemplates();
    // The scene's builder: camera, canvas, the screen's layout and this component.
    static void Build(Node& root);

    // The parts the layout made.
    struct Parts {
        GameView* view = nullptr;
        UIButton* backButton = nullptr;
        HintButton* hintButton = nullptr;
        PremiumHintButton* buttonPremiumHint = nullptr;
        HiddenListView* list = nullptr;
        Text* itemsText = nullptr;
        Text* levelName = nullptr;
        Node* topBar = nullptr;
        Node* field = nullptr;
        Node* bottomBar = nullptr;
        std::vector<BackgroundSafeArea*> blockers;
    };
    void SetParts(const Parts& parts);

    // Opens the level on this screen: the rules, the field and the strip, and the counter.
    Task<> Init(std::shared_ptr<Level> level) override;
    void BackPressed() override;

    // The taps of the screen's buttons.
    void ButtonBackOnClick();
    // Spends a free hint, or offers a rewarded video for one, or says that none is ready.
    Task<> ButtonHintOnClick();
    // Offers a rewarded video for ConfigManager::PremiumHintReward hints.
    Task<> ButtonPremiumHintOnClick();

    // The debug commands: find every item; highlight the unfound ones.
    void LevelEnd();
    void MarkItems(bool isMarked);

    const std::shared_ptr<Level>& Data() const { return _data; }
    // The rules of the opened level (the zoom tutorial follows them); null while none is open.
    Gameplay* GamePlay() const override { return _gameplay.get(); }
    // The field's node, which the zoom tutorial points at.
    Node* GameContainer() const override;
    GameView* View() const { return _view.Get(); }
    HiddenListView* List() const { return _list.Get(); }
    HintButton* GetHintButton() const { return _hintButton.Get(); }
    PremiumHintButton* ButtonPremiumHint() const { return _buttonPremiumHint.Get(); }
    UIButton* BackButton() const { return _backButton.Get(); }
    Text* ItemsText() const { return _itemsText.Get(); }
    Text* LevelName() const { return _levelName.Get(); }
    // The room the last Resize kept free at the bottom (the banner's band and the bottom inset),
    // in canvas units.
    int BottomPadding() const { return _bottomPadding; }
    // The arrangement the last Resize applied.
    const LevelScreenLayout& Layout() const { return _arrangement; }
    // A hint reminder is pending.
    bool IsHintReminderPending() const { return _hintBlinkDelay.IsRunning(); }
    // The level end sequence runs: the level is complete and its popup not open yet.
    bool IsLevelEnding() const { return _isLevelEnding; }

    ~LevelScreenView() override;
    void OnDestroy() override;

protected:
    void OnLoaded() override;
    Task<> OnOpenStart() override;
    void OnOpenComplete() override;
    void OnCloseStart() override;
    void OnCloseComplete() override;

private:
    void SetHintsCount(std::int32_t count);
    void OnItemFounded(const std::string& id);
    void OnGameRestarted();
    void OnGameComplete();
    // Input blocked, reminders stopped, half a second, banner hidden, then the level end popup.
    Task<> PlayLevelEnd();
    void OnGameStateChanged();
    void StopHintReminder();
    void StartHintReminder();
    void ShowBanner();
    // Fits the screen to the window and the safe area (on load and whenever the window's size
    // changes): keeps the banner's band free and arranges the parts for the window's shape.
    void Resize();
    void ApplyLayout(const LevelScreenLayout& layout);
    void RegisterDebugCommands();
    void UnregisterDebugCommands();
    void UnsubscribeHintsChanged();

    Handle<GameView> _view;
    Handle<UIButton> _backButton;
    Handle<HintButton> _hintButton;
    Handle<PremiumHintButton> _buttonPremiumHint;
    Handle<HiddenListView> _list;
    Handle<Text> _itemsText;
    Handle<Text> _levelName;
    Handle<Node> _topBar;
    Handle<Node> _field;
    Handle<Node> _bottomBar;
    std::vector<Handle<BackgroundSafeArea>> _blockers;
    ScopedSubscription<Vec2> _resolutionChanged;
    LevelScreenLayout _arrangement;
    std::unique_ptr<Gameplay> _gameplay;
    RoutineHandle _hintBlinkDelay;
    std::shared_ptr<Level> _data;
    SubscriptionId _hintsChanged = 0;
    // Cancelled when the screen starts closing: a level end sequence under way stops.
    CancellationSource _levelEndCancellation;
    bool _isLevelEnding = false;
    bool _commandsRegistered = false;
    int _bottomPadding = 0;
    // What the last Resize gave the bottom background piece, which adds each refresh's offset.
    float _bottomOffset = 0.0f;
    // Resize again when a banner arrives or goes.
    ScopedSubscription<> _bannerChanged;
};

}  // namespace orvia
