#pragma once
// The player's words for what PGN export and import did: one line per refused game, the import
// summary, full-move counts. In the current language, or in the one named.
#include <string>
#include <string_view>

#include "notation/pgn.h"

std::string PgnProblemText(const PgnProblem& problem, std::string_view language = {});
// "Imported 2 games" and, when the disk or the slots were full, how many were not.
std::string PgnImportSummary(const PgnImportResult& result, std::string_view language = {});
// "1 move", "12 moves" / "12手".
std::string FullMovesText(int fullMoves, std::string_view language = {});
