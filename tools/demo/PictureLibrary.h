#pragma once

#include "demo/DemoRandom.h"
#include "image/Surface.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvia {

// One photograph the demo can use, in the variant whose size suits the wanted picture best.
struct PhotoCandidate {
    std::filesystem::path Path;
    // A file-name-safe word for the picture ("garden", "autumn"), used in level names.
    std::string Slug;
};

// The pictures of the demo levels and banners: photographs from the installed wallpaper
// packages (one candidate per picture, its best-sized variant), or generated landscapes when
// none is installed. The scan happens once, in the constructor, in a fixed order, so a seed
// picks the same photos on every run. Loading is const and may run on several threads at once.
class PictureLibrary {
public:
    // The folders the photo packages install into.
    static std::vector<std::filesystem::path> DefaultFolders();

    PictureLibrary(const std::vector<std::filesystem::path>& folders, int width, int height);

    const std::vector<PhotoCandidate>& Photos() const { return _photos; }
    bool HasPhotos() const { return !_photos.empty(); }

    // Photo `index`, made opaque and cropped around a random focus to exactly width × height;
    // empty when it cannot be decoded.
    Surface LoadPhoto(std::size_t index, int width, int height, DemoRandom& random, std::string& error) const;

    // A generated landscape (sky, layered hills, scattered bushes and stones) and a word for it.
    static Surface Generate(int width, int height, DemoRandom& random, std::string& slug);

private:
    std::vector<PhotoCandidate> _photos;
};

}  // namespace orvia
