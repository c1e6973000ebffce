#include "review/stand_in_engine.h"

#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "engine/cg_engine.h"
#include "engine/cg_notation.h"
#include "engine/cg_value_modifiers.h"
#include "game/game_notation.h"
#include "platform/split.h"
#include "rules/position.h"

namespace {

// A value past this has a king taken: a mate within the search.
constexpr int kKingLost = cgValueModifiers::Value_King / 2;

class StandInChannel : public platform::EngineChannel {
 public:
  void Send(std::string_view line) override {
    std::vector<std::string_view> w;
    for (std::string_view word : platform::Split(line, ' '))
      if (!word.empty()) w.push_back(word);
    if (w.empty()) return;
    if (w[0] == "uci") {
      out_.push_back("id name Tavelon Chess (own engine)");
      out_.push_back("uciok");
    } else if (w[0] == "isready") {
      // Answered after a search still running, as a UCI engine does.
      (search_ ? afterSearch_ : out_).push_back("readyok");
    } else if (w[0] == "position") {
      const std::string_view rest = line.substr(line.find("position") + 8);
      const size_t at = rest.find("fen ");
      position_ = at == std::string_view::npos ? rules::Position::Start() : rules::Position::FromFen(rest.substr(at + 4));
    } else if (w[0] == "go") {
      Go();
    } else if (w[0] == "stop" && search_) {
      Finish();
    }
  }

  bool Poll(std::vector<std::string>& lines) override {
    if (search_) Search();
    for (std::string& l : out_) lines.push_back(std::move(l));
    out_.clear();
    return problem_.empty();
  }

  const std::string& Problem() const override { return problem_; }

 private:
  struct Root {
    cgSimpleMove move;
    int value = 0;
  };
  struct Running {
    std::unique_ptr<cgBoard> board;
    std::vector<Root> roots;
    size_t next = 0;
    bool shallow = false;  // the root's second search, a ply less deep, is running
    int deep = 0;          // the root's value at its full depth
    bool white = true;
    bool endGame = false;
    cgResumableSearch search;
  };

  void Go() {
    if (!position_) {
      problem_ = "the stand-in was given a position it cannot read";
      return;
    }
    auto run = std::make_unique<Running>();
    run->board = EngineBoardOf(*position_);
    run->white = position_->WhiteToMove();
    const cgMoveList legal = run->board->findStrictLegalMoves(run->white);
    if (legal.empty()) {
      out_.push_back(run->board->isChecked(run->white) ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
      out_.push_back("bestmove (none)");
      return;
    }
    for (const cgSimpleMove& m : legal) run->roots.push_back({m, 0});
    run->endGame = legal.size() < 10;
    search_ = std::move(run);
    StartRoot();
  }

  // The game's own depths end on a move of the side to move (5 plies from here), which scores
  // every position about a pawn up for it; one ply less ends on the other side's move and errs the
  // other way. The mean of the two is the score, so a move's loss is not that pawn twice.
  void StartRoot() {
    Running& r = *search_;
    const cgEngineLevel deepest = cgEngineLevel::For(cgEngineLevel::CPULevelMax + 1);
    const cgSimpleMove& m = r.roots[r.next].move;
    int depth = m.positionalVal > cgValueModifiers::AlphaBeta_Strong_Delineation ? deepest.strong : deepest.weak;
    if (r.endGame) depth = deepest.endGame;
    if (r.shallow) --depth;
    r.search.Start(*r.board, m, depth, -2147483647 - 1, 2147483647, !r.white);
  }

  static bool Mate(int value) { return value >= kKingLost || value <= -kKingLost; }

  // One frame's share: searched in small steps until half of a frame's 16.7 ms is used.
  void Search() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
    while (search_ && std::chrono::steady_clock::now() < until) {
      Running& r = *search_;
      if (!r.search.Run(2000)) continue;
      if (!r.shallow) {
        r.deep = r.roots[r.next].value = r.search.Value();
        // A mate found at full depth stands as it is.
        if (!Mate(r.deep)) {
          r.shallow = true;
          StartRoot();
          continue;
        }
      } else {
        const int shallow = r.search.Value();
        r.roots[r.next].value = Mate(shallow) ? r.deep : (r.deep + shallow) / 2;
      }
      r.shallow = false;
      if (++r.next == r.roots.size()) Finish();
      else StartRoot();
    }
  }

  // The best root move searched so far (the first of equal ones, as the game's own ordering).
  void Finish() {
    Running& r = *search_;
    const size_t searched = std::max<size_t>(1, r.next);
    size_t best = 0;
    for (size_t i = 1; i < searched; ++i)
      if (r.white ? r.roots[i].value > r.roots[best].value : r.roots[i].value < r.roots[best].value) best = i;
    // The search's values are White's, a pawn 1000; a lost king outweighs everything: a mate.
    const int mover = r.white ? r.roots[best].value : -r.roots[best].value;
    const std::string score = mover >= kKingLost    ? "mate 1"
                              : mover <= -kKingLost ? "mate -1"
                                                   : fmt::format("cp {}", mover / 10);
    const std::string move = cgNotation::ToLongAlgebraic(*r.board, r.roots[best].move);
    out_.push_back(fmt::format("info depth {} score {} pv {}", r.endGame ? 5 : 4, score, move));
    out_.push_back("bestmove " + move);
    search_.reset();
    for (std::string& l : afterSearch_) out_.push_back(std::move(l));
    afterSearch_.clear();
  }

  std::optional<rules::Position> position_ = rules::Position::Start();
  std::unique_ptr<Running> search_;
  std::vector<std::string> out_, afterSearch_;
  std::string problem_;
};

}  // namespace

std::unique_ptr<platform::EngineChannel> StandInStarter::Start() { return std::make_unique<StandInChannel>(); }

platform::EngineStarter& StandInEngine() {
  static StandInStarter starter;
  return starter;
}
