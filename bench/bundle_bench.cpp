// Opening a level bundle and decoding its 2560 x 1600 picture off the main thread, next to a bare
// libjpeg-turbo decode of the same JPEG bytes into the same pixel layout. The bundle path is what
// a worker does when a level opens (zip open, "Bundle.asset" parsed, the picture entry read,
// decoded through SDL_image and made ready for upload); the target is under 1.3 x the bare decode.
//
// The picture is a 2560 x 1600 photograph from the wallpaper packages when one is installed (as
// the demo content uses), otherwise a generated one.

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/DecodedBundle.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Width = 2560;
constexpr int Height = 1600;

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A photograph of exactly the picture size, if the wallpaper packages have one.
std::vector<std::uint8_t> FindPhoto() {
    for (const char* candidate :
         {"/usr/share/backgrounds/mate/nature/Garden.jpg", "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
          "/usr/share/backgrounds/mate/nature/Aqua.jpg"}) {
        std::vector<std::uint8_t> bytes = ReadFile(candidate);
        if (bytes.empty()) {
            continue;
        }
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colourspace = 0;
        tjhandle handle = tjInitDecompress();
        const bool fits = tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                                              &height, &subsampling, &colourspace) == 0 &&
                          width == Width && height == Height;
        tjDestroy(handle);
        if (fits) {
            std::printf("picture: %s (%zu bytes)\n", candidate, bytes.size());
            return bytes;
        }
    }
    return {};
}

// Smooth shapes and some noise: compresses about like a photograph.
std::vector<std::uint8_t> GeneratePicture() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 24, SDL_PIXELFORMAT_RGB24);
    std::uint32_t seed = 12345;
    for (int y = 0; y < Height; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            row[x * 3 + 0] = static_cast<std::uint8_t>((x * 255 / Width + noise) & 0xFF);
            row[x * 3 + 1] = static_cast<std::uint8_t>(((x ^ y) >> 3) + noise);
            row[x * 3 + 2] = static_cast<std::uint8_t>((y * 255 / Height + noise) & 0xFF);
        }
    }
    std::vector<std::uint8_t> bytes;
    SDL_RWops* memory = SDL_RWFromFile("/tmp/orvia-bundle-bench-picture.jpg", "wb");
    IMG_SaveJPG_RW(surface, memory, 1, 90);
    SDL_FreeSurface(surface);
    bytes = ReadFile("/tmp/orvia-bundle-bench-picture.jpg");
    std::filesystem::remove("/tmp/orvia-bundle-bench-picture.jpg");
    std::printf("picture: generated (%zu bytes)\n", bytes.size());
    return bytes;
}

struct Fixture {
    std::vector<std::uint8_t> jpeg;
    std::filesystem::path bundle = std::filesystem::temp_directory_path() / "orvia-bundle-bench.bundle";

    Fixture() {
        jpeg = FindPhoto();
        if (jpeg.empty()) {
            jpeg = GeneratePicture();
        }
        // A level as the packer writes it, the picture stored as is; its one item is cut from the
        // picture too, so that the picture is the only image to decode.
        orvia::BundleDocument document;
        document.Kind = orvia::BundleLevelKind::Plain;
        document.Name = "bench";
        document.Background = {"background.jpg", {0, 0, Width, Height}};
        orvia::BundleItem item;
        item.Id = "item";
        item.SpriteLevel = {"background.jpg", {100, 100, 64, 64}};
        item.SpriteUi = {"background.jpg", {200, 100, 64, 64}};
        document.Items.push_back(item);
        const std::string asset = document.Serialize();
        std::string error;
        if (!orvia::BundleArchive::Write(bundle,
                                         {{"Bundle.asset", std::vector<std::uint8_t>(asset.begin(), asset.end())},
                                          {"background.jpg", jpeg}},
                                         error)) {
            throw std::runtime_error(error);
        }
    }
    ~Fixture() { std::filesystem::remove(bundle); }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// The bare decode: TurboJPEG straight into BGRA bytes, which is ARGB8888 on this machine, the
// layout textures are uploaded from.
void BM_TurboJpegDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& jpeg = TheFixture().jpeg;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Width) * Height * 4);
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), Width, 0, Height,
                          TJPF_BGRA, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}
BENCHMARK(BM_TurboJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into RGB: libjpeg's native output, without the fourth byte.
void BM_TurboJpegDecodeRgb(benchmark::State& state) {
    const std::vector<std::uint8_t>& jpeg = TheFixture().jpeg;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Width) * Height * 3);
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), Width, 0, Height,
                      TJPF_RGB, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}
BENCHMARK(BM_TurboJpegDecodeRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

// SDL_image on the same bytes, as it comes (RGB24).
void BM_ImgLoadRw(benchmark::State& state) {
    const std::vector<std::uint8_t>& jpeg = TheFixture().jpeg;
    for (auto _ : state) {
        SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(jpeg.data(), static_cast<int>(jpeg.size())), 1);
        benchmark::DoNotOptimize(surface);
        SDL_FreeSurface(surface);
    }
}
BENCHMARK(BM_ImgLoadRw)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a worker does for a level: open the bundle, parse "Bundle.asset", read and decode the
// picture into an ARGB8888 surface, check the sprites.
void BM_BundleOpenAndDecode(benchmark::State& state) {
    const std::filesystem::path& bundle = TheFixture().bundle;
    for (auto _ : state) {
        std::string error;
        const auto archive = orvia::BundleArchive::Open(bundle, error);
        const auto decoded = archive ? orvia::DecodedBundle::Decode(*archive, error) : nullptr;
        if (!decoded) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(decoded->Images.front().Surface.get());
    }
}
BENCHMARK(BM_BundleOpenAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
