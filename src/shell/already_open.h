#pragma once
// The one screen of a second start on a data folder that another window holds: it says so,
// names the folder and closes. It reads and writes nothing of the folder.
#include <string>

inline constexpr const char* AlreadyOpenScreenName = "AlreadyOpen";

// Registers the screen; `dataDir` is the folder named on it.
void RegisterAlreadyOpenScreen(std::string dataDir);
