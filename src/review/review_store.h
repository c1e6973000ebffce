#pragma once
// The analysis of a saved game, kept beside its slot under a key of our own ("ReviewSave<slot>")
// so a review is not run twice: the record it was made for and each position's score and best
// move. A stored analysis whose record is not the slot's any more (the slot was reused) is not
// used. The saved games' own formats are not touched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notation/pgn.h"
#include "review/uci_engine.h"

std::string ReviewKey(int slot);
void StoreReview(int slot, std::string_view record, const std::vector<PositionAnalysis>& positions);
// The positions stored for `slot` when they were made for `record`; none otherwise or when damaged.
std::optional<std::vector<PositionAnalysis>> StoredReview(int slot, std::string_view record);

// The text of the positions ("c31:e2e4 m-2:h7h6 c0:") and back; none when damaged.
std::string EncodeAnalysis(const std::vector<PositionAnalysis>& positions);
std::optional<std::vector<PositionAnalysis>> DecodeAnalysis(std::string_view text);

class GameReview;
// PGN's annotations of a judged game: the NAG of each mark and the score as [%eval ...].
std::vector<PgnAnnotation> PgnAnnotationsOf(const GameReview& review);
// Fills `game`'s annotations from the analysis stored for `slot`, when there is one for its record.
void AnnotateFromStoredReview(int slot, PgnGame& game);
