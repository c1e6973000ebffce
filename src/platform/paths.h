#pragma once
// Where the player's data lives: $TAVELON_DATA_DIR, else $XDG_DATA_HOME/tavelon, else
// ~/.local/share/tavelon. The folder is created when asked for.
#include <string>

namespace platform {

// The data folder, created if missing (a failure is logged; the path is returned all the same, and
// whoever opens a file there reports the failure).
std::string DataDir();

// The settings store file: DataDir()/prefs.sqlite3.
std::string SettingsStorePath();

}  // namespace platform
