// orvia-content: the content toolchain of Orvia Hidden Objects, one program with a subcommand
// per tool — pack, new-level, validate, demo and serve.

#include "content/BundleDocument.h"
#include "demo/ComposeFolder.h"
#include "demo/DemoGenerator.h"
#include "demo/PictureLibrary.h"
#include "engine/core/Log.h"
#include "pack/LevelPacker.h"
#include "pack/LevelSource.h"
#include "serve/ContentServer.h"
#include "validate/ContentValidator.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace orvia;

// Loads the source, fills in the output paths that were not given, then packs. The two paths are
// taken by value because they are completed here. The default names come from the level's own
// name, not from its folder: a level named "attic" with --out set to "dist" gives
// dist/attic.bundle and dist/attic.jpg. The result is the exit status, 1 when loading or packing
// fails.
int RunPack(const std::string& sourceFolder, const std::string& outFolder, std::string bundlePath,
            std::string previewPath, const PackOptions& options) {
    LevelSource source;
    std::string error;
    if (!LevelSource::Load(sourceFolder, source, error)) {
        std::cerr << "pack: " << error << "\n";
        return 1;
    }
    // Each path has its own default, so giving only --bundle still leaves the preview in the out
    // folder.
    if (bundlePath.empty()) {
        bundlePath = (std::filesystem::path(outFolder) / (source.Name + ".bundle")).string();
    }
    if (previewPath.empty()) {
        previewPath = (std::filesystem::path(outFolder) / (source.Name + ".jpg")).string();
    }
    if (!LevelPacker::Pack(source, options, bundlePath, previewPath, error)) {
        std::cerr << "pack: " << source.Name << ": " << error << "\n";
        return 1;
    }
    std::cout << "packed " << source.Name << " (" << BundleDocument::KindName(source.Kind) << ", " << source.Items.size()
              << " items, " << source.Masks.size() << " masks) into " << bundlePath << " and " << previewPath << "\n";
    return 0;
}

