/*
 * Holds a content folder's ad manifest against the files it names. Control runs from the manifest
 * text through AdInventory::Parse to each unit, then each creative, then each file, and a failed
 * parse ends the run because there is no inventory to walk. Findings are appended to the caller's
 * list through a shared reference, so nothing is returned. Disagreements with the manifest are
 * filed under the manifest and a key such as "AdUnits[0].Creatives[1].Files[0]", while faults of a
 * file's own content are filed under that file's path.
 */
#include "validate/AdInventoryCheck.h"

#include "engine/io/ImageHeader.h"
#include "image/Surface.h"
#include "platform/AdInventory.h"
#include "platform/VideoDecoder.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace orvia {

namespace {

// A video may run this much longer or shorter than the Duration the manifest gives it.
constexpr double DurationTolerance = 0.5;

// Lives for one call: it borrows the caller's problem list, which must outlive it, and only
// appends to it.
class Checker {
public:
    Checker(const std::filesystem::path& root, std::vector<ContentProblem>& problems)
        : _root(root), _problems(problems) {}

    void Run() {
        const std::string file(AdInventory::ManifestPath);
        std::ifstream in(_root / file, std::ios::binary);
        if (!in) {
            // A folder without house ads is valid, so a missing manifest counts as an error only
            // when ads/ exists.
            if (std::filesystem::exists(_root / "ads")) {
                Error(file, "(file)", "missing or unreadable, but the folder ads/ exists");
            }
            return;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const std::optional<AdInventory> inventory = AdInventory::Parse(text, error);
        if (!inventory) {
            // Splits the parser's text at the first ": " into key and message: "AdUnits[0].Id:
            // missing" becomes key "AdUnits[0].Id" and message "missing". Text without that
            // separator is kept whole under "(document)".
            const auto colon = error.find(": ");
            Error(file, colon == std::string::npos ? "(document)" : error.substr(0, colon),
                  colon == std::string::npos ? error : error.substr(colon + 2));
            return;
        }
        for (std::size_t u = 0; u < inventory->Units.size(); ++u) {
            CheckUnit(inventory->Units[u], "AdUnits[" + std::to_string(u) + "]");
        }
    }

private:
    void Error(const std::string& file, const std::string& key, const std::string& message) {
        _problems.push_back({ProblemSeverity::Error, file, key, message});
    }
    void Warning(const std::string& file, const std::string& key, const std::string& message) {
        _problems.push_back({ProblemSeverity::Warning, file, key, message});
    }

    // The sets start empty for each unit, so the same Id in two different units is not reported. A
    // unit without creatives gets just the last warning, since its count of kinds is 0.
    void CheckUnit(const AdUnitInventory& unit, const std::string& where) {
        const std::string file(AdInventory::ManifestPath);
        std::set<std::string> ids;
        std::set<AdCreativeKind> kinds;
        int servable = 0;
        for (std::size_t c = 0; c < unit.Creatives.size(); ++c) {
            const AdCreative& creative = unit.Creatives[c];
            const std::string here = where + ".Creatives[" + std::to_string(c) + "]";
            if (!ids.insert(creative.Id).second) {
                Error(file, here + ".Id", "\"" + creative.Id + "\" is listed twice in " + unit.AdUnitId);
            }
            kinds.insert(creative.Kind);
            servable += creative.Weight > 0 ? 1 : 0;
            if (creative.Kind == AdCreativeKind::Interstitial) {
                bool hasPortrait = false;
                bool hasLandscape = false;
                // The conditional picks which flag to set, so a file that IsPortrait refuses
                // counts as landscape.
                for (const AdCreativeFile& f : creative.Files) {
                    (f.IsPortrait() ? hasPortrait : hasLandscape) = true;
                }
                if (!hasPortrait || !hasLandscape) {
                    Warning(file, here + ".Files",
                            std::string("no ") + (hasPortrait ? "landscape" : "portrait") +
                                " picture: the other one is cropped to fit such a screen");
                }
            }
            for (std::size_t f = 0; f < creative.Files.size(); ++f) {
                CheckFile(creative, creative.Files[f], here + ".Files[" + std::to_string(f) + "]");
            }
        }
        if (kinds.size() > 1) {
            Warning(file, where + ".Creatives", "creatives of more than one kind: each load serves only those of its kind");
        }
        if (servable == 0) {
            Warning(file, where, "no creative with a weight above 0: " + unit.AdUnitId + " never fills");
        }
    }

    // Stops at the first fault that leaves nothing to compare; a wrong size or duration does not
    // stop it, so one video can yield several problems.
    void CheckFile(const AdCreative& creative, const AdCreativeFile& entry, const std::string& key) {
        const std::string file(AdInventory::ManifestPath);
        const std::filesystem::path path = _root / entry.Path;
        // With the error_code overload a path that cannot be examined gives false instead of
        // throwing, and so is reported as missing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            Error(file, key + ".Path", "file \"" + entry.Path + "\" is missing");
            return;
        }
        std::string error;
        // Rewarded creatives are videos; every other kind falls through to the picture checks
        // below.
        if (creative.Kind == AdCreativeKind::Rewarded) {
            const std::optional<VideoInfo> info = VideoDecoder::Probe(path, error);
            if (!info) {
                Error(entry.Path, "(file)", "not a video the game can play: " + error);
                return;
            }
            if (info->Width != entry.Width || info->Height != entry.Height) {
                Error(file, key, "the manifest says " + std::to_string(entry.Width) + " x " +
                                     std::to_string(entry.Height) + ", the video is " + std::to_string(info->Width) +
                                     " x " + std::to_string(info->Height));
            }
            // The tolerance works both ways and includes its ends: for a Duration of 15 s, 14.5 s
            // and 15.5 s pass and 15.6 s is an error.
            if (std::abs(info->Duration - creative.Duration) > DurationTolerance) {
                Error(file, key, "the manifest's Duration is " + std::to_string(creative.Duration) + " s, the video lasts " +
                                     std::to_string(info->Duration) + " s");
            }
            if (!info->HasSound) {
                Warning(entry.Path, "(file)", "the video has no sound");
            }
            return;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Runs before the decode, so data refused by its header or by the pixel limit never
        // reaches Surface::Decode.
        if (!ImageHeader::Check(bytes, ImageHeader::MaxSmallImagePixels, error)) {
            Error(entry.Path, "(file)", "not a picture the game can decode: " + error);
            return;
        }
        const Surface picture = Surface::Decode(bytes.data(), bytes.size(), error);
        if (!picture) {
            Error(entry.Path, "(file)", "not a picture the game can decode: " + error);
            return;
        }
        // Pictures get no tolerance: one pixel of difference in either direction is an error.
        if (picture.Width() != entry.Width || picture.Height() != entry.Height) {
            Error(file, key, "the manifest says " + std::to_string(entry.Width) + " x " + std::to_string(entry.Height) +
                                 ", the picture is " + std::to_string(picture.Width()) + " x " +
                                 std::to_string(picture.Height()));
        }
    }

    std::filesystem::path _root;
    std::vector<ContentProblem>& _problems;
};

}  // namespace

// Adds to whatever `problems` already holds, so the caller can gather several checks in one list.
void AdInventoryCheck::Run(const std::filesystem::path& root, std::vector<ContentProblem>& problems) {
    Checker(root, problems).Run();
}

}  // namespace orvia
