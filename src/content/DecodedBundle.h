#pragma once

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "engine/io/Resources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// One image entry of a bundle, decoded into a surface ready for upload (ARGB8888, the layout
// Texture::FromSurface takes without converting on the main thread).
struct DecodedImage {
    std::string Name;
    SurfacePtr Surface;
};

// The worker-thread half of reading a level bundle: its "Bundle.asset" document parsed and
// every image the document's sprites cut from decoded, with each sprite checked against its
// image. LevelData::ParseFrom runs these steps on the ThreadPool (the images in parallel) and
// then makes textures and sprites on the main thread; tools and benchmarks may run them on any
// thread. Every failure says which entry, and which key, was wrong. A value owned by whoever made
// it; the static steps are safe on any thread (the archive locks its own reads).
class DecodedBundle {
public:
    BundleDocument Document;
    // Every image the document names, in order of first use.
    std::vector<DecodedImage> Images;

    // Reads and parses "Bundle.asset". False, with the reason (naming the entry and the key) in
    // `error`, when it is missing or malformed.
    static bool ReadDocument(const BundleArchive& archive, BundleDocument& document, std::string& error);

    // The images the document's sprites cut from, each once, in order of first use.
    static std::vector<std::string> ImageNames(const BundleDocument& document);

    // At most this many pictures of one level decode at the same time.
    static constexpr std::size_t MaxParallelDecodes = 2;

    // Reads and decodes one image entry (PNG or JPEG) into an ARGB8888 surface; nullptr with the
    // reason in `error` when the entry is missing, too large or not an image. Its header is
    // checked first (ImageHeader::MaxBundleImagePixels): a picture that claims too many pixels
    // is refused before the decoder asks for the memory.
    static SurfacePtr DecodeImage(const BundleArchive& archive, std::string_view name, std::string& error);
    // The same for an entry already read.
    static SurfacePtr DecodeImageBytes(std::string_view name, const std::vector<std::uint8_t>& bytes, std::string& error);

    // Reads the named image entries and checks every header before anything is decoded: each
    // picture within ImageHeader::MaxBundleImagePixels, all of them together within
    // ImageHeader::MaxLevelDecodedBytes. False, naming the entry, when one is missing or refused.
    static bool ReadImages(const BundleArchive& archive, const std::vector<std::string>& names,
                           std::vector<std::vector<std::uint8_t>>& entries, std::string& error);

    // Whether every sprite of the document lies inside its image ("items[1].spriteUi.rect: ...").
    static bool CheckSprites(const BundleDocument& document, const std::vector<DecodedImage>& images,
                             std::string& error);

    // All of it, one image after another, on the calling thread.
    static std::unique_ptr<DecodedBundle> Decode(const BundleArchive& archive, std::string& error);

    const DecodedImage* FindImage(std::string_view name) const;
};

}  // namespace orvia
