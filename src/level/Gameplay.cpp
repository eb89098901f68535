/*
 * Routes the events of one level: taps heard from the field are written to the progress and go out
 * again as strip animations, sounds, analytics calls and events of its own. The field and the
 * strip are held through handles that are looked up at each use, because either may vanish with
 * its scene while this object lives on. Both ways of building share one private constructor; with
 * Filling::Later the object is unfinished until the loops in Create have placed the field's items
 * and filled the strip.
 */
#include "level/Gameplay.h"

#include "analytics/AnalyticsEvents.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "content/LevelData.h"
#include "engine/core/Node.h"
#include "level/GameView.h"
#include "level/HiddenLevelItem.h"
#include "level/HiddenListView.h"
#include "save/PlayerData.h"
#include "services/SoundManager.h"
#include "services/SoundStorage.h"
#include "tasks/TasksUtils.h"
#include "ui/Vibration.h"

#include "tasks/Awaitables.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

namespace orvia {

namespace {

// Turns unloaded content into an exception that names the level, so callers can work with a plain
// reference. That reference does not keep the content loaded.
const LevelData& LoadedData(Level& level) {
    const std::shared_ptr<LevelData>& data = level.Resources().Data();
    if (!data) {
        throw std::logic_error("[Gameplay] The content of level " + level.Name() + " is not loaded");
    }
    return *data;
}

}  // namespace

// One event shared by every Gameplay, made on the first call, so a subscription outlives the level
// during which it was made.
Event<>& Gameplay::CompletedLevel() {
    static Event<> event;
    return event;
}

Gameplay::Gameplay(GameView& view, HiddenListView& listView, std::shared_ptr<Level> data)
    : Gameplay(view, listView, std::move(data), Filling::AtOnce) {}

Gameplay::Gameplay(GameView& view, HiddenListView& listView, std::shared_ptr<Level> data, Filling filling)
    : _view(&view), _hiddenListView(&listView), _data(std::move(data)) {
    // The argument has been moved from by now, so the member is what gets checked, before its
    // first use below.
    if (!_data) {
        throw std::invalid_argument("[Gameplay] No level");
    }
    if (filling == Filling::AtOnce) {
        view.Init(LoadedData(*_data), _data->Progress());
    } else {
        view.BeginInit(LoadedData(*_data), _data->Progress());
    }
    // The handlers capture `this`, so each id is kept for unsubscribing before the object dies.
    _found = view.Found.Subscribe([this](const std::string& id) { OnFound(id); });
    _error = view.Error.Subscribe([this](Vec2 position) { OnError(position); });
    _scaleChange = view.ScaleChange.Subscribe([this](float scale) { OnScaleChange(scale); });
    _resetted = _data->Progress().Resetted().Subscribe([this] { Restart(); });
    if (filling == Filling::AtOnce) {
        ResetListView();
    }
}

// The reference parameters are used only before the first wait; after that the handles decide
// whether the field and the strip still exist. Returning nothing destroys the half-built object,
// and its destructor drops the subscriptions.
Task<std::unique_ptr<Gameplay>> Gameplay::Create(GameView& view, HiddenListView& listView, std::shared_ptr<Level> data) {
    std::unique_ptr<Gameplay> gameplay(new Gameplay(view, listView, std::move(data), Filling::Later));
    for (;;) {
        GameView* field = gameplay->_view.Get();
        if (!field) {
            co_return nullptr;
        }
        // Tested before the wait, so a field finished in its first batch costs no extra frame.
        if (field->PlaceItems(ItemsPerFrame)) {
            break;
        }
        co_await NextFrame();
    }
    HiddenListView* list = gameplay->_hiddenListView.Get();
    if (!list) {
        co_return nullptr;
    }
    list->Clear();
    // Taken once, so the offsets stay valid across the waits. With 1000 unfound items the batches
    // start at 0, 400 and 800 and hold 400, 400 and 200, with two waits between them.
    const std::vector<HiddenListView::Entry> unfound = gameplay->UnfoundEntries();
    for (std::size_t at = 0; at < unfound.size(); at += ItemsPerFrame) {
        if (at > 0) {
            co_await NextFrame();
            list = gameplay->_hiddenListView.Get();
            if (!list || !gameplay->_view.Get()) {
                co_return nullptr;
            }
        }
        const std::size_t count = std::min(ItemsPerFrame, unfound.size() - at);
        list->AddItems(std::span(unfound).subspan(at, count));
    }
    co_return gameplay;
}

Gameplay::~Gameplay() {
    // Harmless after an earlier Clear, which left the id at 0.
    Clear();
    // The field usually goes with its scene first; when it outlives the rules it must not call
    // them any more.
    if (GameView* view = _view.Get()) {
        view->Found.Unsubscribe(_found);
        view->Error.Unsubscribe(_error);
        view->ScaleChange.Unsubscribe(_scaleChange);
    }
}

std::int32_t Gameplay::TotalItemsCount() const {
    const GameView* view = _view.Get();
    return view ? static_cast<std::int32_t>(view->Items().size()) : 0;
}

bool Gameplay::HasHint() const { return PlayerData::HintsCount() > 0; }

void Gameplay::ShowHint() {
    AnalyticsEvents::Hint(_data->Name());
    const std::string id = _data->Progress().GetFirstNotFoundedItem();
    if (GameView* view = _view.Get()) {
        view->ShowHint(id);
    }
    ShowedHint.Invoke();
}

// Reads the progress and does not write it: the strip lists what the progress holds as unfound at
// the moment of the call.
void Gameplay::Restart() {
    ResetListView();
    if (GameView* view = _view.Get()) {
        view->Reset();
    }
    Restarted.Invoke();
}

void Gameplay::Finish() { ReportCompleted(); }

void Gameplay::Clear() {
    // An id of 0 means not subscribed. The level can outlive this object, so a handler left behind
    // would run on a dead `this`.
    if (_resetted != 0) {
        _data->Progress().Resetted().Unsubscribe(_resetted);
        _resetted = 0;
    }
}

// The origin also comes back when the field is gone or has no object for that id.
Vec2 Gameplay::GetFirstNonFoundedPosition() const {
    const GameView* view = _view.Get();
    const HiddenLevelItem* item = view ? view->FindItem(_data->Progress().GetFirstNotFoundedItem()) : nullptr;
    return item ? item->GetNode()->WorldPosition() : Vec2(0.0f);
}

void Gameplay::ResetListView() {
    HiddenListView* list = _hiddenListView.Get();
    if (!list) {
        return;
    }
    list->Clear();
    list->AddItems(UnfoundEntries());
}

// Keeps the order of the level's content, which is the order the icons are added in.
std::vector<HiddenListView::Entry> Gameplay::UnfoundEntries() const {
    const ILevelProgress& progress = _data->Progress();
    std::vector<HiddenListView::Entry> unfound;
    for (const HiddenItem& item : LoadedData(*_data).Items()) {
        if (!progress.Item(item.Id())) {
            unfound.push_back({item.Id(), item.UiSprite()});
        }
    }
    return unfound;
}

void Gameplay::OnFound(const std::string& id) {
    SoundManager::PlaySound(SoundStorage::Instance().SuccessClick());
    // The progress saves itself on a worker as the value is written.
    _data->Progress().SetItem(id, true);
    if (HiddenListView* list = _hiddenListView.Get()) {
        // Not awaited: the rules carry on while the icon is still shrinking.
        TasksUtils::AvoidUnobserved(list->PlayFoundAnimation(id));
    }
    Changed.Invoke(id);
    if (_data->Progress().IsComplete()) {
        ReportCompleted();
    }
    AnalyticsEvents::ItemClick();
}

void Gameplay::OnError(Vec2) {
    Vibration::Vibrate(HapticType::Failure);
    SoundManager::PlaySound(SoundStorage::Instance().ErrorClick());
    AnalyticsEvents::MissClick();
}

void Gameplay::OnScaleChange(float scale) { ScaleChanged.Invoke(scale); }

void Gameplay::ReportCompleted() {
    AnalyticsEvents::LevelAchieved(DataMap::StartedLevelsCount(), _data->Name());
    Completed.Invoke();
    CompletedLevel().Invoke();
}

}  // namespace orvia
