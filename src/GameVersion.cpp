// The game's version, kept in one place for the log and the settings popup.
namespace orvia {
const char* GameVersion() { return "0.1.0"; }
}  // namespace orvia
