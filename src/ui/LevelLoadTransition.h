#pragma once

#include "content/LoadResult.h"
#include "tasks/Task.h"
#include "ui/ScreenTransition.h"

#include <chrono>
#include <memory>
#include <optional>

namespace orvia {

class Level;

// The switch to "Level" for one level: the loading indicator, with its progress bar, covers the
// switch while the level's content is transferred and opened (Level::LoadResources), which
// begins as the indicator starts to fade in and goes on while the scene loads. A lost connection offers the no-internet popup and a server failure
// the server-error popup above the indicator; retry loads again, closing them fails the switch
// and the scene that was left comes back. Broken content and a cancelled load fail it without a
// popup. Once the content is there the level screen is given the level before it prepares
// itself. Made for one switch. Main thread only.
//
// How long the player waited is written once the items are active ("[Level open] ..."): from
// the start of the switch, and without the indicator's fade-in, which the switch waits for
// before it leaves the old scene; and when the content was ready, from the start of the switch
// (the load runs during the fade-in, which hides it up to the fade's length). OpenedLine; the
// level benchmark reads it.
class LevelLoadTransition final : public ScreenTransition {
public:
    static constexpr const char* OpenedLine = "[Level open]";

    explicit LevelLoadTransition(std::shared_ptr<Level> data);

    Task<> StartLoad() override;
    Task<bool> LoadProcess() override;
    Task<> LoadComplete(ViewScene* loadedScene) override;

    const std::shared_ptr<Level>& Data() const { return _data; }
    // The outcome of the last load attempt; Canceled until the first one finishes.
    LoadResult Result() const { return _result; }

private:
    // Opens the popup for a failed attempt and awaits the player's answer: true to load again.
    template <typename TPopup>
    static Task<bool> AskRetry();

    const std::shared_ptr<Level> _data;
    LoadResult _result = LoadResult::Canceled;
    // The load begun while the indicator fades in, until LoadProcess awaits it.
    std::optional<Task<LoadResult>> _firstAttempt;
    // Real time on purpose: what the player waits, whatever the game clock does.
    std::chrono::steady_clock::time_point _started{};
    std::chrono::steady_clock::time_point _shown{};
    // When the last attempt finished; the first one notes it in _firstDone.
    std::chrono::steady_clock::time_point _loaded{};
    std::shared_ptr<std::chrono::steady_clock::time_point> _firstDone = std::make_shared<std::chrono::steady_clock::time_point>();
};

}  // namespace orvia
