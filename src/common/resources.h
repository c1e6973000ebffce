#pragma once
// Where the files the app ships with (resources/) are found: one lookup for every layer, kept in
// platform/paths.h.
#include "platform/paths.h"

using platform::FindResourceFile;
using platform::ResourceSearchDirs;
