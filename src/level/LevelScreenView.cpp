/*
 * Builds the level screen's node tree, sizes it for the window, and runs one level on it from
 * opening to the end popup. Build makes the nodes and hands them over through SetParts, OnLoaded
 * connects the buttons and the resize sources, and Init creates the Gameplay whose events drive
 * the counter, the hint reminder and the end sequence. Opening subscribes to the hint count and
 * shows the banner; closing takes these back and releases the level's content. Work that waits on
 * a video, a delay or a loading level holds a Handle to the screen, since the screen can go
 * meanwhile. Sizes come from LevelScreenLayout::Compute, which does only arithmetic, and
 * ApplyLayout writes them to the nodes.
 */
#include "level/LevelScreenView.h"

#include "ads/Advertisement.h"
#include "analytics/AnalyticsEvents.h"
#include "app/ConfigManager.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "input/ZoomHandView.h"
#include "level/GameView.h"
#include "level/Gameplay.h"
#include "level/HiddenLevelItem.h"
#include "level/HiddenListItem.h"
#include "level/HiddenListView.h"
#include "level/HintButton.h"
#include "level/LevelEndPopup.h"
#include "level/NoAdsPopup.h"
#include "level/PremiumHintButton.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "mainscreen/MainScreen.h"
#include "platform/DebugConsole.h"
#include "save/PlayerData.h"
#include "save/PlayerGlobalSettings.h"
#include "tasks/Awaitables.h"
#include "tasks/DelayCall.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "ui/BackgroundSafeArea.h"
#include "ui/Blocker.h"
#include "ui/MainScreenTransition.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/ScreenUtility.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace orvia {

namespace {

constexpr const char* LogTag = "[Level screen]";

constexpr float BackButtonWidth = 240.0f;
constexpr float BackButtonHeight = 96.0f;
// Used in two places: Build takes half the height as the pill's corner radius, and ApplyLayout
// sets the size again for each orientation. Changing the height here changes both.
constexpr Vec2 CounterSize{280.0f, 96.0f};
constexpr float CounterTextSize = 54.0f;
constexpr float PremiumHintMargin = 36.0f;

// A scenery piece of the screen between its layout and a screen edge, under the layout.
BackgroundSafeArea* AddBackground(Node& canvas, const char* name, BGType type, Color color) {
    // Stretches the piece along one screen edge with no height of its own: anchors and pivot sit
    // at y = 1 for the top piece and y = 0 for the bottom one. It takes no raycasts, so it can't
    // catch a tap meant for the layout.
    Node* node = canvas.CreateChild(name);
    const bool top = type == BGType::Top;
    node->SetAnchors({0.0f, top ? 1.0f : 0.0f}, {1.0f, top ? 1.0f : 0.0f});
    node->SetPivot({0.5f, top ? 1.0f : 0.0f});
    node->SetSizeDelta({0.0f, 0.0f});
    auto* image = node->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
    auto* piece = node->AddComponent<BackgroundSafeArea>();
    piece->SetType(type);
    return piece;
}

// The number sent with most of this screen's analytics events, read afresh at each call so that an
// event sent after a wait carries the current count.
std::int32_t StartedLevels() { return DataMap::StartedLevelsCount(); }

}  // namespace

void LevelScreenView::Register() { SceneManager::Register(SceneName, &LevelScreenView::Build); }

// Registers the templates for the strip's items, the field's own pooled pieces and the zoom hand,
// so that Pool can build them by name.
void LevelScreenView::RegisterPoolTemplates() {
    Pool::RegisterTemplate<HiddenListItem>(HiddenListItem::TemplateName, &HiddenListItem::Build);
    GameView::RegisterPoolTemplates();
    Pool::RegisterTemplate<ZoomHandView>(ZoomHandView::TemplateName, &ZoomHandView::Build);
}

