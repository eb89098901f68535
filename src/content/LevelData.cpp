/*
 * Turns an opened bundle into a LevelData or VanishingLevelData in two stages. ParseFrom first
 * awaits DecodeOnWorkers, which parses the document and decodes its images into plain surfaces on
 * pool threads. Back with those surfaces, it makes one texture per image, spread over frames, and
 * Build cuts the sprites out of them. The image name ties the stages together: it labels each
 * surface, keys the texture map and is what a sprite refers to. A stage that fails gives null,
 * which ends the load.
 */
#include "content/LevelData.h"

#include "content/DecodedBundle.h"
#include "content/VanishingLevelData.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"

#include <SDL_surface.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <utility>

namespace orvia {

namespace {

std::string Label(const BundleArchive& bundle) { return bundle.Path().filename().string(); }

using DecodeResult = std::pair<SurfacePtr, std::string>;

// One image decoded on a worker of its own, so the pictures of a bundle decode side by side.
Task<DecodeResult> DecodeOnWorker(std::string name, std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    // The parameters are taken by value, so the coroutine owns its name and bytes whatever the
    // caller does with its own lists meanwhile.
    co_await SwitchToThreadPool();
    std::string error;
    SurfacePtr surface = DecodedBundle::DecodeImageBytes(name, *bytes, error);
    co_return DecodeResult(std::move(surface), std::move(error));
}

// Everything that may leave the main thread: the document and the decoded images, checked.
Task<std::shared_ptr<DecodedBundle>> DecodeOnWorkers(std::shared_ptr<BundleArchive> bundle) {
    co_await SwitchToThreadPool();
    auto decoded = std::make_shared<DecodedBundle>();
    std::string error;
    if (!DecodedBundle::ReadDocument(*bundle, decoded->Document, error)) {
        Log::Warning("[Level bundle] {}: {}", Label(*bundle), error);
        co_return nullptr;
    }
    std::vector<std::string> names = DecodedBundle::ImageNames(decoded->Document);
    // Every header is checked before anything is decoded, so a level that would not fit in
    // memory is refused before it has taken any.
    std::vector<std::vector<std::uint8_t>> entries;
    // Names and entries run in parallel: entries[i] holds the still encoded bytes of names[i],
    // which the loop below relies on.
    if (!DecodedBundle::ReadImages(*bundle, names, entries, error)) {
        Log::Warning("[Level bundle] {}: {}", Label(*bundle), error);
        co_return nullptr;
    }
    // A few at a time, side by side: the first of each group (the picture comes first, the
    // largest) on this worker, the others each on their own.
    std::string firstError;
    // Were the group size 4, ten names would go as 0 to 3, 4 to 7 and 8 to 9; std::min cuts the
    // last group short.
    for (std::size_t start = 0; start < names.size(); start += DecodedBundle::MaxParallelDecodes) {
        const std::size_t end = std::min(names.size(), start + DecodedBundle::MaxParallelDecodes);
        std::vector<Task<DecodeResult>> others;
        for (std::size_t i = start + 1; i < end; ++i) {
            others.push_back(DecodeOnWorker(names[i], std::make_shared<const std::vector<std::uint8_t>>(std::move(entries[i]))));
        }
        std::string problem;
        SurfacePtr first = DecodedBundle::DecodeImageBytes(names[start], entries[start], problem);
        entries[start] = {};
        if (!first && firstError.empty()) {
            firstError = std::move(problem);
        }
        decoded->Images.push_back({names[start], std::move(first)});
        // The whole group is awaited even after a failure, so no decode is left running behind.
        // Awaiting in index order keeps Images in the order of names, and makes the error reported
        // the first by position, not by time.
        for (std::size_t i = 0; i < others.size(); ++i) {
            DecodeResult result = co_await others[i];
            if (!result.first && firstError.empty()) {
                firstError = std::move(result.second);
            }
            decoded->Images.push_back({names[start + 1 + i], std::move(result.first)});
        }
        // Later groups are not started once one image has failed, since the level is refused
        // anyway.
        if (!firstError.empty()) {
            break;
        }
    }
    if (!firstError.empty()) {
        Log::Warning("[Level bundle] {}: {}", Label(*bundle), firstError);
        co_return nullptr;
    }
    // Cut does no bounds check of its own, so the rectangles are checked here, before any texture
    // is made.
    if (!DecodedBundle::CheckSprites(decoded->Document, decoded->Images, error)) {
        Log::Warning("[Level bundle] {}: {}", Label(*bundle), error);
        co_return nullptr;
    }
    co_return decoded;
}

// An image name missing from the map makes at() throw, which ParseFrom logs and turns into null.
std::shared_ptr<Sprite> Cut(const std::map<std::string, std::shared_ptr<Texture>>& textures,
                            const BundleSprite& sprite, std::string name) {
    const BundleRect& r = sprite.Rect;
    auto cut = std::make_shared<Sprite>(
        textures.at(sprite.Image),
        Rect{static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Width), static_cast<float>(r.Height)});
    cut->SetName(std::move(name));
    return cut;
}

// Items keep the document's order, which saved progress follows. An item with the id "lamp" gets
// two sprites, "lamp" and "lamp_ui".
std::shared_ptr<LevelData> Build(const BundleDocument& document,
                                 const std::map<std::string, std::shared_ptr<Texture>>& textures) {
    std::vector<HiddenItem> items;
    items.reserve(document.Items.size());
    for (const BundleItem& item : document.Items) {
        HiddenItem hidden(item.Id, Cut(textures, item.SpriteLevel, item.Id), Cut(textures, item.SpriteUi, item.Id + "_ui"),
                          item.Coords);
        hidden.SetOffset(item.Offset);
        items.push_back(std::move(hidden));
    }
    std::shared_ptr<Sprite> background = Cut(textures, document.Background, "background");
    // Masks are read only past this point, so a plain level ignores them; every other kind becomes
    // a VanishingLevelData.
    if (document.Kind == BundleLevelKind::Plain) {
        return std::make_shared<LevelData>(document.Name, std::move(background), std::move(items));
    }
    std::vector<MaskItem> masks;
    masks.reserve(document.EnvironmentsItems.size());
    for (std::size_t i = 0; i < document.EnvironmentsItems.size(); ++i) {
        const BundleMask& mask = document.EnvironmentsItems[i];
        masks.emplace_back(Cut(textures, mask.Sprite, "mask" + std::to_string(i)), mask.Position);
    }
    return std::make_shared<VanishingLevelData>(document.Name, std::move(background), std::move(items),
                                                std::move(masks));
}

}  // namespace

