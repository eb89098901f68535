/*
 * Owns one SDL surface per object and moves images between files, memory and plain RGBA bytes.
 * Whatever is created, loaded, decoded or cloned goes through the constructor, where ToRgba
 * settles the layout, so the pixel accessors can count on four bytes per pixel. A null pointer is
 * the empty state: failed loads return it, sizes read as 0, and saving or encoding it fails.
 * In-memory encoding uses a custom SDL_RWops whose callbacks share one heap-allocated
 * MemoryWriter, released when the stream is closed.
 */
#include "image/Surface.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace orvia {

namespace {

// An SDL_RWops that appends into a byte vector, so images can be encoded without temporary files.
struct MemoryWriter {
    // Borrowed: the vector belongs to whoever called OpenWriter and must outlive the stream.
    std::vector<std::uint8_t>* Bytes = nullptr;
    std::size_t Position = 0;
};

Sint64 WriterSize(SDL_RWops* ops) {
    return static_cast<Sint64>(static_cast<MemoryWriter*>(ops->hidden.unknown.data1)->Bytes->size());
}

// Any whence other than CUR or END counts from the start. Seeking past the end is accepted and
// leaves the vector alone; only a later write grows it.
Sint64 WriterSeek(SDL_RWops* ops, Sint64 offset, int whence) {
    auto* writer = static_cast<MemoryWriter*>(ops->hidden.unknown.data1);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = static_cast<Sint64>(writer->Position);
    } else if (whence == RW_SEEK_END) {
        base = static_cast<Sint64>(writer->Bytes->size());
    }
    const Sint64 target = base + offset;
    if (target < 0) {
        return -1;
    }
    writer->Position = static_cast<std::size_t>(target);
    return target;
}

size_t WriterRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t WriterWrite(SDL_RWops* ops, const void* data, size_t size, size_t count) {
    auto* writer = static_cast<MemoryWriter*>(ops->hidden.unknown.data1);
    const std::size_t bytes = size * count;
    // Grows only by what sticks out past the end, so an encoder can seek back and patch earlier
    // bytes. With 12 bytes stored and Position 10, writing 4 resizes to 14 and overwrites the last
    // 2.
    if (writer->Position + bytes > writer->Bytes->size()) {
        writer->Bytes->resize(writer->Position + bytes);
    }
    std::memcpy(writer->Bytes->data() + writer->Position, data, bytes);
    writer->Position += bytes;
    return count;
}

int WriterClose(SDL_RWops* ops) {
    // Frees the writer state and the stream, but not the byte vector, which the caller still
    // needs.
    delete static_cast<MemoryWriter*>(ops->hidden.unknown.data1);
    SDL_FreeRW(ops);
    return 0;
}

SDL_RWops* OpenWriter(std::vector<std::uint8_t>& bytes) {
    SDL_RWops* ops = SDL_AllocRW();
    if (!ops) {
        return nullptr;
    }
    ops->size = WriterSize;
    ops->seek = WriterSeek;
    ops->read = WriterRead;
    ops->write = WriterWrite;
    ops->close = WriterClose;
    ops->type = SDL_RWOPS_UNKNOWN;
    ops->hidden.unknown.data1 = new MemoryWriter{&bytes, 0};
    return ops;
}

// Consumes its argument: the result is either the same surface or a converted one with the
// original freed. It is null when the input was null or the conversion failed.
SDL_Surface* ToRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) {
        return surface;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

}  // namespace

Surface::Surface(SDL_Surface* surface) : _surface(ToRgba(surface)) {}

Surface::Surface(Surface&& other) noexcept : _surface(other._surface) { other._surface = nullptr; }

Surface& Surface::operator=(Surface&& other) noexcept {
    // Without this check, self-assignment would free the surface and then keep the dangling
    // pointer.
    if (this != &other) {
        if (_surface) {
            SDL_FreeSurface(_surface);
        }
        _surface = other._surface;
        other._surface = nullptr;
    }
    return *this;
}

Surface::~Surface() {
    if (_surface) {
        SDL_FreeSurface(_surface);
    }
}