// Writes a starting level.json through LevelSource::WriteTemplate, which refuses to replace an
// existing one; that refusal ends here with status 1. Any kind other than "vanishing" counts as
// plain, which is enough because the command line accepts just those two words.
int RunNewLevel(const std::string& folder, const std::string& kind) {
    std::string error;
    const BundleLevelKind levelKind = kind == "vanishing" ? BundleLevelKind::Vanishing : BundleLevelKind::Plain;
    if (!LevelSource::WriteTemplate(folder, levelKind, error)) {
        std::cerr << "new-level: " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << (std::filesystem::path(folder) / LevelSource::DescriptionFileName).string()
              << "; put the picture beside it as picture.jpg and one image per item under items/\n";
    return 0;
}

// Runs the validator once and prints in a fixed order: the difficulty table if asked for, then the
// problems, then the totals. The exit status lets a script tell a passing folder from a failing
// one.
int RunValidate(const std::string& folder, bool isQuiet, bool isStrict, bool hasReport) {
    const ValidationReport report = ContentValidator(folder).Run();
    if (hasReport) {
        std::cout << BundleFairness::ReportTable(report.Levels);
    }
    std::size_t warnings = 0;
    for (const ContentProblem& problem : report.Problems) {
        // A warning is counted before the quiet check skips it, so the totals line and the strict
        // rule below still take in warnings that were not printed.
        if (problem.Severity == ProblemSeverity::Warning) {
            ++warnings;
            if (isQuiet) {
                continue;
            }
        }
        std::cout << problem.ToString() << "\n";
    }
    std::cout << folder << ": " << report.ErrorCount() << " error(s), " << warnings << " warning(s)\n";
    // Errors fail the run in either mode, warnings only in strict mode. With 0 errors and 2
    // warnings the status is 0 normally and 1 with --strict, whether or not --quiet hid the
    // warnings.
    return report.HasErrors() || (isStrict && warnings > 0) ? 1 : 0;
}

// Takes the options by value because the photo folders are filled in here before generating. The
// noPhotos flag outranks photoFolders: when it is set, folders named on the command line are not
// passed on.
int RunDemo(const std::string& outFolder, DemoOptions options, const std::vector<std::string>& photoFolders,
            bool noPhotos) {
    if (!noPhotos) {
        if (photoFolders.empty()) {
            options.PhotoFolders = PictureLibrary::DefaultFolders();
        } else {
            // Assigning from the iterator range builds each element of PhotoFolders from the
            // string given on the command line.
            options.PhotoFolders.assign(photoFolders.begin(), photoFolders.end());
        }
    }
    DemoSummary summary;
    std::string error;
    if (!DemoGenerator::Generate(options, outFolder, summary, error)) {
        std::cerr << "demo: " << error << "\n";
        return 1;
    }
    // The summary lists levels one by one, so the released and vanishing totals are counted here.
    // They overlap: a released vanishing level adds to both.
    std::size_t released = 0;
    std::size_t vanishing = 0;
    for (const DemoLevelInfo& level : summary.Levels) {
        released += level.IsReleased ? 1 : 0;
        vanishing += level.Kind == BundleLevelKind::Vanishing ? 1 : 0;
    }
    std::cout << "demo content in " << outFolder << ": " << summary.Levels.size() << " levels (" << released
              << " released, " << vanishing << " vanishing), " << summary.Categories.size() << " categories, "
              << (summary.PhotoCount > 0 ? std::to_string(summary.PhotoCount) + " photographs to draw from"
                                         : std::string("generated pictures"))
              << (summary.HasEmojiFont ? "" : ", no emoji font (disc items)") << "\n";
    return 0;
}

// Composes a level source from a folder of images and reports what went into it. Without an output
// folder the level goes into "level" inside the source folder, so composing "attic" writes
// attic/level, and the closing message prints that path as the argument for the pack command.
int RunCompose(const std::string& sourceFolder, std::string outFolder, const ComposeOptions& options) {
    if (outFolder.empty()) {
        outFolder = (std::filesystem::path(sourceFolder) / "level").string();
    }
    SceneOutcome outcome;
    std::string error;
    if (!ComposeFolder::Run(sourceFolder, outFolder, options, outcome, error)) {
        std::cerr << "compose: " << error << "\n";
        return 1;
    }
    std::cout << "composed " << outcome.Source.Name << " (" << BundleDocument::KindName(outcome.Source.Kind) << ", "
              << outcome.Source.Items.size() << " items among " << outcome.DecoyCount << " decoys, " << outcome.MaskCount
              << " masks) into " << outFolder << "; pack it with: orvia-content pack " << outFolder << "\n";
    return 0;
}

// Reads commands for the running server from standard input, one per line.
void ServeCommands(ContentServer& server) {
    // This loop runs on its own thread, started by RunServe. When standard input ends, as it does
    // at once when it is redirected from an empty file, only the loop stops and the server keeps
    // running until a signal arrives.
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        std::string argument;
        // Just the first two words of a line count, and later ones are ignored. A missing word
        // leaves its string empty, so a blank line is skipped below and a command without an
        // argument sees "".
        words >> command >> argument;
        if (command.empty()) {
            continue;
        }
        if (command == "fault") {
            std::string error;
            // A rule that does not parse leaves the active faults as they were. Each reply ends
            // with std::endl, whose flush gets it to a program driving the server through a pipe
            // without delay.
            if (const auto rule = ContentFaultRule::Parse(argument, error)) {
                server.AddFault(*rule);
                std::cout << "ok: " << rule->ToString() << std::endl;
            } else {
                std::cout << "error: " << error << std::endl;
            }
        } else if (command == "clear") {
            server.ClearFaults();
            std::cout << "ok: no faults" << std::endl;
        } else if (command == "refuse") {
            // Only the exact word "off" ends refusing; "refuse on", a bare "refuse" and any other
            // argument begin it. The reply asks the server for its state instead of echoing the
            // argument.
            server.SetRefusing(argument != "off");
            std::cout << "ok: " << (server.IsRefusing() ? "refusing" : "accepting") << std::endl;
        } else if (command == "release") {
            server.ReleaseStalled();
            std::cout << "ok: released" << std::endl;
        } else if (command == "status") {
            std::cout << server.RequestCount() << " request(s), " << server.StalledCount() << " stalled, "
                      << (server.IsRefusing() ? "refusing" : "accepting") << std::endl;
            for (const ContentFaultRule& rule : server.Faults()) {
                std::cout << "  fault " << rule.ToString() << std::endl;
            }
        } else if (command == "quit") {
            // Quitting sends the process the same signal an outside stop would. SIGTERM is blocked
            // in this thread too, so it stays pending until sigwait in RunServe takes it, and the
            // server is then stopped from the main thread in the usual way.
            kill(getpid(), SIGTERM);
            return;
        } else {
            std::cout << "error: commands are fault SPEC, clear, refuse on|off, release, status, quit" << std::endl;
        }
    }
}