LevelData::LevelData(std::string name, std::shared_ptr<Sprite> background, std::vector<HiddenItem> items)
    : _name(std::move(name)), _background(std::move(background)), _items(std::move(items)) {}

std::vector<std::string> LevelData::ItemIds() const {
    std::vector<std::string> ids;
    ids.reserve(_items.size());
    for (const HiddenItem& item : _items) {
        ids.push_back(item.Id());
    }
    return ids;
}

Vec2 LevelData::PictureSize() const { return _background ? _background->PixelSize() : Vec2{0.0f, 0.0f}; }

Task<std::shared_ptr<LevelData>> LevelData::ParseFrom(std::shared_ptr<BundleArchive> bundle) {
    if (!bundle) {
        co_return nullptr;
    }
    // Made before the try block so that the handlers can name the bundle too.
    const std::string label = Label(*bundle);
    try {
        co_await SwitchToMainThread();
        // The decoding moves itself to the pool, so the main thread is free while this coroutine
        // waits.
        Task<std::shared_ptr<DecodedBundle>> decoding = DecodeOnWorkers(bundle);
        std::shared_ptr<DecodedBundle> decoded = co_await decoding;
        if (!decoded) {
            co_return nullptr;
        }
        std::map<std::string, std::shared_ptr<Texture>> textures;
        std::size_t uploadedThisFrame = 0;
        for (DecodedImage& image : decoded->Images) {
            // A 2560 x 1600 picture alone is 16 MB to copy: what would take a frame past its
            // share of copying waits for the next one, the rest goes in the same frame.
            const std::size_t bytes = image.Surface ? static_cast<std::size_t>(image.Surface->pitch) *
                                                          static_cast<std::size_t>(image.Surface->h)
                                                    : 0;
            // The limit is 25,165,824 bytes. At four bytes a pixel a 2560 x 1600 picture takes
            // 16,384,000, so a 2048 x 1024 image (8,388,608) still fits beside it, while a 2048 x
            // 2048 one (16,777,216) waits. The first test lets an image larger than the limit go
            // up without a useless wait when nothing has been copied yet.
            if (uploadedThisFrame > 0 && uploadedThisFrame + bytes > UploadBytesPerFrame) {
                co_await NextFrame(MainThreadHelper::DisposeToken());
                uploadedThisFrame = 0;
            }
            uploadedThisFrame += bytes;
            std::shared_ptr<Texture> texture = Texture::FromSurface(image.Surface.get());
            if (!texture) {
                Log::Warning("[Level bundle] {}: can't make a texture of {}", label, image.Name);
                co_return nullptr;
            }
            // Dropped at once, so the decoded pixels don't all stay in memory until the last
            // upload.
            image.Surface.reset();
            textures.emplace(image.Name, std::move(texture));
        }
        // The sprites share ownership of their textures, which therefore outlive this map.
        co_return Build(decoded->Document, textures);
    } catch (const OperationCanceledException&) {
        // Cancellation is no fault of the bundle, so it leaves no log line.
        co_return nullptr;
    } catch (const std::exception& error) {
        Log::Warning("[Level bundle] {}: {}", label, error.what());
        co_return nullptr;
    } catch (...) {
        Log::Warning("[Level bundle] {}: unknown error", label);
        co_return nullptr;
    }
}

}  // namespace orvia
