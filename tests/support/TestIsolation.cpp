// CTest runs each case in a process of its own, but `orvia_tests` run directly (or with a filter)
// runs them one after another in one process. The localization state is global: a case that loads
// a small table of its own or picks another language would leave it to the next one. Every case
// therefore ends with the shipped table and the device's language again.

#include "localization/DeviceLocale.h"
#include "localization/Settings.h"
#include "localization/Texts.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvia {
namespace {

class LocalizationReset final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        Localization::Texts::Unload();
        Localization::Settings::Unload();
        Localization::Settings::ResetChangeLanguage();
        Localization::DeviceLocale::SetPreferredLocalesOverride(std::nullopt);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LocalizationReset);
    return true;
}();

}  // namespace
}  // namespace orvia