// Creates the whole tree with its parts still unplaced, gathers pointers to them in Parts, and
// adds the view component last, when there is something to hand to it.
void LevelScreenView::Build(Node& root) {
    Node* canvas = Theme::BuildSceneCanvas(root);

    Parts parts;
    // Both pieces go into the blockers list, which Resize walks to refresh them whenever the
    // insets or the banner change.
    parts.blockers.push_back(AddBackground(*canvas, "TopBackground", BGType::Top, Theme::Background));
    parts.blockers.push_back(AddBackground(*canvas, "BottomBackground", BGType::Bottom, Theme::Surface));

    // The bars and the field are placed by Resize, for the window's shape.
    Node* screen = canvas->CreateChild("LevelScreen");
    screen->StretchToParent();
    // Anchors and pivot at the parent's bottom left corner make the anchored position and size
    // delta equal to a Rect's min and size. ApplyLayout depends on this when it copies the
    // computed rects straight into the nodes.
    const auto place = [](Node& node) {
        node.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        node.SetPivot({0.0f, 0.0f});
    };

    // Top bar: back and the counter (side by side in portrait, one under the other in
    // landscape), and the (hidden) level name.
    Node* top = screen->CreateChild("TopBar");
    place(*top);
    parts.topBar = top;
    parts.backButton = Theme::BuildButton(*top, "Back", Localization::Texts::Button_Back(),
                                          Theme::ButtonStyle::Secondary);
    // The label gets its text at once from Texts above; the binding to the key then keeps it in
    // step with the language.
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(parts.backButton), Localization::Keys::Button_Back);
    Node* counter = top->CreateChild("Counter");
    counter->SetSizeDelta(CounterSize);
    // The radius is half the height, 96 * 0.5 = 48, which rounds the ends fully. Sliced drawing
    // keeps those ends in shape when the landscape column makes the counter wider.
    auto* pill = counter->AddComponent<Image>(ShapeTextures::RoundedRect(static_cast<int>(CounterSize.y * 0.5f)));
    pill->SetType(Image::Type::Sliced);
    pill->SetColor(Theme::Surface);
    pill->SetRaycastTarget(false);
    parts.itemsText = Theme::AddText(*counter, "Items", "0/0", CounterTextSize, FontFace::Bold, Theme::Ink);
    Node* name = top->CreateChild("LevelName");
    name->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    name->SetPivot({0.5f, 1.0f});
    name->SetSizeDelta({0.0f, 50.0f});
    parts.levelName = Theme::AddText(*name, "Text", "", Theme::BodySize, FontFace::Regular, Theme::InkSoft);

    // The field takes what the bars leave; it grows with the zoom up to this area.
    Node* field = screen->CreateChild("Field");
    place(*field);
    parts.field = field;
    Node* viewNode = field->CreateChild("GameView");
    viewNode->StretchToParent();
    parts.view = GameView::BuildLayout(*viewNode);
    // Over the field, bottom right; inactive until the screen has opened.
    Node* premium = field->CreateChild("PremiumHint");
    premium->SetAnchors({1.0f, 0.0f}, {1.0f, 0.0f});
    premium->SetPivot({0.5f, 0.5f});
    // The pivot is the button's centre, so half its size is added to the margin: the button's
    // right and bottom edges end up 36 units inside the field's corner.
    premium->SetAnchoredPosition({-PremiumHintMargin - PremiumHintButton::ButtonSize * 0.5f,
                                  PremiumHintMargin + PremiumHintButton::ButtonSize * 0.5f});
    parts.buttonPremiumHint = PremiumHintButton::Build(*premium);
    premium->SetActive(false);

    // Bottom bar: the strip and the hint button.
    Node* bottom = screen->CreateChild("BottomBar");
    place(*bottom);
    parts.bottomBar = bottom;
    Node* strip = bottom->CreateChild("Strip");
    place(*strip);
    parts.list = HiddenListView::Build(*strip);
    Node* hint = bottom->CreateChild("HintButton");
    parts.hintButton = HintButton::Build(*hint);
    place(*hint);

    auto* view = screen->AddComponent<LevelScreenView>();
    // Has to happen before OnLoaded, which finds the buttons through the handles stored here and
    // skips those that are empty.
    view->SetParts(parts);
}

// Keeps the parts as handles, so each use checks whether the node still exists. The blockers are
// cleared first, so a second call replaces them and doesn't add to them.
void LevelScreenView::SetParts(const Parts& parts) {
    _view = parts.view;
    _backButton = parts.backButton;
    _hintButton = parts.hintButton;
    _buttonPremiumHint = parts.buttonPremiumHint;
    _list = parts.list;
    _itemsText = parts.itemsText;
    _levelName = parts.levelName;
    _topBar = parts.topBar;
    _field = parts.field;
    _bottomBar = parts.bottomBar;
    _blockers.clear();
    for (BackgroundSafeArea* blocker : parts.blockers) {
        _blockers.emplace_back(blocker);
    }
}

