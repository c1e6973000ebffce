// tavelon-cli pgn-export and pgn-import: the saved games of a data folder as PGN, and PGN files
// into its free slots. Texts are the game's own, in English.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "common/pgn_text.h"
#include "notation/pgn.h"
#include "platform/service.h"
#include "platform/store.h"
#include "review/review_store.h"

namespace {

constexpr const char* kLanguage = "English";

std::string StorePath(const std::string& dir) { return dir + "/prefs.sqlite3"; }

}  // namespace

int RunPgnExport(int argc, char** argv) {
  CLI::App app{"Prints every saved game of a data folder as PGN; changes nothing there", "tavelon-cli pgn-export"};
  std::string dir;
  app.add_option("--data-dir", dir, "The game's data folder")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  // A copy in memory: the folder's store is only read.
  platform::StoreOpenResult opened = platform::ReadSqliteStoreCopy(StorePath(dir));
  if (!opened.store) {
    std::cerr << "pgn-export: " << opened.message << "\n";
    return 1;
  }
  platform::ScopedService<platform::KeyValueStore> store(opened.store.get());
  // A saved game's kept review goes along as NAGs and [%eval] comments.
  const PgnExportAll all = ExportSavedGames(AnnotateFromStoredReview);
  std::cout << all.text;
  for (const PgnProblem& p : all.skipped) std::cerr << PgnProblemText(p, kLanguage) << "\n";
  return 0;
}

int RunPgnImport(int argc, char** argv) {
  CLI::App app{"Imports the games of a PGN file into the free saved-game slots of a data folder",
               "tavelon-cli pgn-import"};
  std::string dir, file;
  app.add_option("--data-dir", dir, "The game's data folder")->required();
  app.add_option("FILE", file, "The PGN file")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  platform::StoreOpenResult opened = platform::OpenSqliteStore(StorePath(dir));
  if (!opened.message.empty()) {
    // Never import into a stand-in that is gone at exit.
    std::cerr << "pgn-import: " << opened.message << "\n";
    if (opened.movedAsideTo.empty() || !opened.store) return 1;
  }
  platform::ScopedService<platform::KeyValueStore> store(opened.store.get());
  const PgnImportResult r = ImportPgnFile(file);
  if (r.textProblem) {
    std::cout << PgnProblemText(*r.textProblem, kLanguage) << "\n";
    std::cout << "imported 0\n";
    return 1;
  }
  for (const PgnProblem& p : r.refused) std::cout << PgnProblemText(p, kLanguage) << "\n";
  if (r.notStored > 0) {
    std::string full = PgnImportSummary(r, kLanguage);
    std::cout << full.substr(full.find('\n') + 1) << "\n";
  }
  std::cout << "imported " << r.imported << "\n";
  return 0;
}
