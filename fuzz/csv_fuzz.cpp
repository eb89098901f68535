// The localization table's reader: rows of any text, then the table built from them.
#include "localization/CsvReader.h"
#include "localization/LocalizationDocument.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        orvia::Csv::CsvReader reader(text, "fuzz.csv");
        std::vector<std::string> columns;
        for (int row = 0; row < 100'000 && reader.ReadRow(columns); ++row) {
        }
    } catch (const std::exception&) {
        // A refused text is an answer; only crashes and sanitizer reports are findings.
    }
    try {
        orvia::Localization::LocalizationDocument document(text, "fuzz.csv");
    } catch (const std::exception&) {
    }
    return 0;
}
