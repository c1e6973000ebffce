#pragma once
// Where the player's data lives: $TAVELON_DATA_DIR, else $XDG_DATA_HOME/tavelon, else
// ~/.local/share/tavelon. The folder is created when asked for.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

// The data folder, created if missing (a failure is logged; the path is returned all the same, and
// whoever opens a file there reports the failure).
std::string DataDir();

// The settings store file: DataDir()/prefs.sqlite3.
std::string SettingsStorePath();

// Folders that may hold the files the game ships with (resources/), in the order searched: the
// installed place beside the executable (<prefix>/bin/.. -> <prefix>/share/tavelon), then
// $TAVELON_RESOURCE_DIR, resources/ next to or above the executable, $TAVELON_SOURCE_DIR/resources,
// and the source tree the program was built from (only in builds made to run in place).
std::vector<std::string> ResourceSearchDirs();
// Full path of `fileName` (may hold a sub-folder, "Ad/AdManager.json") in the first folder that
// has it; "" when none has.
std::string FindResourceFile(std::string_view fileName);
// The folders searched, joined for a message ("a, b, c").
std::string ResourceSearchText();
// The whole text of `fileName` from the first folder that has it. Where none has it the result is
// NotFound and its message names the file and the folders looked in; otherwise as ReadTextFile.
TextFileRead ReadResourceFile(std::string_view fileName);

}  // namespace platform
