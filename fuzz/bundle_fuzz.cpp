// A level bundle, in three parts chosen by the first byte: 0, the zip archive with everything
// the game reads from it before decoding (document, picture headers, sprites); 1, the
// "Bundle.asset" document alone; 2, a picture's header alone.
#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/DecodedBundle.h"
#include "engine/io/ImageHeader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Archive(std::span<const std::uint8_t> bytes) {
    // libzip reads files; each fuzzing process has one of its own.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orvia-fuzz-" + std::to_string(::getpid()) + ".bundle");
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string error;
    const auto archive = orvia::BundleArchive::Open(path, error);
    if (!archive) {
        return;
    }
    orvia::BundleDocument document;
    if (!orvia::DecodedBundle::ReadDocument(*archive, document, error)) {
        return;
    }
    std::vector<std::vector<std::uint8_t>> entries;
    (void)orvia::DecodedBundle::ReadImages(*archive, orvia::DecodedBundle::ImageNames(document), entries, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::string error;
    switch (data[0] % 3) {
        case 0:
            Archive(rest);
            break;
        case 1: {
            orvia::BundleDocument document;
            if (orvia::BundleDocument::Parse(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()),
                                             document, error)) {
                orvia::BundleDocument again;
                (void)orvia::BundleDocument::Parse(document.Serialize(), again, error);
            }
            break;
        }
        default:
            (void)orvia::ImageHeader::Check(rest, orvia::ImageHeader::MaxBundleImagePixels, error);
            (void)orvia::ImageHeader::IsComplete(rest);
            break;
    }
    return 0;
}