LevelScreenView::~LevelScreenView() = default;

Node* LevelScreenView::GameContainer() const {
    GameView* view = _view.Get();
    return view ? view->GetNode() : nullptr;
}

// --- Lifecycle ----------------------------------------------------------------------------------

void LevelScreenView::OnLoaded() {
    // The name is filled in by Init but stays hidden from here on.
    if (Text* name = _levelName.Get()) {
        name->GetNode()->SetActive(false);
    }
    // The button callbacks and the two global events capture this handle and not the bare pointer,
    // and do nothing once the screen is gone.
    const Handle<LevelScreenView> self(this);
    if (UIButton* back = _backButton.Get()) {
        back->Click.Subscribe(WhileAlive(this, &LevelScreenView::ButtonBackOnClick));
    }
    if (HintButton* hint = _hintButton.Get()) {
        hint->Click.Subscribe([self] {
            if (LevelScreenView* screen = self.Get()) {
                // The click handler can't await the coroutine, so the task is handed to
                // AvoidUnobserved and runs on its own.
                TasksUtils::AvoidUnobserved(screen->ButtonHintOnClick());
            }
        });
    }
    if (PremiumHintButton* premium = _buttonPremiumHint.Get()) {
        premium->Click.Subscribe([self] {
            if (LevelScreenView* screen = self.Get()) {
                TasksUtils::AvoidUnobserved(screen->ButtonPremiumHintOnClick());
            }
        });
        premium->Setup(PremiumHintShowSeconds, ConfigManager::PromoHintInterval(), ConfigManager::PremiumHintReward);
    }
    // A resized window and a banner that appears or goes both change the space left for the field,
    // so both lead to Resize. OnDestroy resets the two subscriptions.
    _resolutionChanged = ScopedSubscription<Vec2>(ScreenUtility::ResolutionChanged(), [self](Vec2) {
        if (LevelScreenView* screen = self.Get()) {
            screen->Resize();
        }
    });
    _bannerChanged = ScopedSubscription<>(Advertisement::BannerChanged(), [self] {
        if (LevelScreenView* screen = self.Get()) {
            screen->Resize();
        }
    });
    // The first placement; without it the bars and the field would keep the sizes Build left them
    // with until the window or the banner changed.
    Resize();
}

// Binds a level to the screen and starts its rules. A null level or a missing field or strip is
// logged and changes nothing, so an earlier game stays as it was.
Task<> LevelScreenView::Init(std::shared_ptr<Level> level) {
    GameView* view = _view.Get();
    HiddenListView* list = _list.Get();
    if (!level || !view || !list) {
        Log::Error("{} Init without a level or the screen's field and strip", LogTag);
        co_return;
    }
    // A former game has to let go of the field and the strip before the new one is created on the
    // same two objects.
    if (_gameplay) {
        _gameplay->Clear();
        _gameplay.reset();
    }
    _data = std::move(level);
    if (Text* name = _levelName.Get()) {
        name->SetText(_data->Name());
    }
    // The field fits the picture into the rect it has now: settle the layout first.
    LayoutRebuilder::ForceRebuildLayoutImmediate(GetNode());
    // Creating the game can suspend, and the screen may be destroyed before it resumes. No member
    // may be touched after the wait until this handle has been checked.
    Handle<LevelScreenView> self(this);
    Task<std::unique_ptr<Gameplay>> creating = Gameplay::Create(*view, *list, _data);
    std::unique_ptr<Gameplay> gameplay = co_await creating;
    // If creation gives no game, _data is already set but _gameplay stays empty; the hint button
    // then returns early.
    if (!self.Get() || !gameplay) {
        co_return;
    }
    _gameplay = std::move(gameplay);
    // Capturing this is enough here: the events belong to the Gameplay, which this screen owns.
    _gameplay->Changed.Subscribe([this](const std::string& id) { OnItemFounded(id); });
    _gameplay->Completed.Subscribe([this] { OnGameComplete(); });
    _gameplay->Restarted.Subscribe([this] { OnGameRestarted(); });
    // Shows the starting count, for example 0/12 for a new level or 5/12 for a continued one, and
    // starts the first reminder countdown.
    OnGameStateChanged();
}

