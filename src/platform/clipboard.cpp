/*
 * Hands out the installed clipboard or an in-memory one, and queues dropped file paths in a single
 * list for the whole program.
 */
#include "platform/clipboard.h"

#include "platform/service.h"

namespace platform {

namespace {
std::vector<std::string>& Drops() {
  static std::vector<std::string> drops;
  return drops;
}
}  // namespace

Clipboard& CurrentClipboard() {
  // Looked up on every call, so a clipboard installed later takes over.
  if (Clipboard* c = Service<Clipboard>::TryGet()) return *c;
  static MemoryClipboard fallback;
  return fallback;
}

void QueueDroppedFile(std::string path) { Drops().push_back(std::move(path)); }

bool DroppedFilesWaiting() { return !Drops().empty(); }

std::vector<std::string> TakeDroppedFiles() {
  std::vector<std::string> out;
  out.swap(Drops());
  return out;
}

}  // namespace platform
