#include "app/FirebaseConfig.h"

#include "engine/core/Log.h"
#include "platform/IRemoteConfigService.h"
#include "save/BinaryRecord.h"
#include "save/SaveManager.h"
#include "tasks/TasksUtils.h"

#include <algorithm>

namespace orvia {

namespace {

using Presence = BinaryRecord::Presence;

// Reads one integer setting over its default; a value that is not an integer keeps the default.
// A value beyond 32 bits keeps its low 32 bits, as the services' own narrowing does.
void ParseInt(const IRemoteConfigService& service, std::string_view key, std::int32_t& field) {
    // A missing key returns without a word, while a value that cannot be read logs a warning; in
    // both cases the field keeps what the caller put there.
    const auto value = service.GetValue(key);
    if (!value) {
        return;
    }
    const auto number = value->LongValue();
    if (!number) {
        Log::Warning("[Remote config] {} = {} is not an integer; the default {} is kept", key, value->StringValue(),
                     field);
        return;
    }
    // For example, 4294967301 (2^32 + 5) is stored as 5.
    field = static_cast<std::int32_t>(*number);
}

// Follows the same rule as ParseInt: the field is written only after the value has been read as a
// boolean.
void ParseBool(const IRemoteConfigService& service, std::string_view key, bool& field) {
    const auto value = service.GetValue(key);
    if (!value) {
        return;
    }
    const auto flag = value->BooleanValue();
    if (!flag) {
        Log::Warning("[Remote config] {} = {} is not a boolean; the default {} is kept", key, value->StringValue(),
                     field);
        return;
    }
    field = *flag;
}

}  // namespace

// The ordered JSON type keeps insertion order, so the order of these assignments is the order of
// the record's fields. The names must match those in FromFields.
nlohmann::ordered_json FirebaseConfig::ConfigData::ToFields() const {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["StartHints"] = StartHints;
    fields["PromoHintInterval"] = PromoHintInterval;
    fields["IsPromoHintEnabled"] = IsPromoHintEnabled;
    fields["InterstitialDelay"] = InterstitialDelay;
    fields["InterstitialStartLevel"] = InterstitialStartLevel;
    fields["InterstitialEndLevel"] = InterstitialEndLevel;
    return fields;
}

std::optional<FirebaseConfig::ConfigData> FirebaseConfig::ConfigData::FromFields(const nlohmann::ordered_json& fields,
                                                                               std::string& error) {
    // A field a later version adds is missing from older caches; it keeps its default.
    ConfigData data;
    // The chain stops at the first read that returns false, and then the whole record is dropped,
    // so a half-read set never gets out.
    const bool ok = BinaryRecord::ReadInt32(fields, "StartHints", data.StartHints, error, Presence::Optional) &&
                    BinaryRecord::ReadInt32(fields, "PromoHintInterval", data.PromoHintInterval, error,
                                            Presence::Optional) &&
                    BinaryRecord::ReadBool(fields, "IsPromoHintEnabled", data.IsPromoHintEnabled, error,
                                           Presence::Optional) &&
                    BinaryRecord::ReadInt32(fields, "InterstitialDelay", data.InterstitialDelay, error,
                                            Presence::Optional) &&
                    BinaryRecord::ReadInt32(fields, "InterstitialStartLevel", data.InterstitialStartLevel, error,
                                            Presence::Optional) &&
                    BinaryRecord::ReadBool(fields, "InterstitialEndLevel", data.InterstitialEndLevel, error,
                                           Presence::Optional);
    if (!ok) {
        return std::nullopt;
    }
    return data;
}

namespace {

void HoldToRange(std::string_view key, std::int32_t& value, std::int32_t max) {
    const std::int32_t held = std::clamp(value, std::int32_t{0}, max);
    if (held != value) {
        Log::Warning("[Remote config] {} = {} is outside 0..{}; {} is used", key, value, max, held);
        value = held;
    }
}

}  // namespace

FirebaseConfig::ConfigData FirebaseConfig::Sane(ConfigData data) {
    HoldToRange(StartHintsKey, data.StartHints, MaxStartHints);
    HoldToRange(PromoHintIntervalKey, data.PromoHintInterval, MaxSeconds);
    HoldToRange(InterstitialDelayKey, data.InterstitialDelay, MaxSeconds);
    HoldToRange(InterstitialStartLevelKey, data.InterstitialStartLevel, MaxLevel);
    return data;
}

FirebaseConfig::FirebaseConfig(std::string configPath, std::shared_ptr<IRemoteConfigService> service)
    : _configPath(std::move(configPath)), _service(std::move(service)) {}

Task<> FirebaseConfig::Init() {
    // A damaged cache is set aside by the save manager and reads as none; one that cannot be
    // read at all is no reason to stop either: the server's values or the defaults hold.
    std::optional<ConfigData> cached;
    try {
        cached = co_await SaveManager::ReadAsync<ConfigData>(_configPath);
    } catch (const SaveFileError& error) {
        Log::Warning("[Remote config] The cached settings can't be read, the defaults hold: {}", error.what());
    }
    _data = cached ? Sane(*cached) : ConfigData{};
    co_await Load();
}

Task<> FirebaseConfig::Load() {
    if (!_service) {
        throw RemoteConfigException("[Remote config] No remote-config service is set up");
    }
    // Keep the service alive for the whole flow, whatever happens to _service meanwhile.
    const std::shared_ptr<IRemoteConfigService> service = _service;
    co_await service->FetchAsync(std::chrono::seconds::zero());
    co_await service->FetchAndActivateAsync();
    // Reached only when both awaits above finish without throwing, so the old values are replaced
    // in one step or not at all.
    _data = Parse();
    // Not awaited: Init can finish before the file is written, and the values in force do not
    // depend on the write.
    TasksUtils::AvoidUnobserved(SaveManager::SaveAsync(_configPath, *_data));
}

FirebaseConfig::ConfigData FirebaseConfig::Parse() const {
    // From the defaults, not from the cache: a key the server stopped sending reverts.
    ConfigData data;
    const IRemoteConfigService& service = *_service;
    ParseInt(service, StartHintsKey, data.StartHints);
    ParseInt(service, PromoHintIntervalKey, data.PromoHintInterval);
    ParseBool(service, IsPromoHintEnabledKey, data.IsPromoHintEnabled);
    ParseInt(service, InterstitialDelayKey, data.InterstitialDelay);
    ParseInt(service, InterstitialStartLevelKey, data.InterstitialStartLevel);
    ParseBool(service, InterstitialEndLevelKey, data.InterstitialEndLevel);
    return Sane(data);
}

// Returns a copy, so a caller's values do not change when a later Load or SetData replaces the
// record.
FirebaseConfig::ConfigData FirebaseConfig::Data() const {
    if (_data) {
        return *_data;
    }
    Log::Warning("[Remote config] Firebase config not inited");
    return ConfigData{};
}

// Makes IsInited true without Init and leaves the cache file alone; a later Init overwrites these
// values.
void FirebaseConfig::SetData(ConfigData data) { _data = data; }

}  // namespace orvia