Task<> LevelScreenView::OnOpenStart() {
    // Dropping an earlier subscription first keeps a repeated opening from leaving two handlers
    // behind. The count is then set by hand, because the event reports changes and not the present
    // value.
    UnsubscribeHintsChanged();
    _hintsChanged = PlayerData::HintsChanged().Subscribe([this](std::int32_t count) { SetHintsCount(count); });
    SetHintsCount(PlayerData::HintsCount());
    return Task<>::CompletedTask();
}

// Runs what should wait until the screen is fully shown: the premium hint, the analytics event,
// the banner and the debug commands.
void LevelScreenView::OnOpenComplete() {
    if (ConfigManager::IsPromoHintEnabled()) {
        if (PremiumHintButton* premium = _buttonPremiumHint.Get()) {
            premium->GetNode()->SetActive(true);
            premium->Play();
        }
    }
    if (_data) {
        // One found item is enough to count as continuing; with none found the level is reported
        // as started, even if it was opened before.
        if (_data->Progress().FoundedCount() > 0) {
            AnalyticsEvents::LevelContinue(StartedLevels(), _data->Name());
        } else {
            AnalyticsEvents::LevelStarted(StartedLevels(), _data->Name());
        }
    }
    ShowBanner();
    RegisterDebugCommands();
}

void LevelScreenView::OnCloseStart() {
    // Cancels an end sequence still in its delay, so that PlayLevelEnd returns its blocker and
    // doesn't open the popup over a screen that is leaving.
    _levelEndCancellation.Cancel();
    if (const auto banner = Advertisement::Banner()) {
        banner->Hide();
    }
    UnregisterDebugCommands();
}

// Releases the level once the screen is out of sight: the reminder first, then the level's
// resources, the field and the rules. _data itself is kept.
void LevelScreenView::OnCloseComplete() {
    StopHintReminder();
    if (_data) {
        _data->Resources().Unload();
    }
    if (GameView* view = _view.Get()) {
        view->Clear();
    }
    if (_gameplay) {
        _gameplay->Clear();
        _gameplay.reset();
    }
    UnsubscribeHintsChanged();
    // Nothing to ask the engine to unload: textures and sprites go with their last holder, and
    // the level's content was just released.
}

// Repeats the clean-up that closing may not have done. Each step also works after a normal close:
// the debug commands are guarded by a flag, and the handles and subscriptions are reset when
// released.
void LevelScreenView::OnDestroy() {
    // The scene may go without the screen having closed (a test, the application quitting).
    _resolutionChanged.Reset();
    _levelEndCancellation.Cancel();
    _bannerChanged.Reset();
    UnregisterDebugCommands();
    UnsubscribeHintsChanged();
    StopHintReminder();
    _gameplay.reset();
    ViewScene::OnDestroy();
}

void LevelScreenView::BackPressed() { ButtonBackOnClick(); }

// --- Buttons --------------------------------------------------------------------------------

void LevelScreenView::ButtonBackOnClick() {
    UIManager::OpenScene(MainScreen::SceneName, std::make_shared<MainScreenTransition>());
    // A finished level is left without this event, so it counts only the levels abandoned midway.
    if (_data && !_data->Progress().IsComplete()) {
        AnalyticsEvents::UserLevelClosedUncomplete(StartedLevels(), _data->Name());
    }
}

