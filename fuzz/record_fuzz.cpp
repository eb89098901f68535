// The record files ("PlayerData.bytes", "config.bin", the level progress files): whatever the
// bytes, a record is refused with a reason or read, and what is read writes back to the same.
#include "app/FirebaseConfig.h"
#include "save/BinaryRecord.h"
#include "save/LevelProgressData.h"
#include "save/PlayerDataProgress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

template <typename T>
void RoundTrip(std::span<const std::uint8_t> bytes) {
    std::string error;
    const auto record = orvia::BinaryRecord::Decode<T>(bytes, error);
    if (!record) {
        if (error.empty()) {
            std::abort();  // refused without a reason
        }
        return;
    }
    const std::string encoded = orvia::BinaryRecord::Encode(*record);
    std::string again;
    const auto back = orvia::BinaryRecord::Decode<T>(
        std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()), again);
    if (!back || !(*back == *record)) {
        std::abort();  // what was read does not write back to the same
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    RoundTrip<orvia::PlayerDataProgress>(bytes);
    RoundTrip<orvia::FirebaseConfig::ConfigData>(bytes);
    RoundTrip<orvia::LevelProgressData>(bytes);
    return 0;
}
