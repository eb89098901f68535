#pragma once

#include "validate/BundleFairness.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvia {

enum class ProblemSeverity { Error, Warning };

// One finding of the validator: which file, which key inside it, and what is wrong.
struct ContentProblem {
    ProblemSeverity Severity = ProblemSeverity::Error;
    std::string File;
    std::string Key;
    std::string Message;

    // "error: config.json: Packs[0].Levels[2].PreviewPath: file \"previews/x.jpg\" is missing"
    std::string ToString() const;
};

struct ValidationReport {
    std::vector<ContentProblem> Problems;
    // One entry per bundle that opened: its fairness measures and recorded difficulty.
    std::vector<LevelFairnessSummary> Levels;

    std::size_t ErrorCount() const;
    bool HasErrors() const { return ErrorCount() > 0; }
};

// Checks a content folder (the tree a content server serves) the way the game will read it:
// "config.json" with every key of the right type, unique level names, dates that parse, a
// clean "CategoryOrder", every banner, preview and bundle present and decodable, every bundle
// holding a "Bundle.asset" whose sprites fit their images and whose items land on the picture,
// names and paths safe as file names, the optional "remote_config.json" and consent answer
// ("getconfig/pubvendors"), and the house ads of "ads/ads.json" (AdInventoryCheck). It reports
// every problem it finds rather than stopping at the first. Reads files only; any thread.
class ContentValidator {
public:
    explicit ContentValidator(std::filesystem::path root);

    ValidationReport Run() const;

private:
    std::filesystem::path _root;
};

}  // namespace orvia
