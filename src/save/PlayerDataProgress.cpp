/*
 * Turns the hint count into the JSON fields of its record and back, using the same key both ways.
 */
#include "save/PlayerDataProgress.h"

#include "save/BinaryRecord.h"

namespace orvia {

nlohmann::ordered_json PlayerDataProgress::ToFields() const {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["HintCount"] = HintCount;
    return fields;
}

std::optional<PlayerDataProgress> PlayerDataProgress::FromFields(const nlohmann::ordered_json& fields,
                                                                 std::string& error) {
    PlayerDataProgress record;
    // On failure the record is dropped, so its default of 0 is never taken for a stored count.
    if (!BinaryRecord::ReadInt32(fields, "HintCount", record.HintCount, error)) {
        return std::nullopt;
    }
    return record;
}

}  // namespace orvia
