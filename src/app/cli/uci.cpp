// tavelon-cli's UCI mode: chess tools drive the game's own rules through it. Every position is a
// fresh two-player game on the game screen's controller, played move by move the way a touch
// plays it; `go perft` counts on the controller's position by rules::Position. The settings live in a store of its own in memory: the player's store is never
// opened and nothing is uploaded.
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/pgn_text.h"
#include "engine/cg_ladder.h"
#include "engine/cg_notation.h"
#include "engine/cg_stockfish_engine.h"
#include "game/game_notation.h"
#include "game/engine_bridge.h"
#include "game/piece_manager.h"
#include "game/rule_moves.h"
#include "mg/server_calls.h"
#include "notation/pgn.h"
#include "notation/san.h"
#include "platform/charconv.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {

// Any run of whitespace separates words, so a blank line gives an empty list, which Handle takes
// as nothing to do.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

char PieceChar(const Piece& p) {
  // Indexed by the numeric value of PieceType, so the letters must stay in that enum's order. The
  // player's side is printed in capitals, as white is in a FEN: 'n' - 'a' + 'A' gives 'N'.
  static constexpr char kLetters[] = {'p', 'r', 'n', 'b', 'q', 'k'};
  const char c = kLetters[static_cast<int>(p.pieceType)];
  return p.isPlayer ? static_cast<char>(c - 'a' + 'A') : c;
}

// The result index is consulted only once gameSet is true; until then the answer is "ongoing"
// whatever the index holds.
const char* StateName(const PieceManager& pm) {
  if (!pm.gameSet) return "ongoing";
  switch (static_cast<ResultType>(pm.ResultTypeIndex())) {
    case ResultType::Checkmate: return "checkmate";
    case ResultType::Resign: return "resign";
    case ResultType::Stalemate: return "stalemate";
    case ResultType::PowerLack: return "powerlack";
    case ResultType::ThreefoldRepetition: return "repetition";
    case ResultType::Count50: return "count50";
  }
  return "ongoing";
}

class UciSession {
  static inline int slipPercent_ = 0;
  // The level asked with Level (1..11), and the standard way: UCI_LimitStrength with UCI_Elo.
  static inline int level_ = 1;
  static inline bool limitStrength_ = false;
  static inline int elo_ = 0;

 public:
  UciSession(std::ostream& out) : out_(out), store_(platform::MakeMemoryStore()), storeScope_(store_.get()),
                                  uploadScope_(&noUploads_) {
    // A two-player game without slides: each move completes before the next line is read.
    SaveData::SetCPU(false);
    SaveData::SetCPUFellow(false);
    SaveData::SetWhite(true);
    SaveData::SetChessAnime(false);
    NewGame();
  }

