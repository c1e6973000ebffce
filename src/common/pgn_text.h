#pragma once
// The player's words for what PGN export and import did: one line per refused game, the import
// summary, full-move counts. In the current language, or in the one named.
#include <string>
#include <string_view>

#include "notation/pgn.h"

class PieceManager;
// The game on the game screen's controller as it stands, dated now: the live game (its result
// once it has ended, "*" while it goes on), or the record a replay shows.
PgnGame PgnGameOfLive(const PieceManager& pm);

std::string PgnProblemText(const PgnProblem& problem, std::string_view language = {});
// "Imported 2 games" and, when slots were full, how many were not.
std::string PgnImportSummary(const PgnImportResult& result, std::string_view language = {});
// "1 move", "12 moves" / "12手".
std::string FullMovesText(int fullMoves, std::string_view language = {});
