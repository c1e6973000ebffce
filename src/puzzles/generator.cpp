/*
 * Plays seeded games between weak players and turns blunders in them into checked puzzles. Each
 * finished game is replayed position by position with a cheap engine search; where the score
 * swings to the side to move, a deeper two-line search decides whether one move alone wins, and
 * the solution is then extended, themed, rated and checked by the rules. All searches go through
 * one EngineSession, whose Ready must succeed first and which keeps the current MultiPV setting
 * and the last problem text. An engine failure travels up as an empty optional, while a rejected
 * candidate only moves the scan on.
 */
#include "puzzles/generator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "engine/cg_engine.h"
#include "engine/cg_notation.h"
#include "platform/charconv.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "puzzles/themes.h"
#include "review/reasons.h"

namespace puzzles {

// --- the engine -------------------------------------------------------------------------------

EngineSession::EngineSession(std::unique_ptr<platform::EngineChannel> channel, double timeoutSeconds)
    : channel_(std::move(channel)), timeout_(timeoutSeconds) {}

// Polls until a line starts with `prefix`, handing each line read to `seen`, the awaited one
// included. The deadline covers the whole wait, not the gap between lines, so a steady stream of
// info lines does not extend it. Both ways of failing set problem_.
bool EngineSession::WaitFor(std::string_view prefix, std::vector<std::string>* seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_);
  std::vector<std::string> lines;
  while (true) {
    lines.clear();
    if (!channel_->Poll(lines)) {
      problem_ = channel_->Problem();
      return false;
    }
    for (std::string& l : lines) {
      // Tested before the push, because the move may leave `l` empty.
      const bool done = l.rfind(prefix, 0) == 0;
      if (seen) seen->push_back(std::move(l));
      // Nothing follows the awaited line until we ask again.
      if (done) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      problem_ = "the engine did not answer within " + std::to_string(static_cast<int>(timeout_)) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// One thread, because a Stockfish search on several threads is not repeatable even at a fixed node
// count. The closing isready makes sure the options have been taken in before the first search.
bool EngineSession::Ready() {
  channel_->Send("uci");
  if (!WaitFor("uciok", nullptr)) return false;
  channel_->Send("setoption name Threads value 1");
  channel_->Send("setoption name Hash value 16");
  channel_->Send("isready");
  return WaitFor("readyok", nullptr);
}

namespace {

// "info depth 12 ... multipv 2 score cp -31 ... pv e2e4 e7e5": the line's index, score and moves.
bool ReadInfo(const std::string& line, int& index, EngineLine& out) {
  std::istringstream in(line);
  std::string w;
  in >> w;
  if (w != "info") return false;
  bool scored = false, bound = false;
  // A line that names no multipv counts as the first. An unreadable index becomes 0 below and is
  // refused at the end.
  index = 1;
  std::vector<std::string> pv;
  while (in >> w) {
    if (w == "multipv") {
      in >> w;
      index = platform::WholeNumber<int>(w).value_or(0);
    } else if (w == "score") {
      std::string kind, value;
      in >> kind >> value;
      const std::optional<int> v = platform::WholeNumber<int>(value);
      if ((kind != "cp" && kind != "mate") || !v) return false;
      out.score = {kind == "mate", *v};
      scored = true;
    } else if (w == "lowerbound" || w == "upperbound") {
      // A bound is not an exact score. Refusing the line leaves the last exact one for the same
      // index standing in Analyse.
      bound = true;
    } else if (w == "pv") {
      while (in >> w) pv.push_back(w);
    }
  }
  // `out.pv` is never empty after a true return; Best, Generate and Confirm call pv.front()
  // relying on this.
  if (!scored || bound || pv.empty() || index < 1) return false;
  out.pv = std::move(pv);
  return true;
}

}  // namespace

// The result may hold fewer than `lines` entries, as when the position has fewer legal moves, and
// is empty when no usable info line came. Callers must test the size before reading a second line;
// only an engine failure gives nullopt.
std::optional<std::vector<EngineLine>> EngineSession::Analyse(const std::string& fen, long nodes, int lines) {
  // The option is sent only on a change; multiPv_ starts at 1, the UCI default, so a first call
  // for one line sends nothing.
  if (multiPv_ != lines) {
    channel_->Send("setoption name MultiPV value " + std::to_string(lines));
    multiPv_ = lines;
  }
  // A cleared table before every position: the answer depends on the position alone.
  channel_->Send("ucinewgame");
  channel_->Send("isready");
  if (!WaitFor("readyok", nullptr)) return std::nullopt;
  channel_->Send("position fen " + fen);
  channel_->Send("go nodes " + std::to_string(nodes));
  std::vector<std::string> seen;
  if (!WaitFor("bestmove", &seen)) return std::nullopt;
  // The engine reports each index again as it searches deeper, so a later line overwrites an
  // earlier one. The map's key order then gives the best line first.
  std::map<int, EngineLine> byIndex;
  for (const std::string& l : seen) {
    int index = 0;
    EngineLine line;
    if (ReadInfo(l, index, line)) byIndex[index] = std::move(line);
  }
  std::vector<EngineLine> out;
  for (auto& [i, l] : byIndex) out.push_back(std::move(l));
  return out;
}

std::optional<std::string> EngineSession::Best(const std::string& fen, long nodes) {
  const auto lines = Analyse(fen, nodes, 1);
  if (!lines) return std::nullopt;
  return lines->empty() ? std::string() : lines->front().pv.front();
}

// --- games --------------------------------------------------------------------------------------

namespace {

// Who plays a side: one of the game's engines (a level row) or Stockfish at a node budget.
struct Player {
  bool stockfish = false;
  long nodes = 0;
  cgEngineLevel row;
};

// Draws one of seven players: 0 to 2 are level 2 rows, the first of them Gentle with a slip of
// 0.3, 3 is the level 3 row, and 4 to 6 are Stockfish at 40, 400 or 2000 nodes. One rng draw is
// used whatever the outcome.
Player PickPlayer(std::mt19937_64& rng) {
  static const float kSlips[] = {0.3f, 0.0f, 0.0f};
  static const long kNodes[] = {40, 400, 2000};
  const int k = static_cast<int>(rng() % 7);
  Player p;
  if (k < 3) {
    p.row = cgEngineLevel::For(2);
    p.row.kind = kSlips[k] > 0 ? cgEngineLevel::Kind::Gentle : cgEngineLevel::Kind::AlphaBeta;
    p.row.slip = kSlips[k];
  } else if (k == 3) {
    p.row = cgEngineLevel::For(3);
  } else {
    p.stockfish = true;
    p.nodes = kNodes[k - 4];
  }
  p.row.useTrace = false;
  return p;
}

// The game's engine answers on a board of its own, replayed from the moves.
std::optional<std::string> EngineMove(const cgEngineLevel& row, const std::vector<std::string>& moves) {
  cgBoard board;
  for (const std::string& t : moves) {
    const auto parsed = cgNotation::ParseLongAlgebraic(t);
    if (!parsed) return std::nullopt;
    const cgMoveList list = board.findStrictLegalMoves(board.whiteTurnToMove());
    // Matching goes by squares alone, so the promotion piece is passed to the board separately
    // from the parsed text. `found` points into `list` and must not outlive it.
    const cgSimpleMove* found = nullptr;
    for (const auto& m : list)
      if (m.from == parsed->from && m.to == parsed->to) found = &m;
    if (!found) return std::nullopt;
    board.move(*found, parsed->promotion);
  }
  auto engine = cgEngineLevel::Create(row);
  engine->isUseTrace = false;
  // The callback writes into this local by reference, and the loop below is stepped until it is
  // filled or the limit runs out.
  std::optional<cgSimpleMove> answer;
  engine->MakeMove(board, board.whiteTurnToMove(), [&](const cgSimpleMove& m, cgEngineBase&) { answer = m; });
  platform::HeadlessLoop loop;
  loop.StepUntil([&] { return answer.has_value(); }, 10'000'000);
  if (!answer) return std::nullopt;
  return cgNotation::ToLongAlgebraic(board, *answer);
}

// Sums the piece values of one side, leaving out the king. The sign of a square's code gives the
// colour and its size minus one the PieceType.
int Material(const rules::Position& p, bool white) {
  int sum = 0;
  for (rules::Square s = 0; s < 64; ++s) {
    const int c = p.At(s);
    if (c == 0 || (c > 0) != white || std::abs(c) == W_KING) continue;
    sum += PieceValue(static_cast<PieceType>(std::abs(c) - 1));
  }
  return sum;
}

int Balance(const rules::Position& p, bool white) { return Material(p, white) - Material(p, !white); }

bool WinsClearly(const LineScore& s) { return s.mate ? s.value > 0 : s.value >= 300; }

// The best line wins clearly and the second does not come close.
bool OnlyMove(const std::vector<EngineLine>& lines) {
  // A position with a single legal move yields one line and is turned down here: a forced move
  // leaves nothing to find.
  if (lines.size() < 2) return false;
  const LineScore best = lines[0].score, second = lines[1].score;
  if (!WinsClearly(best)) return false;
  if (best.mate) return !(second.mate && second.value > 0) && second.Rank() < 300;
  // Both limits count. Against a best of 320 the second may reach 70 at most; against a best of
  // 500 the 150 limit decides.
  return second.Rank() < 150 && second.Rank() <= best.Rank() - 250;
}

}  // namespace

// Reads the themes, so they must be set first. A quiet, non-mating solution of two solver moves
// with a margin of 300 gets 700 + 300 + 150 + 200 + 100 = 1450.
int FirstRating(const Puzzle& p, const LineScore& best, const LineScore& second) {
  int r = 700 + 300 * (p.SolverMoves() - 1);
  if (!best.mate) r += 150;
  if (!p.start.IsCapture(p.solution.front()) && !best.mate) r += 200;  // a quiet first move is harder to see
  if (p.HasTheme("hangingPiece")) r -= 250;
  if (best.Rank() - second.Rank() < 400) r += 100;
  if (p.start.InCheck()) r -= 100;
  return std::clamp(r, 400, 2400);
}

std::optional<std::vector<Puzzle>> Generate(EngineSession& engine, const GenerateOptions& o, std::string* problem) {
  std::vector<Puzzle> found;
  const auto fail = [&]() -> std::optional<std::vector<Puzzle>> {
    if (problem) *problem = engine.Problem();
    return std::nullopt;
  };
  for (int g = o.firstGame; g < o.firstGame + o.games; ++g) {
    // Both random sources are reseeded from the seed and game number, so nothing drawn in an
    // earlier game reaches this one. Seeding them once before the loop would make a game depend on
    // where the run started.
    std::mt19937_64 rng(o.seed * 1000003ull + static_cast<uint64_t>(g));
    platform::CurrentRandom().Seed(o.seed * 7919ull + static_cast<uint64_t>(g));
    const Player players[2] = {PickPlayer(rng), PickPlayer(rng)};  // White, Black
    rules::History game;
    std::vector<std::string> moves;
    // Two to six random plies vary the openings. The scan below starts after them, so a random
    // move is never taken for the blunder.
    const int openingPlies = 2 + static_cast<int>(rng() % 5);
    while (game.Plies() < o.maxPlies && game.GetStatus() == rules::Status::Ongoing) {
      const rules::Position& pos = game.Current();
      std::string uci;
      if (game.Plies() < openingPlies) {
        const rules::MoveList legal = pos.LegalMoves();
        uci = pos.Uci(legal[static_cast<int>(rng() % static_cast<uint64_t>(legal.Size()))]);
      } else {
        const Player& who = players[pos.WhiteToMove() ? 0 : 1];
        std::optional<std::string> m = who.stockfish ? engine.Best(pos.Fen(), who.nodes) : EngineMove(who.row, moves);
        if (!m) {
          // A Stockfish failure ends the whole run. When the game's own engine gives no move, only
          // this game stops, and the moves played so far are still scanned.
          if (who.stockfish) return fail();
          break;
        }
        uci = *m;
      }
      const rules::ReadMove read = pos.ReadUci(uci);
      if (!read.move || !game.Play(*read.move)) break;
      moves.push_back(uci);
    }

    // Every position scored from its side to move's view; a candidate follows a move that threw
    // a game that was not lost away.
    rules::History replay(game.Start());
    std::vector<rules::Position> line = {replay.Current()};
    for (const rules::Move m : game.Moves()) {
      replay.Play(m);
      line.push_back(replay.Current());
    }
    // quick[i] belongs to line[i], the position after i plies. Neighbouring scores are from
    // opposite sides' views, so their sum is what the move between them cost: +50 for the mover
    // before and +320 for the opponent after make a loss of 370.
    std::vector<std::optional<LineScore>> quick(line.size());
    int skipUntil = 0;
    for (size_t i = static_cast<size_t>(openingPlies) + 1; i < line.size(); ++i) {
      const rules::Position& pos = line[i];
      if (!pos.HasLegalMove()) break;
      if (!quick[i - 1]) {
        const auto prev = engine.Analyse(line[i - 1].Fen(), o.screenNodes, 1);
        if (!prev) return fail();
        if (!prev->empty()) quick[i - 1] = prev->front().score;
      }
      const auto now = engine.Analyse(pos.Fen(), o.screenNodes, 1);
      if (!now) return fail();
      if (!now->empty()) quick[i] = now->front().score;
      // The skip comes after the screening, so that quick[i] is there as the "before" score of the
      // next position.
      if (static_cast<int>(i) < skipUntil || !quick[i] || !quick[i - 1]) continue;
      // The last move lost at least 2.5 pawns for its player, who was not lost before it.
      if (!WinsClearly(*quick[i]) || quick[i - 1]->Rank() < -400 || quick[i - 1]->Rank() + quick[i]->Rank() < 250)
        continue;

      const auto deep = engine.Analyse(pos.Fen(), o.checkNodes, 2);
      if (!deep) return fail();
      if (!OnlyMove(*deep)) continue;
      const bool white = pos.WhiteToMove();
      Puzzle p;
      p.id = std::to_string(o.seed) + "-" + std::to_string(g) + "-" + std::to_string(i);
      p.start = pos;
      p.lastMove = game.Moves()[i - 1];
      const LineScore best = (*deep)[0].score, second = (*deep)[1].score;
      rules::Position at = pos;
      bool ok = true;
      if (best.mate) {
        if (best.value > 3) continue;
        // The engine's mating line, each of the solver's later moves again the only mate.
        const std::vector<std::string>& pv = (*deep)[0].pv;
        // A mate in n takes 2n - 1 plies, so a mate in 2 needs three moves from the line: solver,
        // defender, solver.
        if (static_cast<int>(pv.size()) < 2 * best.value - 1) continue;
        for (int k = 0; k < 2 * best.value - 1 && ok; ++k) {
          if (k > 0 && k % 2 == 0) {
            const auto again = engine.Analyse(at.Fen(), o.checkNodes, 2);
            if (!again) return fail();
            // The first move was already judged by OnlyMove. Later ones are refused only when a
            // second move also mates or the engine now prefers another move, so a forced move is
            // allowed here.
            if (again->empty() || (again->size() > 1 && (*again)[1].score.mate && (*again)[1].score.value > 0) ||
                (*again)[0].pv.front() != pv[k])
              ok = false;
          }
          const rules::ReadMove m = at.ReadUci(pv[k]);
          if (!ok || !m.move) {
            ok = false;
            break;
          }
          p.solution.push_back(*m.move);
          at = at.Play(*m.move);
        }
        if (!ok || !at.IsCheckmate()) continue;
      } else {
        const int startBalance = Balance(pos, white);
        const rules::ReadMove first = at.ReadUci((*deep)[0].pv.front());
        if (!first.move) continue;
        p.solution.push_back(*first.move);
        at = at.Play(*first.move);
        // Go on until the gain stands after the defender's best reply, each further move of the
        // solver again the only one; at most three moves of the solver.
        for (int k = 1;; ++k) {
          if (!at.HasLegalMove()) break;  // mate or stalemate: the engine's line ends here
          const auto reply = engine.Best(at.Fen(), o.checkNodes);
          if (!reply) return fail();
          const rules::ReadMove r = at.ReadUci(*reply);
          if (!r.move) {
            ok = false;
            break;
          }
          const rules::Position afterReply = at.Play(*r.move);
          // The gain is counted after the reply, so a knight taken and at once recaptured by an
          // equal piece does not pass. The reply itself is not stored, which leaves the solution
          // ending on the solver's move.
          if (Balance(afterReply, white) - startBalance >= 3) break;
          // k is the number of solver moves already in the solution; three without a lasting gain
          // drop the candidate.
          if (k == 3 || !afterReply.HasLegalMove()) {
            ok = false;
            break;
          }
          const auto next = engine.Analyse(afterReply.Fen(), o.checkNodes, 2);
          if (!next) return fail();
          const rules::ReadMove s = next->empty() ? rules::ReadMove{} : afterReply.ReadUci((*next)[0].pv.front());
          if (!OnlyMove(*next) || !s.move) {
            ok = false;
            break;
          }
          // Reply and answer are added only as a pair, which keeps the length odd as Check
          // demands.
          p.solution.push_back(*r.move);
          p.solution.push_back(*s.move);
          at = afterReply.Play(*s.move);
        }
        if (!ok) continue;
      }
      // The order matters: FirstRating looks for hangingPiece among the themes, and Check compares
      // mate themes with the line.
      p.themes = FindThemes(p);
      p.rating = FirstRating(p, best, second);
      if (!Check(p).empty()) continue;
      // Positions the solution could run through give no second puzzle. With i = 20 and three
      // plies the next candidate is 24 at the earliest.
      skipUntil = static_cast<int>(i + p.solution.size()) + 1;
      found.push_back(std::move(p));
    }
    if (o.progress) o.progress(g, found.size());
  }
  return found;
}

// Searches only the starting position, so the later moves of the solution are not tested again.
// `why` may be null.
bool Confirm(EngineSession& engine, const Puzzle& p, long nodes, std::string* why) {
  const auto lines = engine.Analyse(p.start.Fen(), nodes, 2);
  const auto say = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (!lines) return say("engine: " + engine.Problem());
  if (lines->empty()) return say("the engine finds no move");
  const EngineLine& best = lines->front();
  if (best.pv.front() != p.start.Uci(p.solution.front()))
    return say("the engine plays " + best.pv.front() + ", not " + p.start.Uci(p.solution.front()));
  const bool mate = p.HasTheme("mateIn1") || p.HasTheme("mateIn2") || p.HasTheme("mateIn3");
  // A mate theme asks for a winning mate score of whatever length; without one, a mate or 300
  // centipawns will do.
  if (mate ? !(best.score.mate && best.score.value > 0) : !WinsClearly(best.score))
    return say("the first move does not win by the puzzle's margin");
  if (lines->size() > 1 && (*lines)[1].score.Rank() >= best.score.Rank())
    return say("a second move is as good");
  return true;
}

}  // namespace puzzles