// Spends a saved hint if there is one and otherwise offers a rewarded video for it. While a hint
// is already showing, a tap costs nothing and only stops the reminder.
Task<> LevelScreenView::ButtonHintOnClick() {
    StopHintReminder();
    GameView* view = _view.Get();
    if (!_gameplay || !view || view->HintShowed()) {
        co_return;
    }
    // A complete level has nothing left to point at; its end sequence normally keeps the
    // player's taps away, and a hint must not be spent on nothing.
    if (_data->Progress().IsComplete()) {
        co_return;
    }
    if (_gameplay->HasHint()) {
        // The count is lowered before the hint shows: a player with 3 hints has 2 saved by the
        // time it appears.
        PlayerData::SetHintsCount(PlayerData::HintsCount() - 1);
        _gameplay->ShowHint();
        co_return;
    }
    const auto rewarded = Advertisement::Rewarded();
    if (!rewarded || !rewarded->IsReady()) {
        PopupManager::Open<NoAdsPopup>(false);
        co_return;
    }
    // Copied before the video, because the analytics calls after the wait need the name even if
    // the screen no longer exists.
    const std::string levelName = _data->Name();
    const Handle<LevelScreenView> self(this);
    Task<AdDisplayResult> showing = rewarded->ShowAsync();
    const AdDisplayResult result = co_await showing;
    AnalyticsEvents::AdsRewardedShowed(StartedLevels(), levelName);
    // The screen is looked up again after the wait. From here on the code goes through this
    // pointer and not through this, which may be dangling.
    LevelScreenView* screen = self.Get();
    if (!screen || !screen->_gameplay) {
        co_return;  // the level was left while the video played
    }
    if (result == AdDisplayResult::Success) {
        screen->_gameplay->ShowHint();
        AnalyticsEvents::RewardedHintShown(StartedLevels(), levelName);
    } else {
        // The tap stopped the reminder at the top of this method; a video that earned no hint
        // starts the countdown again.
        screen->StartHintReminder();
    }
}

// Gives a bundle of hints for a rewarded video. After the wait it uses only locals and static
// calls, so it needs no handle and finishes correctly even when the screen has gone.
Task<> LevelScreenView::ButtonPremiumHintOnClick() {
    const auto rewarded = Advertisement::Rewarded();
    if (!rewarded || !rewarded->IsReady()) {
        PopupManager::Open<NoAdsPopup>(false);
        co_return;
    }
    if (PremiumHintButton* premium = _buttonPremiumHint.Get()) {
        premium->Restart();
    }
    const std::string levelName = _data ? _data->Name() : std::string();
    Task<AdDisplayResult> showing = rewarded->ShowAsync();
    const AdDisplayResult result = co_await showing;
    AnalyticsEvents::AdsRewardedShowed(StartedLevels(), levelName);
    if (result == AdDisplayResult::Success) {
        AnalyticsEvents::PromoHintUsed(levelName);
        // The hints are the player's whether or not the screen is still there.
        PlayerData::SetHintsCount(PlayerData::HintsCount() + ConfigManager::PremiumHintReward);
    }
}

// --- Rules' events --------------------------------------------------------------------------

void LevelScreenView::SetHintsCount(std::int32_t count) {
    if (HintButton* hint = _hintButton.Get()) {
        hint->SetCount(count);
    }
}

void LevelScreenView::OnItemFounded(const std::string&) { OnGameStateChanged(); }

// Brings the counter and the reminder in line with the level's progress. Init, each find and a
// restart all come through here.
void LevelScreenView::OnGameStateChanged() {
    if (Text* text = _itemsText.Get(); text && _data) {
        const ILevelProgress& progress = _data->Progress();
        text->SetText(Localization::Texts::Format(
            "{0}/{1}", {std::to_string(progress.FoundedCount()), std::to_string(progress.TotalCount())}));
    }
    // Stopping and starting again resets the countdown, so the hint button blinks only after
    // HintReminderSeconds have passed without a find.
    StopHintReminder();
    StartHintReminder();
}

// Start over keeps the same screen open, so this undoes what the end sequence did: it brings back
// the premium hint and the banner, and returns the zoomed field to its default view.
void LevelScreenView::OnGameRestarted() {
    OnGameStateChanged();
    if (GameView* view = _view.Get()) {
        view->TransformToDefault();
    }
    if (ConfigManager::IsPromoHintEnabled()) {
        if (PremiumHintButton* premium = _buttonPremiumHint.Get()) {
            premium->Play();
        }
    }
    ShowBanner();
}

void LevelScreenView::OnGameComplete() { TasksUtils::AvoidUnobserved(PlayLevelEnd()); }

