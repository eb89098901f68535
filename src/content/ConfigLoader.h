#pragma once

#include "content/GameConfig.h"
#include "content/LoadResult.h"
#include "tasks/Task.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace orvia {

// The content step of the loading flow: the configuration file from the content server (or the
// copy on the device when the server cannot be reached), the catalogue built from it, and the
// banner preload. The loading scene awaits LoadContent and turns its result into the next step
// (the main screen, or an error popup and a retry).
//
// A server's "config.json" that parses, and from which a catalogue can be built, is the one the
// game plays on, and it becomes the local copy "Config.json" (written atomically through the save
// manager, behind the loading flow: LoadContent puts the write in line once the catalogue is in
// place and its banners are preloaded, so it never holds them up; a later read of the file
// through the save manager comes after the write). A document that does not is refused: the
// step ends with ContentIssue and the local copy stays exactly as it was, so one bad upload never
// replaces the last good catalogue on the device. An empty document or a JSON null counts as no
// document: the local copy is used as it is.
//
// The catalogue is built on a worker right after its configuration is parsed (while the loading
// flow may still be waiting for the remote settings) and put in place on the main thread at once.
//
// Static. Start on the main thread; the tasks finish there.
class ConfigLoader {
public:
    // The configuration's path on the content server.
    static constexpr std::string_view RemoteConfigName = "config.json";

    // Shared, so that handing the result on never copies a catalogue of thousands of levels.
    using ConfigResult = std::pair<LoadResult, std::shared_ptr<const GameConfig>>;
    // The server's document as it arrived: the transfer's result and, after a success, what the
    // document turned out to be.
    struct Fetched;
    using Download = Task<std::shared_ptr<Fetched>>;

    // Starts fetching the server's document, so that the loading flow can have it travel while
    // it does other things; it is parsed on a worker as soon as it is in. LoadConfig and
    // LoadContent take it over.
    static Download StartDownload();

    // The configuration to build the catalogue from: the server's document, or the local copy
    // when the server gave none or a refused one. Success with the configuration; ConnectionLost when the
    // server gave nothing and there is no local copy; ContentIssue when the server's document,
    // or the local copy it fell back to, is malformed (the log names the key).
    static Task<ConfigResult> LoadConfig();
    static Task<ConfigResult> LoadConfig(Download download);

    // LoadConfig, then the catalogue (built with the configuration, put in place with
    // DataMap::Install) and the banner preload (DataMap::Preload):
    // Success once both are done, LoadConfig's failure otherwise, or ContentIssue when the
    // catalogue cannot be built from the configuration.
    static Task<LoadResult> LoadContent();
    static Task<LoadResult> LoadContent(Download download);
};

}  // namespace orvia
