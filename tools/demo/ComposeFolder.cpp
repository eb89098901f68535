/*
 * Builds a scene request from an author's folder, has SceneComposer compose it and saves the
 * result as a level source folder. Run loads the picture, items, decoys and photographs into local
 * lists, and the request only points into those lists, so they must outlive the call to Compose. A
 * missing picture, a folder without items or an image that fails to load stops the run before
 * anything is written; decoys and photographs are optional.
 */
#include "demo/ComposeFolder.h"

#include "common/ContentNames.h"
#include "demo/SceneThemes.h"
#include "image/ImageOps.h"

#include <algorithm>

namespace orvia {

namespace {

// Author images are brought down to a size the composer never needs to exceed.
constexpr int LargestObject = 256;

bool IsImage(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which a non-ASCII extension could produce.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// The images of a sub-folder, in name order (so the result does not depend on the file system).
std::vector<std::filesystem::path> ImagesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A missing sub-folder counts as an empty one, which is what makes "decoys" and "photos"
    // optional.
    if (!std::filesystem::is_directory(folder, ec)) {
        return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && IsImage(entry.path())) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool ComposeFolder::Run(const std::filesystem::path& sourceFolder, const std::filesystem::path& outFolder,
                        const ComposeOptions& options, SceneOutcome& outcome, std::string& error) {
    SceneRequest request;
    request.Kind = options.Kind;
    request.Seed = options.Seed;
    request.Difficulty = SceneComposer::DifficultyFor(options.Rank);
    std::string folderName = std::filesystem::absolute(sourceFolder).lexically_normal().filename().string();
    // A path that ends in a slash has no file name, so "scenes/garden/" takes "garden" from its
    // parent path. "." works the same way once it is made absolute.
    if (folderName.empty()) {
        folderName = std::filesystem::absolute(sourceFolder).lexically_normal().parent_path().filename().string();
    }
    // A name given in the options is kept even when it is unsafe, and the check below then refuses
    // it. An unsafe folder name such as "my garden" quietly becomes "composed".
    request.Name = !options.Name.empty() ? options.Name : ContentNames::IsSafeFileName(folderName) ? folderName : "composed";
    if (!ContentNames::IsSafeFileName(request.Name)) {
        error = "\"" + request.Name + "\" is not safe as a level name";
        return false;
    }
    // The first of these names that exists wins. If it cannot be loaded the run fails; the next
    // name is not tried.
    for (const char* name : {"picture.jpg", "picture.jpeg", "picture.png"}) {
        if (std::filesystem::is_regular_file(sourceFolder / name)) {
            request.Picture = Surface::Load(sourceFolder / name, error);
            if (!request.Picture) {
                error = (sourceFolder / name).string() + ": " + error;
                return false;
            }
            break;
        }
    }
    if (!request.Picture) {
        error = (sourceFolder / "picture.jpg").string() + ": the folder has no picture.jpg or picture.png";
        return false;
    }

    std::vector<SceneObject> items;
    for (const std::filesystem::path& file : ImagesIn(sourceFolder / "items")) {
        const std::string id = file.stem().string();
        if (!ContentNames::IsSafeFileName(id)) {
            error = file.string() + ": \"" + id + "\" is not safe as an item id";
            return false;
        }
        Surface image = Surface::Load(file, error);
        // A fully transparent image would leave nothing to find in the scene, so it is refused
        // like one that cannot be loaded.
        if (!image || ImageOps::OpaqueBounds(image).IsEmpty()) {
            error = file.string() + ": " + (image ? std::string("the image is fully transparent") : error);
            return false;
        }
        // Trimmed before it is fitted, so the size limit applies to the trimmed image and not to
        // its empty border.
        items.push_back(SceneObject::Make(id, id, ImageOps::FitInside(ImageOps::Trim(image), LargestObject, LargestObject)));
    }
    if (items.empty()) {
        error = (sourceFolder / "items").string() + ": no item images (items/<id>.png)";
        return false;
    }
    std::vector<SceneObject> decoys;
    for (const std::filesystem::path& file : ImagesIn(sourceFolder / "decoys")) {
        Surface image = Surface::Load(file, error);
        if (!image) {
            error = file.string() + ": " + error;
            return false;
        }
        const std::string id = file.stem().string();
        decoys.push_back(SceneObject::Make(id, id, ImageOps::FitInside(ImageOps::Trim(image), LargestObject, LargestObject)));
    }
    if (options.Theme != "none") {
        const EmojiRenderer renderer(options.EmojiFont);
        // Without the emoji font the theme adds no decoys, but the scene is still composed from
        // the folder's own images.
        if (renderer.IsAvailable()) {
            for (const SceneGlyph& glyph : SceneThemes::Named(options.Theme).Glyphs) {
                if (renderer.Provides(glyph.Text)) {
                    if (Surface surface = renderer.Render(glyph.Text)) {
                        decoys.push_back(SceneObject::Make(glyph.Id, std::string(glyph.FamilyName()), std::move(surface)));
                    }
                }
            }
        }
        request.Theme = SceneThemes::Named(options.Theme).Name;
    } else {
        request.Theme = "none";
    }
    std::vector<Surface> photos;
    for (const std::filesystem::path& file : ImagesIn(sourceFolder / "photos")) {
        Surface photo = Surface::Load(file, error);
        if (!photo) {
            error = file.string() + ": " + error;
            return false;
        }
        photos.push_back(ImageOps::FitInside(photo, 960, 960));
    }
    if (photos.empty()) {
        photos.push_back(ImageOps::FitInside(request.Picture, 960, 960));
    }
    // Pointers are taken only now that the lists are complete, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    for (const SceneObject& item : items) {
        request.Items.push_back(&item);
    }
    for (const SceneObject& decoy : decoys) {
        request.Decoys.push_back(&decoy);
    }
    for (const Surface& photo : photos) {
        request.CutOutSources.push_back(&photo);
    }
    if (!SceneComposer::Compose(std::move(request), outcome, error)) {
        return false;
    }
    std::error_code ec;
    // Done only after composing has succeeded, so a failed composition leaves an earlier
    // description in place. A file that does not exist is no error here.
    std::filesystem::remove(outFolder / LevelSource::DescriptionFileName, ec);
    return outcome.Source.Save(outFolder, error);
}

}  // namespace orvia