// Sets up the server, runs it until SIGINT or SIGTERM, then stops it. The exit status is 2 for a
// fault rule that does not parse, 1 when the server cannot start and 0 after a signal. The rules
// are parsed before the start, so a bad one ends the command before anything is served, and good
// ones are in place for the first request.
int RunServe(const std::string& folder, int port, const std::string& host, bool isRefusing,
             const std::vector<std::string>& faults, const std::string& collectFile) {
    ContentServer server(folder);
    if (!collectFile.empty()) {
        server.SetCollector(collectFile);
    }
    for (const std::string& text : faults) {
        std::string error;
        const auto rule = ContentFaultRule::Parse(text, error);
        if (!rule) {
            std::cerr << "serve: " << error << "\n";
            return 2;
        }
        // Rules are added in command-line order, which matters because the first matching rule
        // wins.
        server.AddFault(*rule);
    }
    // Block the stop signals in every thread; the main thread takes them with sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the signal mask of the one that creates it, so this has to come before
    // Start and before the command thread. In a thread with the signals unblocked, the default
    // action of SIGINT or SIGTERM would end the process without reaching server.Stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (!server.Start(port, host)) {
        std::cerr << "serve: cannot serve " << folder << " on " << host << ":" << port << "\n";
        return 1;
    }
    if (isRefusing) {
        server.SetRefusing(true);
    }
    // The address is asked of the server after it has started, not built from the arguments,
    // because port 0 means that a free port is picked. The flush lets a waiting script read the
    // address at once.
    std::cout << "Serving " << folder << " at " << server.BaseUrl() << std::endl;
    if (!collectFile.empty()) {
        std::cout << "Collecting analytics at " << server.CollectorUrl() << " into " << collectFile << std::endl;
    }
    // Detached because getline may wait on standard input indefinitely, and joining the thread
    // would hold up the shutdown for as long. The std::ref passes the server itself, where
    // std::thread would otherwise try to copy it.
    std::thread(ServeCommands, std::ref(server)).detach();
    int received = 0;
    // The main thread sleeps here. sigwait takes one of the two blocked signals off the pending
    // set without running a handler, so Stop is called from ordinary code and not from within a
    // signal handler.
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}

}  // namespace

