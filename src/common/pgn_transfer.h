#pragma once
// PGN between the saved games and the player's files: an export written to the documents folder
// (in a browser offered as a download or to the share sheet) and put on the clipboard, and the
// imports of pasted text and files, run a slice per frame so that a large file never freezes the
// window. Where the results are shown is the screens' business (the hooks).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "notation/pgn.h"

// The notice of one import: its refused games (a long tail counted, not listed) and the summary.
std::string PgnImportNotice(const PgnImportResult& result);

// Writes `text` as the file named after `what` and onto the clipboard; what happened, after a line
// for each game left out (`skipped`).
std::string ExportPgnText(const std::string& text, std::string_view what, const std::vector<PgnProblem>& skipped);

struct PgnImportHooks {
  // After each frame's slice while an import runs: how far the current one is, and its games in.
  std::function<void(float progress, int imported)> progress;
  // Every waiting import is done: the notices of all of them, and a line for the last one.
  std::function<void(const std::string& notice, const std::string& brief)> done;
};

// Queues a pasted text (`path` empty) or a file and runs the first slice at once, so a small one
// is done there and then; the imports then go on once per frame. The hooks replace earlier ones.
void QueuePgnImport(std::string text, std::string path, PgnImportHooks hooks);
// Runs the waiting PGN imports a slice further (a few milliseconds a frame); said when done.
void RunPgnImports();
bool PgnImportRunning();