// Waits over the finished picture with taps blocked, then hides the banner and opens the end
// popup. Closing or destroying the screen during the wait ends it without the popup.
Task<> LevelScreenView::PlayLevelEnd() {
    // The debug command finds items after the last one too; one sequence is enough.
    if (_isLevelEnding) {
        co_return;
    }
    _isLevelEnding = true;
    const Handle<LevelScreenView> self(this);
    // Over the popup layer, which lies above the whole level: no tap reaches the level meanwhile.
    const Handle<Blocker> blocker = Pool::Get<Blocker>(PopupManager::Transform());
    StopHintReminder();
    if (PremiumHintButton* premium = _buttonPremiumHint.Get()) {
        premium->Stop();
    }
    // Linked to the application's dispose token, so the delay ends when the application shuts down
    // as well as when OnCloseStart or OnDestroy cancels.
    _levelEndCancellation = CancellationSource::CreateLinked({MainThreadHelper::DisposeToken()});
    // A local copy, because after the wait the member may have been destroyed together with the
    // screen, while the token can still be asked.
    const std::stop_token token = _levelEndCancellation.Token();
    // Cancellation arrives as an exception. It is swallowed here so that control reaches the code
    // below, which must give the blocker back in either case.
    try {
        co_await Delay(std::chrono::duration<float>(LevelEndDelaySeconds), token);
    } catch (const OperationCanceledException&) {
        // Looked at below.
    }
    // The blocker lives above the scene, so it goes back whatever happened to the screen.
    LevelScreenView* screen = self.Get();
    if (!screen || token.stop_requested()) {
        Pool::Release(blocker.Get());
        if (screen) {
            // Cleared on a cancelled sequence too, or a screen that lives on could never play its
            // end again.
            screen->_isLevelEnding = false;
        }
        co_return;
    }
    if (const auto banner = Advertisement::Banner()) {
        banner->Hide();
    }
    // Returned before the popup opens: the blocker sits on the popup layer and would otherwise
    // take the taps meant for the popup.
    Pool::Release(blocker.Get());
    screen->_isLevelEnding = false;
    PopupManager::Open<LevelEndPopup>(screen->_data, true);
}

// Ends both halves of the reminder, the blinking and the delayed call that would start it. The
// handle is emptied so that it no longer refers to the stopped call.
void LevelScreenView::StopHintReminder() {
    if (HintButton* hint = _hintButton.Get()) {
        hint->SetAnimationState(false);
    }
    DelayCall::Stop(_hintBlinkDelay);
    _hintBlinkDelay = RoutineHandle();
}

// Stops a pending call first, so at most one countdown runs. The callback holds the button's
// handle and not the screen, and does nothing if the button has gone.
void LevelScreenView::StartHintReminder() {
    DelayCall::Stop(_hintBlinkDelay);
    _hintBlinkDelay = DelayCall::Run(HintReminderSeconds, [hint = _hintButton] {
        if (HintButton* button = hint.Get()) {
            button->SetAnimationState(true);
        }
    });
}

void LevelScreenView::ShowBanner() {
    if (const auto banner = Advertisement::Banner()) {
        banner->Show();
    }
    // The analytics event is sent only for a player who hasn't turned ads off, and only with a
    // level to name.
    if (!PlayerGlobalSettings::IsAdsOff().Value() && _data) {
        AnalyticsEvents::BannnerShown(StartedLevels(), _data->Name());
    }
}

// --- Layout and debug -----------------------------------------------------------------------