// Declares the subcommands with the variables their options fill, parses once, then hands over to
// the matching Run function, whose result is the exit status. CLI11 keeps references to these
// variables, so they have to stay alive and in place until the parse is done. Nothing may read
// them for their final values before that.
int main(int argc, char** argv) {
    CLI::App app{"Orvia Hidden Objects content toolchain"};
    // One subcommand must be given; without it the parse fails and prints an error.
    app.require_subcommand(1);
    bool isVerbose = false;
    app.add_flag("-v,--verbose", isVerbose, "Log debug lines too (every request served, every level made)");

    std::string packSource;
    std::string packOut = ".";
    std::string packBundle;
    std::string packPreview;
    PackOptions packOptions;
    CLI::App* pack = app.add_subcommand("pack", "Pack a level source folder into a bundle and a preview JPEG");
    pack->add_option("source", packSource, "Level source folder (with level.json)")->required()->check(CLI::ExistingDirectory);
    pack->add_option("-o,--out", packOut, "Folder for NAME.bundle and NAME.jpg")->capture_default_str();
    pack->add_option("--bundle", packBundle, "Bundle file to write (overrides --out)");
    pack->add_option("--preview", packPreview, "Preview JPEG to write (overrides --out)");
    // capture_default_str records the value the variable holds at this moment, so the defaults
    // shown by --help come straight from PackOptions, here 640. The range check includes both
    // ends: 16 and 8192 pass, 15 is refused while parsing.
    pack->add_option("--preview-width", packOptions.PreviewWidth, "Preview width in pixels")->capture_default_str()->check(CLI::Range(16, 8192));
    pack->add_option("--icon-size", packOptions.IconSize, "Item icons fit in this square")->capture_default_str()->check(CLI::Range(8, 1024));

    std::string newLevelFolder;
    std::string newLevelKind = "plain";
    CLI::App* newLevel = app.add_subcommand("new-level", "Write an empty level.json to start a level source from");
    newLevel->add_option("folder", newLevelFolder, "Level source folder (created if needed)")->required();
    // IsMember compares exact spelling, so "Vanishing" with a capital is refused here and
    // RunNewLevel needs to compare with just one word.
    newLevel->add_option("--kind", newLevelKind, "plain or vanishing")->check(CLI::IsMember({"plain", "vanishing"}))->capture_default_str();

    std::string validateFolder;
    bool validateQuiet = false;
    CLI::App* validate = app.add_subcommand("validate", "Check a content folder the way the game reads it");
    // Unlike the folders of pack, compose and serve, this one is not required to exist at parse
    // time; the path goes to ContentValidator as typed.
    validate->add_option("folder", validateFolder, "Content folder (holding config.json)")->required();
    validate->add_flag("-q,--quiet", validateQuiet, "Print errors only, not warnings");
    bool validateStrict = false;
    bool validateReport = false;
    validate->add_flag("--report", validateReport,
                       "Also print each level's difficulty: decoys, density, item sizes, visibility and contrast");
    validate->add_flag("--strict", validateStrict,
                       "Fail on warnings too (unknown keys, a repeated banner tag: things the game tolerates)");

    std::string demoOut;
    DemoOptions demoOptions;
    std::vector<std::string> demoPhotos;
    bool demoNoPhotos = false;
    std::string demoSources;
    // The font option is bound to a string and copied into demoOptions after the parse. Starting
    // from the options' own default makes --help show it and keeps it when the flag is left out.
    std::string demoFont = demoOptions.EmojiFont.string();
    CLI::App* demo = app.add_subcommand("demo", "Generate a demo content server tree from a seed");
    demo->add_option("out", demoOut, "Folder to fill")->required();
    demo->add_option("--seed", demoOptions.Seed, "Random seed")->capture_default_str();
    demo->add_option("--levels", demoOptions.LevelCount, "Number of levels over the three packs")->capture_default_str()->check(CLI::Range(3, 500));
    demo->add_option("--width", demoOptions.PictureWidth, "Picture width")->capture_default_str()->check(CLI::Range(64, 8192));
    demo->add_option("--height", demoOptions.PictureHeight, "Picture height")->capture_default_str()->check(CLI::Range(64, 8192));
    demo->add_option("--banner-width", demoOptions.BannerWidth, "Banner width")->capture_default_str()->check(CLI::Range(16, 4096));
    demo->add_option("--banner-height", demoOptions.BannerHeight, "Banner height")->capture_default_str()->check(CLI::Range(16, 4096));
    demo->add_option("--min-items", demoOptions.MinItems, "Fewest items per level")->capture_default_str()->check(CLI::Range(1, 60));
    demo->add_option("--max-items", demoOptions.MaxItems, "Most items per level")->capture_default_str()->check(CLI::Range(1, 60));
    // A vector option collects several values, so more than one folder can be named. Left empty,
    // it makes RunDemo fall back to the default folders.
    demo->add_option("--photos", demoPhotos, "Folders to take photographs from (default: the wallpaper packages)");
    demo->add_flag("--no-photos", demoNoPhotos, "Generate the pictures instead of using photographs");
    demo->add_option("--font", demoFont, "Colour emoji font")->capture_default_str();
    demo->add_option("--sources", demoSources, "Also write every level source folder here (and pack from it)");
    demo->add_option("--threads", demoOptions.Threads, "Worker threads (0 = one per usable core, at most 8)")->capture_default_str();

    std::string composeSource;
    std::string composeOut;
    ComposeOptions composeOptions;
    std::string composeKind = "plain";
    // Handled like the demo font: a string that starts at the default and is copied back once the
    // parse is done.
    std::string composeFont = composeOptions.EmojiFont.string();
    CLI::App* compose = app.add_subcommand(
        "compose", "Build a cluttered level source from a photograph and item images (picture.jpg, items/*.png, "
                   "optional decoys/*.png and photos/*)");
    compose->add_option("source", composeSource, "Folder with picture.jpg or picture.png and items/")->required()->check(CLI::ExistingDirectory);
    compose->add_option("-o,--out", composeOut, "Level source folder to write (default: SOURCE/level)");
    compose->add_option("--seed", composeOptions.Seed, "Random seed")->capture_default_str();
    compose->add_option("--kind", composeKind, "plain or vanishing")->check(CLI::IsMember({"plain", "vanishing"}))->capture_default_str();
    compose->add_option("--theme", composeOptions.Theme, "Emoji decoys: garden, kitchen, menagerie, travel, treasure, attic or none")
        ->check(CLI::IsMember({"garden", "kitchen", "menagerie", "travel", "treasure", "attic", "none"}))->capture_default_str();
    // Both ends are allowed. The bounds are written as floats so that the check parses fractions
    // such as 0.35 and not whole numbers.
    compose->add_option("--difficulty", composeOptions.Rank, "0 (easiest) to 1 (hardest)")->check(CLI::Range(0.0f, 1.0f))->capture_default_str();
    compose->add_option("--name", composeOptions.Name, "Level name (default: the source folder's name)");
    compose->add_option("--font", composeFont, "Colour emoji font")->capture_default_str();

    std::string serveFolder;
    int servePort = 8080;
    // The loopback address keeps the server reachable from this machine alone unless --host names
    // another one.
    std::string serveHost = "127.0.0.1";
    bool serveRefusing = false;
    std::vector<std::string> serveFaults;
    CLI::App* serve = app.add_subcommand(
        "serve",
        "Serve a content folder over HTTP, with optional faults. While running, standard input takes the commands "
        "fault SPEC, clear, refuse on|off, release, status and quit.");
    serve->add_option("folder", serveFolder, "Content folder")->required()->check(CLI::ExistingDirectory);
    serve->add_option("-p,--port", servePort, "Port (0 picks a free one)")->capture_default_str()->check(CLI::Range(0, 65535));
    serve->add_option("--host", serveHost, "Address to listen on")->capture_default_str();
    serve->add_flag("--refuse", serveRefusing, "Start by refusing connections");
    std::string serveCollect;
    serve->add_option("--collect", serveCollect,
                      "Also take the game's analytics batches at POST /collect and append them to this file (JSON lines)");
    serve->add_option("--fault", serveFaults,
                      "Fault rule KIND[:ARGS][@PATTERN][#TIMES]: silence, delay:MS, 404, 500, truncate:BYTES, "
                      "drip:BYTES/MS (repeatable; the first matching rule wins)");

    // The macro returns from main by itself, both on a parse error and after printing --help, with
    // the status CLI11 chooses. The code below therefore runs only with arguments that passed the
    // checks above.
    CLI11_PARSE(app, argc, argv);
    // The level can be set only now, since isVerbose gets its value in the parse.
    Log::Logger()->set_level(isVerbose ? spdlog::level::debug : spdlog::level::info);

    // A CLI::App converts to true when its subcommand was given on the command line, so these
    // tests pick the handler.
    if (*pack) {
        return RunPack(packSource, packOut, packBundle, packPreview, packOptions);
    }
    if (*newLevel) {
        return RunNewLevel(newLevelFolder, newLevelKind);
    }
    if (*validate) {
        return RunValidate(validateFolder, validateQuiet, validateStrict, validateReport);
    }
    if (*demo) {
        // Values held in plain strings during the parse go into the options here, before they are
        // passed on. A new option bound through a string needs the same step, or its flag would
        // have no effect.
        demoOptions.EmojiFont = demoFont;
        demoOptions.SourcesFolder = demoSources;
        return RunDemo(demoOut, demoOptions, demoPhotos, demoNoPhotos);
    }
    if (*compose) {
        composeOptions.Kind = composeKind == "vanishing" ? BundleLevelKind::Vanishing : BundleLevelKind::Plain;
        composeOptions.EmojiFont = composeFont;
        return RunCompose(composeSource, composeOut, composeOptions);
    }
    if (*serve) {
        return RunServe(serveFolder, servePort, serveHost, serveRefusing, serveFaults, serveCollect);
    }
    return 0;
}
