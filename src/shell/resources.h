#pragma once
// Where the files the app ships with (resources/) are found.
#include <string>
#include <string_view>
#include <vector>

// Folders searched, in order: $TAVELON_RESOURCE_DIR, next to the executable (resources/,
// ../resources, ../share/tavelon/resources), $TAVELON_SOURCE_DIR/resources, then the source tree
// the program was built from (a build run in place).
std::vector<std::string> ResourceSearchDirs();
// Full path of `fileName` in the first folder that has it; "" when none has.
std::string FindResourceFile(std::string_view fileName);
