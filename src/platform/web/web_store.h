#pragma once
// The browser's settings store: a JournaledStore whose snapshot is a file on IDBFS (IndexedDB
// under Emscripten's file system) and whose journal is the page's local storage.
#include <functional>
#include <memory>
#include <string>

#include "platform/store_journal.h"

namespace platform {

// Mounts IDBFS at /data and loads what it holds from IndexedDB; `ready` is called once that is
// done (also when IndexedDB cannot be had: the store then lives on its journal).
void MountWebStorage(std::function<void(bool ok, std::string error)> ready);

// Opens the store (after MountWebStorage is ready). `message` says what was damaged, if anything.
std::unique_ptr<JournaledStore> OpenWebStore(std::string* message);

}  // namespace platform
