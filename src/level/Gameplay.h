#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "level/HiddenListView.h"
#include "tasks/Task.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvia {

class GameView;
class Level;

// The rules of one opened level. It joins the playing field (GameView), the strip of items still
// to find (HiddenListView) and the level's saved progress, which is the truth about the level:
// an item tapped in the field is found for good and saved at once; a tap elsewhere is a miss,
// with feedback and an analytics report and nothing else; the level is complete when every item
// is found; a hint points at the first unfound item in the progress's order; a reset of the
// progress (a restart from the level end) rebuilds the strip and the field.
//
// A plain object: the level screen makes one in Init and drops it when it closes, after Clear.
// The field and the strip belong to the level scene and die with it; the level outlives the
// screen. Main thread only.
class Gameplay final {
public:
    // How many item objects, and then strip icons, Create sets up in one frame: a few
    // milliseconds' work, so that a level of thousands of items never holds up a frame.
    static constexpr std::size_t ItemsPerFrame = 400;

    // Builds the field and the strip for the level, whose content must be loaded, at once.
    Gameplay(GameView& view, HiddenListView& listView, std::shared_ptr<Level> data);
    // The same over as many frames as it takes, ItemsPerFrame a frame (main thread). The result
    // is ready to play; nothing when the field or the strip went (their scene closed) meanwhile.
    static Task<std::unique_ptr<Gameplay>> Create(GameView& view, HiddenListView& listView,
                                                  std::shared_ptr<Level> data);
    ~Gameplay();
    Gameplay(const Gameplay&) = delete;
    Gameplay& operator=(const Gameplay&) = delete;

    // An item has just been found (its found state is stored): its id.
    Event<const std::string&> Changed;
    // The last item has just been found.
    Event<> Completed;
    // The progress was reset, and the field and the strip were rebuilt.
    Event<> Restarted;
    // The picture's zoom changed: the new scale.
    Event<float> ScaleChanged;
    // A hint has just been started.
    Event<> ShowedHint;
    // Some level became complete, right after its Completed.
    static Event<>& CompletedLevel();

    // The number of item objects in the field.
    std::int32_t TotalItemsCount() const;
    // The player owns at least one free hint.
    bool HasHint() const;
    // Reports the hint and shows the first unfound item; the caller has decided that a hint may be
    // given (one was spent or watched for) and that an unfound item is left.
    void ShowHint();
    // Rebuilds the strip with every unfound item, makes every item of the field unfound again and
    // raises Restarted. Runs by itself when the progress is reset.
    void Restart();
    // Reports the level achieved and raises Completed and CompletedLevel, as the last find does,
    // without touching the progress.
    void Finish();
    // Lets go of the progress (the level lives on). The level screen calls it when it closes.
    void Clear();
    // Where the first unfound item's object is, in world units; the origin when every item is
    // found. The engine is two-dimensional: there is no depth to report.
    Vec2 GetFirstNonFoundedPosition() const;

    const std::shared_ptr<Level>& Data() const { return _data; }

private:
    enum class Filling { AtOnce, Later };
    Gameplay(GameView& view, HiddenListView& listView, std::shared_ptr<Level> data, Filling filling);
    void ResetListView();
    std::vector<HiddenListView::Entry> UnfoundEntries() const;
    void OnFound(const std::string& id);
    void OnError(Vec2 position);
    void OnScaleChange(float scale);
    void ReportCompleted();

    Handle<GameView> _view;
    Handle<HiddenListView> _hiddenListView;
    std::shared_ptr<Level> _data;
    SubscriptionId _found = 0;
    SubscriptionId _error = 0;
    SubscriptionId _scaleChange = 0;
    SubscriptionId _resetted = 0;
};

}  // namespace orvia