Surface Surface::Create(int width, int height, Rgba fill) {
    // Sizes below 1 are raised to 1, so Create(0, 5) gives a 1x5 surface.
    SDL_Surface* raw = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                      SDL_PIXELFORMAT_RGBA32);
    Surface surface(raw);
    if (surface) {
        for (int y = 0; y < surface.Height(); ++y) {
            std::uint8_t* row = surface.PixelAt(0, y);
            for (int x = 0; x < surface.Width(); ++x) {
                row[x * 4 + 0] = fill.R;
                row[x * 4 + 1] = fill.G;
                row[x * 4 + 2] = fill.B;
                row[x * 4 + 3] = fill.A;
            }
        }
    }
    return surface;
}

Surface Surface::Load(const std::filesystem::path& path, std::string& error) {
    SDL_Surface* raw = IMG_Load(path.string().c_str());
    if (!raw) {
        error = std::string("cannot decode image: ") + IMG_GetError();
        return {};
    }
    Surface surface(raw);
    if (!surface) {
        error = std::string("cannot convert image: ") + SDL_GetError();
    }
    return surface;
}

Surface Surface::Decode(const std::uint8_t* data, std::size_t size, std::string& error) {
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 hands the stream to SDL_image, which closes it whether or not decoding succeeds.
    SDL_Surface* raw = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!raw) {
        error = std::string("cannot decode image: ") + IMG_GetError();
        return {};
    }
    Surface surface(raw);
    if (!surface) {
        error = std::string("cannot convert image: ") + SDL_GetError();
    }
    return surface;
}

bool Surface::SavePng(const std::filesystem::path& path, std::string& error) const {
    if (!_surface || IMG_SavePNG(_surface, path.string().c_str()) != 0) {
        error = std::string("cannot write PNG: ") + IMG_GetError();
        return false;
    }
    return true;
}

bool Surface::SaveJpg(const std::filesystem::path& path, int quality, std::string& error) const {
    if (!_surface || IMG_SaveJPG(_surface, path.string().c_str(), quality) != 0) {
        error = std::string("cannot write JPEG: ") + IMG_GetError();
        return false;
    }
    return true;
}

std::vector<std::uint8_t> Surface::EncodePng() const {
    std::vector<std::uint8_t> bytes;
    SDL_RWops* writer = _surface ? OpenWriter(bytes) : nullptr;
    // The 1 makes SDL_image close the writer, which runs WriterClose, so nothing is freed here. A
    // failed encode may have left partial output, hence the clear.
    if (!writer || IMG_SavePNG_RW(_surface, writer, 1) != 0) {
        bytes.clear();
    }
    return bytes;
}

std::vector<std::uint8_t> Surface::EncodeJpg(int quality) const {
    std::vector<std::uint8_t> bytes;
    SDL_RWops* writer = _surface ? OpenWriter(bytes) : nullptr;
    if (!writer || IMG_SaveJPG_RW(_surface, writer, 1, quality) != 0) {
        bytes.clear();
    }
    return bytes;
}

Surface Surface::Clone() const {
    if (!_surface) {
        return {};
    }
    return Surface(SDL_DuplicateSurface(_surface));
}

int Surface::Width() const { return _surface ? _surface->w : 0; }

int Surface::Height() const { return _surface ? _surface->h : 0; }

std::uint8_t* Surface::PixelAt(int x, int y) {
    // Rows are stepped by pitch, not by width * 4, because SDL may pad them. With a pitch of 16,
    // pixel (2, 1) starts at byte 16 + 8 = 24. The surface must not be empty.
    return static_cast<std::uint8_t*>(_surface->pixels) + static_cast<std::ptrdiff_t>(y) * _surface->pitch + x * 4;
}

const std::uint8_t* Surface::PixelAt(int x, int y) const {
    return static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::ptrdiff_t>(y) * _surface->pitch +
           x * 4;
}

Rgba Surface::At(int x, int y) const {
    const std::uint8_t* p = PixelAt(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void Surface::Set(int x, int y, Rgba colour) {
    std::uint8_t* p = PixelAt(x, y);
    p[0] = colour.R;
    p[1] = colour.G;
    p[2] = colour.B;
    p[3] = colour.A;
}

}  // namespace orvia
