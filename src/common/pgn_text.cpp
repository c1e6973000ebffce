/*
 * Turns PGN problems and import results into sentences from the text table, and builds a PgnGame
 * from the game controller. A problem's kind selects a table key, TextIn fetches the text and Fill
 * puts in the details. An empty language means the current one throughout.
 */
#include "common/pgn_text.h"

#include "common/localization.h"
#include "game/piece_manager.h"
#include "platform/clock.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"

namespace {

std::string Fill(std::string text, const PgnProblem& p) {
  FillIn(text, "{game}", std::to_string(p.game));
  FillIn(text, "{move}", p.move);
  FillIn(text, "{detail}", p.detail);
  return text;
}

// Two kinds split further: NoGames by whether a game number is given, BrokenRecord by whether a
// move is. The return after the switch covers values outside the enumerators.
const char* KeyOf(const PgnProblem& p) {
  using K = PgnProblem::Kind;
  switch (p.kind) {
    case K::IllegalMove: return "pgn.illegal";
    case K::AmbiguousMove: return "pgn.ambiguous";
    case K::AfterEnd: return "pgn.afterEnd";
    case K::StartPosition: return "pgn.startPosition";
    case K::Unfinished: return "pgn.unfinished";
    case K::ResultMismatch: return "pgn.resultMismatch";
    case K::CutOff: return "pgn.cutOff";
    case K::Syntax: return "pgn.syntax";
    case K::NotText: return "pgn.notText";
    case K::TooLarge: return "pgn.tooLarge";
    case K::NoGames: return p.game > 0 ? "pgn.noMoves" : "pgn.noGames";
    case K::Unreadable: return "pgn.unreadable";
    case K::BrokenRecord: return p.move.empty() ? "pgn.damagedSlot" : "pgn.brokenRecord";
    case K::Unclosed: return "pgn.unclosed";
    case K::Duplicate: return "pgn.duplicate";
  }
  return "pgn.syntax";
}

}  // namespace

std::string PgnProblemText(const PgnProblem& problem, std::string_view language) {
  return Fill(TextIn(KeyOf(problem), language), problem);
}

// Only exactly 1 takes the singular text; 0 uses the other form. Two imported and three not stored
// give two lines, while a zero count adds none.
std::string PgnImportSummary(const PgnImportResult& r, std::string_view language) {
  std::string s = TextIn(r.imported == 1 ? "pgn.imported.one" : "pgn.imported.other", language);
  FillIn(s, "{n}", std::to_string(r.imported));
  if (r.diskFull > 0) {
    std::string full = TextIn("pgn.diskFull", language);
    FillIn(full, "{n}", std::to_string(r.diskFull));
    s += "\n" + full;
  }
  if (r.notStored > 0) {
    std::string full = TextIn("pgn.slotsFull", language);
    FillIn(full, "{n}", std::to_string(r.notStored));
    s += "\n" + full;
  }
  return s;
}

PgnGame PgnGameOfLive(const PieceManager& pm) {
  PgnGame g;
  g.date = platform::CurrentClock().Now();
  // A replay returns its slot's game whole, dropping the date set above. If the slot yields no
  // game, the controller's state is used instead.
  if (PieceManager::IsLoadKifu()) {
    if (std::optional<PgnGame> slot = PgnGameOfSlot(PieceManager::LoadKifuNo)) return *slot;
  }
  g.playerType = pm.CPU() ? SaveData::CPULevel() : -1;
  g.sente = pm.White() ? 0 : 1;
  g.drop = SaveData::Drop();
  g.handicap = SaveData::Handicap();
  g.record = pm.kifu;
  // Until the game has ended, `result` keeps PgnGame's default. With White() true, a mate while
  // `whiteTurn` is true gives LOSE, and one while it is false gives WIN.
  if (pm.gameSet) {
    // A mate or a resignation is lost by the side to move; every other end is a draw.
    if (pm.isCheckmate || pm.isResign) g.result = pm.whiteTurn == pm.White() ? TaikyokuLogData::LOSE : TaikyokuLogData::WIN;
    else g.result = TaikyokuLogData::DRAW;
  }
  return g;
}