LevelScreenLayout LevelScreenLayout::Compute(Vec2 canvas, const ScreenInsets& insets, float band) {
    using View = LevelScreenView;
    // Rects are in canvas units with y pointing up. The two bars and the field are placed on the
    // canvas; the strip and the hint button are relative to the bottom bar, their parent.
    LevelScreenLayout layout;
    layout.isLandscape = canvas.x > canvas.y;
    // The outer max keeps the size from going negative when insets and band exceed the canvas. On
    // a 1000 by 2000 canvas with insets of 50 at the top and 30 at the bottom and a band of 100,
    // the safe area runs from y = 130 to 1950, 1820 high.
    const Rect safe = Rect::MinMax({insets.left, insets.bottom + band},
                                   glm::max(Vec2(insets.left, insets.bottom + band),
                                            Vec2(canvas.x - insets.right, canvas.y - insets.top)));
    const float hint = HintButton::ButtonSize;
    const float pad = View::BarPadding;
    if (!layout.isLandscape) {
        // When height is short the top bar is served first, then the bottom bar, then the field.
        // With bars of 200 and 250 in a height of 300, they get 200 and 100 and the field gets 0.
        const float top = std::min(View::TopBarHeight, safe.height);
        const float bottom = std::min(View::BottomBarHeight, safe.height - top);
        layout.topBar = {safe.x, safe.Max().y - top, safe.width, top};
        layout.bottomBar = {safe.x, safe.y, safe.width, bottom};
        layout.field = {safe.x, safe.y + bottom, safe.width, std::max(0.0f, safe.height - top - bottom)};
        // The strip on the left, the hint button on the right, both centred on the bar.
        layout.hintButton = {safe.width - pad - hint, (bottom - hint) * 0.5f, hint, hint};
        // Three paddings are taken off: left of the strip, between it and the button, and right of
        // the button. With width 1000, padding 20 and a button of 120, the strip spans 20 to 840
        // and the button 860 to 980.
        layout.strip = {pad, pad, std::max(0.0f, safe.width - 3.0f * pad - hint), std::max(0.0f, bottom - 2.0f * pad)};
        return layout;
    }
    // The column takes at most half of the safe width, so in a narrow window the field is never
    // narrower than the column.
    const float side = std::min(View::SideColumnWidth, safe.width * 0.5f);
    const float top = std::min(View::SideTopBarHeight, safe.height);
    const float x = safe.Max().x - side;
    layout.field = {safe.x, safe.y, safe.width - side, safe.height};
    layout.topBar = {x, safe.Max().y - top, side, top};
    layout.bottomBar = {x, safe.y, side, std::max(0.0f, safe.height - top)};
    // The hint button at the bottom, the strip above it up to the top bar.
    const float column = layout.bottomBar.height;
    layout.hintButton = {(side - hint) * 0.5f, pad, hint, hint};
    // The strip starts above the button and its two paddings and ends one padding below the
    // column's top. With a column of 800, padding 20 and a button of 120, it starts at 160 and is
    // 620 high, ending at 780.
    layout.strip = {pad, 2.0f * pad + hint, std::max(0.0f, side - 2.0f * pad), std::max(0.0f, column - 3.0f * pad - hint)};
    return layout;
}

// Recomputes the whole arrangement from the present canvas, insets and banner. Without a canvas or
// a screen height it returns with the last arrangement and offset kept.
void LevelScreenView::Resize() {
    Node* node = GetNode();
    const Canvas* canvas = node ? Canvas::Of(node) : nullptr;
    if (!canvas || Screen::Height() <= 0) {
        return;
    }
    const float scale = canvas->ScaleFactor();
    const ScreenInsets insets = ScreenUtility::SafeAreaInsets(*node);
    // The banner's band: its screen pixels in canvas units, while a banner is loaded; without
    // one the field takes the space.
    const float band = Advertisement::IsBannerLoaded() ? BannerHeight / scale : 0.0f;
    const float value = band + insets.bottom;
    _bottomPadding = static_cast<int>(value);
    ApplyLayout(LevelScreenLayout::Compute(canvas->Size(), insets, band));
    for (const Handle<BackgroundSafeArea>& blocker : _blockers) {
        if (BackgroundSafeArea* piece = blocker.Get()) {
            // The pieces are given the change since the last pass: if the bottom space goes from
            // 130 to 30, they get -100. _bottomOffset may therefore be updated only after the
            // loop, or each difference would be 0.
            piece->OnRefresh(*node, value - _bottomOffset);
        }
    }
    _bottomOffset = value;
}

