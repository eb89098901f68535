#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SDL_Surface;

namespace orvia {

// Straight (not premultiplied) 8-bit colour with alpha.
struct Rgba {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 255;

    bool operator==(const Rgba&) const = default;
};

// An owned SDL surface in the one layout the content tools work in: 32-bit RGBA, bytes in the
// order R, G, B, A, straight alpha. Loading converts to it, so every image helper can walk the
// pixels directly. Move-only; a surface belongs to one thread at a time (SDL surfaces are not
// shared between threads here).
class Surface {
public:
    Surface() = default;
    // Takes ownership of `surface`, converting it to RGBA32 when it is in another format.
    explicit Surface(SDL_Surface* surface);
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    // A new surface filled with `fill` (transparent black unless told otherwise).
    static Surface Create(int width, int height, Rgba fill = {0, 0, 0, 0});
    // Decodes an image file or image bytes (any format SDL_image reads); empty on failure, with
    // the reason in `error`.
    static Surface Load(const std::filesystem::path& path, std::string& error);
    static Surface Decode(const std::uint8_t* data, std::size_t size, std::string& error);

    bool SavePng(const std::filesystem::path& path, std::string& error) const;
    bool SaveJpg(const std::filesystem::path& path, int quality, std::string& error) const;
    // The image encoded in memory; empty when encoding failed.
    std::vector<std::uint8_t> EncodePng() const;
    std::vector<std::uint8_t> EncodeJpg(int quality) const;

    Surface Clone() const;

    bool IsEmpty() const { return _surface == nullptr; }
    explicit operator bool() const { return _surface != nullptr; }
    int Width() const;
    int Height() const;
    SDL_Surface* Get() const { return _surface; }

    // The four bytes of pixel (x, y); no bounds check.
    std::uint8_t* PixelAt(int x, int y);
    const std::uint8_t* PixelAt(int x, int y) const;
    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba colour);

private:
    SDL_Surface* _surface = nullptr;
};

}  // namespace orvia
