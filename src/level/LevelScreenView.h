#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "tasks/CancellationSource.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "input/ITutorialZoom.h"
#include "ui/ILevelScreen.h"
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
class VerticalLayoutGroup;

// The one view of the scene "Level": the playing field (GameView) between a top bar with the back
// button and the found counter and a bottom bar with the strip of items still to find and the
// hint button, the promotional hint button over the field, and room for the banner at the bottom.
// Init, called by the level load transition once the level's content is loaded, makes the rules
// object (Gameplay) for the level, which builds the field and the strip. The screen keeps the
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
    // Screen pixels kept free at the bottom for the banner.
    static constexpr float BannerHeight = 168.0f;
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
        VerticalLayoutGroup* layout = nullptr;
        std::vector<BackgroundSafeArea*> blockers;
    };
    void SetParts(const Parts& parts);

    // Opens the level on this screen: the rules, the field and the strip, and the counter.
    void Init(std::shared_ptr<Level> level) override;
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
    // The bottom padding the last Resize gave the screen's layout.
    int BottomPadding() const { return _bottomPadding; }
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
    void Resize();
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
    Handle<VerticalLayoutGroup> _layout;
    std::vector<Handle<BackgroundSafeArea>> _blockers;
    std::unique_ptr<Gameplay> _gameplay;
    RoutineHandle _hintBlinkDelay;
    std::shared_ptr<Level> _data;
    SubscriptionId _hintsChanged = 0;
    // Cancelled when the screen starts closing: a level end sequence under way stops.
    CancellationSource _levelEndCancellation;
    bool _isLevelEnding = false;
    bool _commandsRegistered = false;
    int _bottomPadding = 0;
};

}  // namespace orvia
