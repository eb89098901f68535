/*
 * Keeps a timed list of analytics messages and draws it as an on-screen box. SetEnabled connects
 * Update and OnGui to the per-frame events; Record appends entries, Update ages and drops them,
 * and OnGui draws what is left. All of them share the static list _data, which stays in order of
 * arrival.
 */
#include "analytics/Debug.h"

#include "engine/core/Time.h"
#include "tasks/MainThreadHelper.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace orvia::AnalyticsCore {

bool Debug::_enabled = false;
int Debug::_eventShowTime = Debug::DefaultEventShowTime;
std::vector<AnalyticsDebugData> Debug::_data;
float Debug::_logScrollPosition = 0.0f;
SubscriptionId Debug::_update = 0;
SubscriptionId Debug::_onGui = 0;

bool Debug::IsEnabled() { return _enabled; }

// Subscribes only on a real change; a repeated call would otherwise overwrite the ids and leave
// the first subscriptions impossible to remove.
void Debug::SetEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    if (enabled) {
        _update = MainThreadHelper::ApplicationUpdate().Subscribe([] { Update(Time::DeltaTime()); });
        _onGui = MainThreadHelper::ApplicationOnGui().Subscribe([] { OnGui(); });
    } else {
        MainThreadHelper::ApplicationUpdate().Unsubscribe(std::exchange(_update, 0));
        MainThreadHelper::ApplicationOnGui().Unsubscribe(std::exchange(_onGui, 0));
    }
}

int Debug::EventShowTime() { return _eventShowTime; }

void Debug::SetEventShowTime(int seconds) { _eventShowTime = seconds; }

const std::vector<AnalyticsDebugData>& Debug::Data() { return _data; }

float Debug::LogScrollPosition() { return _logScrollPosition; }

// The show time is copied into the entry, so a later SetEventShowTime affects new entries only.
void Debug::Record(std::string_view message) {
    _data.push_back({static_cast<float>(_eventShowTime), std::string(message)});
}

// With the default 30 seconds and frames of 0.5 seconds, an entry reaches 0 on the 60th update and
// is removed in that same call.
void Debug::Update(float deltaTime) {
    for (AnalyticsDebugData& entry : _data) {
        entry.ShowTime -= deltaTime;
    }
    std::erase_if(_data, [](const AnalyticsDebugData& entry) { return entry.ShowTime <= 0.0f; });
}

void Debug::OnGui() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    // The debug console owns the ImGui context and its frames; until it has begun one there is
    // nothing to draw into.
    if (!_enabled || !context || !context->WithinFrameScope) {
        return;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Screen y grows downwards: on a viewport 1920 high starting at 0, the box runs from 1420 to
    // 1820, leaving 100 pixels free below it.
    ImGui::SetNextWindowPos({viewport->Pos.x, viewport->Pos.y + viewport->Size.y - BoxTopAboveBottom});
    ImGui::SetNextWindowSize({viewport->Size.x, BoxHeight});
    ImGui::SetNextWindowBgAlpha(0.35f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("Analytics events", nullptr, flags)) {
        // The scale belongs to the current window, so it is set after Begin; a font of size 25
        // gets a scale of 2.
        ImGui::SetWindowFontScale(TextSize / ImGui::GetFont()->FontSize);
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
        ImGui::PushTextWrapPos(0.0f);
        for (auto entry = _data.rbegin(); entry != _data.rend(); ++entry) {
            // Takes the text as it is, so a percent sign in a message is not read as a format.
            ImGui::TextUnformatted(entry->Message.data(), entry->Message.data() + entry->Message.size());
        }
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        _logScrollPosition = ImGui::GetScrollY();
    }
    // ImGui requires End after every Begin, even one that returned false.
    ImGui::End();
}

void Debug::Reset() {
    SetEnabled(false);
    _data.clear();
    _eventShowTime = DefaultEventShowTime;
    _logScrollPosition = 0.0f;
}

}  // namespace orvia::AnalyticsCore
