/*
 * Expands both key lists, in order, into one compile-time array; the span from Keys::All views
 * static storage and never dangles.
 */
#include "localization/Keys.h"

namespace orvia::Localization {

namespace {

#define ORVIA_LOCALIZATION_KEY_ENTRY(name) Keys::name,
constexpr std::string_view AllKeys[] = {
    ORVIA_LOCALIZATION_TEXT_KEYS(ORVIA_LOCALIZATION_KEY_ENTRY)
    ORVIA_LOCALIZATION_CROSS_PROMO_KEYS(ORVIA_LOCALIZATION_KEY_ENTRY)
};
#undef ORVIA_LOCALIZATION_KEY_ENTRY

}  // namespace

std::span<const std::string_view> Keys::All() {
    return AllKeys;
}

}  // namespace orvia::Localization