  // Returns false on quit.
  bool Handle(const std::string& line) {
    const std::vector<std::string> w = Split(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    if (cmd == "quit") return false;
    if (cmd == "uci") {
      const int lowest = cgLadder::Levels().front().rating;
      const int highest = cgLadder::Nearest(100000, StockfishLevelsAvailable()).rating;
      out_ << "id name Tavelon Chess\n"
              "id author Tavelon\n"
           << "option name Level type spin default 1 min 1 max " << MaxLevel() << "\n"
           << "option name UCI_LimitStrength type check default false\n"
           << "option name UCI_Elo type spin default " << lowest << " min " << lowest << " max " << highest << "\n"
           << "option name Slip type spin default 0 min 0 max 100\n"
              "option name Drop type spin default 0 min 0 max 7\n"
              "option name Handicap type spin default 0 min 0 max 2\n"
              "uciok\n";
    } else if (cmd == "isready") {
      out_ << "readyok\n";
    } else if (cmd == "ucinewgame") {
      NewGame();
    } else if (cmd == "setoption") {
      SetOption(w);
    } else if (cmd == "position") {
      Position(w);
    } else if (cmd == "go") {
      Go(w);
    } else if (cmd == "d") {
      Display();
    } else if (cmd == "eval") {
      out_ << "Evaluate: " << pm_->abstractBoard->Evaluate() << "\n";
    } else if (cmd == "pgn" && fenStart_) {
      out_ << "info string PGN is written for games from the game's own starts only\n";
    } else if (cmd == "pgn") {
      const PgnWriteResult w = WritePgn(PgnGameOfLive(*pm_));
      out_ << (w.ok() ? w.text : "info string the game's record does not replay\n");
    } else if (cmd == "enginemoves") {
      EngineMoves();
    } else if (cmd == "resign") {
      if (pm_->gameSet) out_ << "info string the game is over\n";
      else pm_->Resign();
    } else {
      out_ << "info string unknown command " << cmd << "\n";
    }
    out_.flush();
    return true;
  }

 private:
  void NewGame() {
    fenStart_ = false;
    GameHandoff::ChooseLiveGame();
    pm_ = std::make_unique<PieceManager>();
    pm_->Start();
  }

  // The highest Level: 4 without Stockfish, else the ladder's strongest.
  static int MaxLevel() { return StockfishLevelsAvailable() ? cgLadder::Levels().back().id : 4; }

  void SetOption(const std::vector<std::string>& w) {
    // setoption name <Name> value <N>
    if (w.size() != 5 || w[1] != "name" || w[3] != "value") {
      out_ << "info string usage: setoption name Level|UCI_LimitStrength|UCI_Elo|Slip|Drop|Handicap value N\n";
      return;
    }
    if (w[2] == "UCI_LimitStrength") {
      if (w[4] != "true" && w[4] != "false") {
        out_ << "info string UCI_LimitStrength takes true or false\n";
        return;
      }
      limitStrength_ = w[4] == "true";
      return;
    }
    const std::optional<int> v = platform::WholeNumber<int>(w[4]);
    if (w[2] == "Level" && v && *v > 4 && *v <= MaxLevel()) {
      // The levels above 4: Stockfish held to a rating; CPULevel keeps the game's own nearest.
      level_ = *v;
      SaveData::SetCPULevel(cgLadder::Find(*v)->described);
      return;
    }
    struct Option {
      const char* name;
      int min, max;
      void (*set)(int32_t);
    };
    static constexpr Option kOptions[] = {
        // 1 to 3 the game's levels, 4 its deeper search.
        {"Level", 1, 4, [](int32_t v) {
           level_ = v;
           SaveData::SetCPULevel(v);
         }},
        {"UCI_Elo", 0, 4000, [](int32_t v) { elo_ = v; }},
        // The chance in percent that the level plays another root move than its best (the gentle
        // levels; for calibration).
        {"Slip", 0, 100, [](int32_t v) { slipPercent_ = v; }},
        {"Drop", 0, 7, &SaveData::SetDrop},
        {"Handicap", 0, 2, &SaveData::SetHandicap},
    };
    for (const Option& o : kOptions) {
      if (w[2] != o.name) continue;
      if (!v || *v < o.min || *v > o.max) {
        out_ << "info string " << o.name << " takes a number from " << o.min << " to " << o.max << "\n";
        return;
      }
      o.set(*v);
      // Odds and handicap exclude each other, as on the game-setup screen.
      if (w[2] == "Drop" && *v > 0) SaveData::SetHandicap(0);
      if (w[2] == "Handicap" && *v > 0) SaveData::SetDrop(0);
      return;
    }
    out_ << "info string unknown option " << w[2] << "\n";
  }

  void Position(const std::vector<std::string>& w) {
    const bool fen = w.size() >= 2 && w[1] == "fen";
    if (w.size() < 2 || (w[1] != "startpos" && !fen)) {
      out_ << "info string only 'position startpos|fen <fen> [moves ...]' is understood\n";
      return;
    }
    size_t i = 2;
    std::string fenText;
    if (fen) {
      for (; i < w.size() && w[i] != "moves"; ++i) fenText += (fenText.empty() ? "" : " ") + w[i];
    }
    if (i < w.size() && w[i] != "moves") {
      out_ << "info string expected 'moves' after startpos\n";
      return;
    }
    NewGame();
    if (fen) {
      const std::optional<rules::Position> p = rules::Position::FromFen(fenText);
      if (!p) {
        out_ << "info string only 'position startpos' or the FEN of a position of chess is understood: " << fenText
               << "\n";
        return;
      }
      if (!SetUpPosition(*pm_, *p)) {
        out_ << "info string only 'position startpos' or a position the game can hold is understood: " << fenText
               << "\n";
        return;
      }
      fenStart_ = true;
      fenFullmove_ = p->FullmoveNumber();
      fenWhite_ = p->WhiteToMove();
      // The game's own ends, as after a move: a mate or a stalemate given is one.
      pm_->Check();
    }
    for (++i; i < w.size(); ++i)
      if (!PlayMove(w[i])) return;
  }

  // Plays one move as a touch would: the piece, then its destination marker, then the promotion
  // choice. Anything wrong leaves the position as it was before the move.
  bool PlayMove(const std::string& text) {
    PieceManager& pm = *pm_;
    const std::optional<UciMoveText> m = ParseUciMove(text);
    if (!m) {
      out_ << "info string malformed move " << text << "\n";
      return false;
    }
    if (pm.gameSet) {
      out_ << "info string the game is over (" << StateName(pm) << "), move " << text << " not played\n";
      return false;
    }
    Piece* piece = pm.GetPieceFromXY(m->fromX, m->fromY);
    // The session always has the player as white, so isPlayer can be compared with whiteTurn
    // directly.
    if (!piece || piece->isPlayer != pm.whiteTurn) {
      out_ << "info string illegal move " << text << " (no piece of the side to move there)\n";
      return false;
    }
    // Taken before the first press, because selecting a piece already changes the game's state;
    // the promotion check below goes back to it.
    const PieceManager::Snapshot before = pm.TakeSnapshot();
    pm.PressBoard(piece, nullptr);
    // The marker grid is indexed row first: for e2e4 the marker is at [3][4]. The press above
    // fills it for the selected piece, so an active marker is what makes the destination legal.
    const MoveEffect& marker = pm.moveEffectList[m->toY][m->toX];
    // A piece without a legal move leaves the earlier selection in place: refused all the same.
    if (!pm.moveOK || pm.hitPieceCurrent != piece || !marker.active) {
      pm.ClearMoveEffect();
      pm.SetSelectEffect(nullptr);
      out_ << "info string illegal move " << text << "\n";
      return false;
    }
    // Rows count from 0, so white promotes on 7 and black on 0. PieceType::Max stands for a move
    // text without a promotion letter. The two must agree: e7e8 by a pawn without a letter is
    // refused, and so is e2e4q.
    const bool promotes = piece->pieceType == PieceType::Pawn && m->toY == (piece->isPlayer ? 7 : 0);
    if (promotes != (m->promotion != PieceType::Max)) {
      pm.Restore(before);
      out_ << "info string illegal move " << text
           << (promotes ? " (say which piece the pawn becomes)" : " (not a promotion)") << "\n";
      return false;
    }
    pm.PressBoard(nullptr, &marker);
    // stopTurn means the game is waiting for the promotion choice. The check above made sure that
    // such a move names a piece, so Max cannot be passed on here.
    if (pm.stopTurn) pm.PromotionSuccess(m->promotion);
    return true;
  }

  void Go(const std::vector<std::string>& w) {
    if (w.size() >= 2 && w[1] == "perft") {
      const std::optional<int> depth = w.size() == 3 ? platform::WholeNumber<int>(w[2]) : std::nullopt;
      if (!depth || *depth < 1 || *depth > 6) {
        out_ << "info string usage: go perft N (N from 1 to 6)\n";
        return;
      }
      // The game's position by the rules of chess: the same moves as the game's own rules (the
      // differential tests hold them together), at the speed tools expect of perft.
      const rules::Position p = PositionOf(*pm_);
      uint64_t total = 0;
      for (const rules::Move move : p.LegalMoves()) {
        const uint64_t n = p.Play(move).Perft(*depth - 1);
        total += n;
        out_ << p.Uci(move) << ": " << n << "\n";
      }
      out_ << "\nNodes searched: " << total << "\n";
      return;
    }
    GoEngine();
  }

  // The computer of the chosen level answers the side to move. Its search runs on the frame loop
  // as in the game, stepped here without waiting between frames.
  void GoEngine() {
    PieceManager& pm = *pm_;
    if (pm.gameSet) {
      out_ << "info string the game is over (" << StateName(pm) << ")\nbestmove (none)\n";
      return;
    }
    if (pm.abstractBoard->findStrictLegalMoves(pm.whiteTurn).empty()) {
      out_ << "bestmove (none)\n";
      return;
    }
    // The opening lines follow moves from the start: none fit a position given by FEN.
    pm.traceHolder.textAsset = fenStart_ ? std::string() : OpeningLines();
    std::unique_ptr<cgEngineBase> engine;
    const cgLadderLevel* ladder = limitStrength_ ? &cgLadder::Nearest(elo_, StockfishLevelsAvailable())
                                  : level_ > 4     ? cgLadder::Find(level_)
                                                   : nullptr;
    if (ladder) {
      out_ << "info string playing " << ladder->Name() << "\n";
      engine = CreateLadderAI(pm, *ladder);
      // A tool asks for moves: no pause as if someone were thinking.
      if (auto* sf = dynamic_cast<cgStockfishEngine*>(engine.get())) sf->ShortestSeconds = sf->ExtraSeconds = 0.0;
    } else if (slipPercent_ > 0) {
      cgEngineLevel row = cgEngineLevel::For(SaveData::CPULevel());
      row.kind = cgEngineLevel::Kind::Gentle;
      row.slip = static_cast<float>(slipPercent_) / 100.0f;
      engine = cgEngineLevel::Create(row);
      if (engine->isUseTrace) engine->SetTraceData(pm.GetTraceData());
    } else {
      engine = pm.CreateAI(SaveData::CPULevel());
    }
    std::optional<cgSimpleMove> answer;
    engine->MakeMove(*pm.abstractBoard, pm.whiteTurn,
                     [&](const cgSimpleMove& move, cgEngineBase& e) { answer = pm.VerifiedAIMove(move, e); });
    platform::HeadlessLoop loop;
    loop.StepUntil([&] { return answer.has_value(); }, 10'000'000);
    if (!answer || answer->IsNull()) {
      out_ << "info string the computer found no move\nbestmove (none)\n";
      return;
    }
    out_ << "bestmove " << cgNotation::ToLongAlgebraic(*pm.abstractBoard, *answer) << "\n";
  }

  // The computer's own strict legal moves, in the order its search takes them.
  void EngineMoves() {
    cgBoard& board = *pm_->abstractBoard;
    // The cast makes the value print as a number even where its type is a character-sized integer.
    for (const cgSimpleMove& m : board.findStrictLegalMoves(pm_->whiteTurn))
      out_ << cgNotation::ToLongAlgebraic(board, m) << ' ' << static_cast<int>(m.positionalVal) << "\n";
  }

  std::string Fen() const {
    std::string fen = FenOf(*pm_);
    if (!fenStart_) return fen;
    // The game began at the given position: its move number goes on from the FEN's.
    return fen.substr(0, fen.rfind(' ') + 1) + std::to_string(fenFullmove_ + (pm_->nante + (fenWhite_ ? 0 : 1)) / 2);
  }

  static const std::string& OpeningLines() {
    // Loaded at the first search and kept for the rest of the run, across new games.
    static const std::string text = LoadOpeningLines();
    return text;
  }

  void Display() {
    const PieceManager& pm = *pm_;
    const std::string sep = " +---+---+---+---+---+---+---+---+\n";
    out_ << "\n" << sep;
    for (int y = 7; y >= 0; --y) {
      out_ << " |";
      for (int x = 0; x < MassSize; ++x) {
        const Piece* p = pm.GetPieceFromXY(x, y);
        out_ << ' ' << (p ? PieceChar(*p) : ' ') << " |";
      }
      out_ << ' ' << (y + 1) << "\n" << sep;
    }
    out_ << "   a   b   c   d   e   f   g   h\n\n";
    out_ << "Fen: " << Fen() << "\n";
    out_ << "Kifu: " << pm.kifu << "\n";
    out_ << "Check: " << (pm.isCheck ? "yes" : "no") << "\n";
    out_ << "State: " << StateName(pm) << "\n";
  }

  std::ostream& out_;
  std::unique_ptr<platform::KeyValueStore> store_;
  platform::ScopedService<platform::KeyValueStore> storeScope_;
  MG::NoServerCalls noUploads_;
  platform::ScopedService<MG::GameServerCalls> uploadScope_;
  std::unique_ptr<PieceManager> pm_;
  // The game began from `position fen`: its record does not start from one of the game's starts.
  bool fenStart_ = false;
  int fenFullmove_ = 1;
  bool fenWhite_ = true;
};

}  // namespace

// The end of the input closes the session just as "quit" does, and both give exit status 0.
int RunUci(std::istream& in, std::ostream& out) {
  UciSession session(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!session.Handle(line)) break;
  }
  return 0;
}
