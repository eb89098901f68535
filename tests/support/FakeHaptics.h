#pragma once

#include "platform/IHaptics.h"

#include <memory>
#include <vector>

namespace orvia::test {

// Haptics that only remember what they were asked to play, for tests of who vibrates when.
// Install one with Vibration::SetHaptics(FakeHaptics::Install(record)); the record outlives it.
class FakeHaptics final : public IHaptics {
public:
    struct Call {
        HapticType type;
        HapticFallback fallback;
        friend bool operator==(const Call&, const Call&) = default;
    };
    using Record = std::vector<Call>;

    explicit FakeHaptics(std::shared_ptr<Record> record) : _record(std::move(record)) {}

    static std::unique_ptr<IHaptics> Install(const std::shared_ptr<Record>& record) {
        return std::make_unique<FakeHaptics>(record);
    }

    void Play(HapticType type, HapticFallback fallback) override { _record->push_back({type, fallback}); }

private:
    std::shared_ptr<Record> _record;
};

}  // namespace orvia::test