// Writes the computed rects to the nodes, skipping those that no longer exist, then arranges the
// back button and the counter inside the top bar.
void LevelScreenView::ApplyLayout(const LevelScreenLayout& layout) {
    _arrangement = layout;
    const auto place = [](Node* node, const Rect& rect) {
        if (node) {
            node->SetAnchoredPosition(rect.Min());
            node->SetSizeDelta(rect.Size());
        }
    };
    place(_topBar.Get(), layout.topBar);
    place(_field.Get(), layout.field);
    place(_bottomBar.Get(), layout.bottomBar);
    if (HiddenListView* list = _list.Get()) {
        place(list->GetNode(), layout.strip);
        const auto arrangement =
            layout.isLandscape ? HiddenListView::Arrangement::Column : HiddenListView::Arrangement::Row;
        // Most resizes keep the orientation, and then the strip's arrangement is left alone; only
        // its rect changes.
        if (list->GetArrangement() != arrangement) {
            list->SetArrangement(arrangement);
        }
    }
    if (HintButton* hint = _hintButton.Get()) {
        place(hint->GetNode(), layout.hintButton);
    }
    // Back and the counter: side by side across the portrait bar, one under the other in the
    // landscape column.
    const float pad = BarPadding;
    Node* back = _backButton ? _backButton->GetNode() : nullptr;
    // The handle points at the text, whose parent is the pill that has to be moved and sized.
    Node* counter = _itemsText ? _itemsText->GetNode()->Parent() : nullptr;
    if (back && counter) {
        if (layout.isLandscape) {
            const float width = std::max(0.0f, layout.topBar.width - 2.0f * pad);
            // Both branches set anchors, pivot, size and position in full, since the window may
            // turn either way and values of the other orientation must not remain.
            back->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            back->SetPivot({0.5f, 1.0f});
            back->SetSizeDelta({width, BackButtonHeight});
            back->SetAnchoredPosition({0.0f, -pad});
            counter->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            counter->SetPivot({0.5f, 1.0f});
            counter->SetSizeDelta({width, CounterSize.y});
            // Measured down from the bar's top edge: with a padding of 20, the back button covers
            // 20 to 116 and the counter starts at 136, one padding below it.
            counter->SetAnchoredPosition({0.0f, -2.0f * pad - BackButtonHeight});
        } else {
            back->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
            back->SetPivot({0.0f, 0.5f});
            back->SetSizeDelta({BackButtonWidth, BackButtonHeight});
            back->SetAnchoredPosition({pad + 16.0f, 0.0f});
            counter->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            counter->SetPivot({0.5f, 0.5f});
            counter->SetSizeDelta(CounterSize);
            counter->SetAnchoredPosition(Vec2(0.0f));
        }
    }
}

// Completes the level for the debug console by finding every item through the field's own click
// path, so the rules, the counter and the end sequence run as they do for real taps.
void LevelScreenView::LevelEnd() {
    GameView* view = _view.Get();
    if (!view) {
        return;
    }
    // The ids first: every find goes through the rules, which may change the field meanwhile.
    std::vector<std::string> ids;
    for (const HiddenLevelItem* item : view->Items()) {
        ids.push_back(item->Index());
    }
    for (const std::string& id : ids) {
        // Looked up again for each id, because a find can set off handlers that affect the screen.
        if (GameView* field = _view.Get()) {
            field->FoundOnClick(id);
        }
    }
}

void LevelScreenView::MarkItems(bool isMarked) {
    if (GameView* view = _view.Get()) {
        view->MarkItems(isMarked);
    }
}

// Called once the screen has opened. The callbacks hold a handle, so a command run after the
// screen has gone does nothing.
void LevelScreenView::RegisterDebugCommands() {
    const Handle<LevelScreenView> self(this);
    DebugConsole::RegisterCommand(LevelEndCommand, "Complete the level", [self] {
        if (LevelScreenView* screen = self.Get()) {
            screen->LevelEnd();
        }
    });
    DebugConsole::RegisterCommand(MarkItemsCommand, "Set not founded items highlighted", [self](bool isMarked) {
        if (LevelScreenView* screen = self.Get()) {
            screen->MarkItems(isMarked);
        }
    });
    _commandsRegistered = true;
}

// Both OnCloseStart and OnDestroy call this; the flag makes the second call do nothing, so it
// can't remove commands registered since by another screen.
void LevelScreenView::UnregisterDebugCommands() {
    if (!_commandsRegistered) {
        return;
    }
    DebugConsole::UnregisterCommand(LevelEndCommand);
    DebugConsole::UnregisterCommand(MarkItemsCommand);
    _commandsRegistered = false;
}

void LevelScreenView::UnsubscribeHintsChanged() {
    PlayerData::HintsChanged().Unsubscribe(_hintsChanged);
    // Forgetting the id keeps a later call, such as the one in OnDestroy after a normal close,
    // from passing an already released id again.
    _hintsChanged = 0;
}

}  // namespace orvia
