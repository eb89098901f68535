/*
 * Keeps one pending level name and a subscription to scene switches. Request stores the name and
 * subscribes; when a switch is reported while the main scene is active, the handler takes both
 * away, looks the name up and opens the level. Reset drops the pair without opening anything. All
 * of them share one static State.
 */
#include "app/LevelOnStart.h"

#include "content/Category.h"
#include "content/DataMap.h"
#include "content/Level.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "tasks/TasksUtils.h"
#include "ui/LevelLoadTransition.h"
#include "ui/UIManager.h"

#include <utility>

namespace orvia {

namespace {

constexpr const char* MainSceneName = "Main";
constexpr const char* LevelSceneName = "Level";

struct State {
    // Empty while nothing is pending, which makes the handler return at once.
    std::string name;
    // Zero means not subscribed, so it must be put back whenever the subscription is given up.
    SubscriptionId switched = 0;
};

State& Current() {
    static State state;
    return state;
}

// Reads the level's saved progress first, as a level button does before it shows the level: a
// level opened without it would start over and overwrite what the player had found.
Task<> Open(std::shared_ptr<Level> level) {
    Task<> inited = level->Init();
    co_await inited;
    Log::Info("[LevelOnStart] Opening level {}", level->Name());
    UIManager::OpenScene(LevelSceneName, std::make_shared<LevelLoadTransition>(std::move(level)));
}

void OnSceneSwitched() {
    State& state = Current();
    if (state.name.empty() || SceneManager::ActiveSceneName() != MainSceneName) {
        return;
    }
    // Name and subscription go before the level opens, so the scene switch that opening causes, or
    // a later return to the main screen, does not open it again.
    const std::string name = std::exchange(state.name, {});
    UIManager::SceneSwitched().Unsubscribe(std::exchange(state.switched, 0));
    std::shared_ptr<Level> level = LevelOnStart::Find(name);
    if (!level) {
        Log::Error("[LevelOnStart] The catalogue has no level named \"{}\"", name);
        return;
    }
    TasksUtils::AvoidUnobserved(Open(std::move(level)));
}

}  // namespace

void LevelOnStart::Request(std::string levelName) {
    State& state = Current();
    state.name = std::move(levelName);
    // A second request made while one is pending only replaces the name; the existing subscription
    // serves it.
    if (state.switched == 0 && !state.name.empty()) {
        state.switched = UIManager::SceneSwitched().Subscribe(&OnSceneSwitched);
    }
}

const std::string& LevelOnStart::RequestedName() { return Current().name; }

std::shared_ptr<Level> LevelOnStart::Find(const std::string& levelName) {
    for (const std::shared_ptr<Category>& category : DataMap::Data()) {
        for (const std::shared_ptr<Level>& level : category->Levels()) {
            // If two levels share a name, the first one in catalogue order wins.
            if (level->Name() == levelName) {
                return level;
            }
        }
    }
    return nullptr;
}

void LevelOnStart::Reset() {
    State& state = Current();
    state.name.clear();
    UIManager::SceneSwitched().Unsubscribe(std::exchange(state.switched, 0));
}

}  // namespace orvia
