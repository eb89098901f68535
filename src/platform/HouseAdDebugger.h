#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

class Text;

// The house network's debugger: an overlay above everything (ads included) listing, once a
// second, the lines its network reports (every ad unit, its state, its last error, its load
// times), with a close button; the back key closes it too. One at a time, under the persistent
// root. Main thread only.
class HouseAdDebugger final : public Component {
public:
    static constexpr std::string_view NodeName = "HouseAdDebugger";
    static constexpr int SortingOrder = 30100;

    using Report = std::function<std::vector<std::string>()>;

    static HouseAdDebugger* Open(Report report);
    static void Close();
    static HouseAdDebugger* Current();

    // The text on screen now.
    const std::string& Shown() const;

    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();

    Report _report;
    Text* _text = nullptr;
    double _sinceRefresh = 0.0;
    ScopedSubscription<> _backKey;
};

}  // namespace orvia
