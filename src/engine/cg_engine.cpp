/*
 * Picks the computer's move over many frames. A request lists the side's strict legal moves, and
 * book lines that pass through the present position may settle the answer at once. Otherwise an
 * engine scores and orders the moves, or shuffles them, and the front of Moves goes to the
 * callback. The routines share Moves, the progress counters and the board pointer across frames,
 * so the caller's board must stay alive and unchanged until the answer arrives. Scores are from
 * White's point of view throughout.
 */
#include "engine/cg_engine.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/random.h"

using platform::NextFrame;
using platform::Routine;

void cgEngineBase::MakeMove(cgBoard& board, bool MoveAsWhiteP, Callback callback) {
  if (IsThinking()) {
    // Two requests would search one board at once; the newer one wins.
    platform::Log("engine: a new request replaces the one still being analysed");
    routines_.StopAll();
  }
  Finished = false;
  _board = &board;
  _callback = std::move(callback);
  MoveAsWhite = MoveAsWhiteP;
  routines_.Start(StartAnalysis());
}

// The move being worked on counts as done: with 20 moves, 20 left gives 1 - 19/20 = 0.05 and 1
// left gives 1. At 0 left the formula exceeds 1, hence the clamp.
float cgEngineBase::GetProgress() const {
  if (TotalMovesToAnalyze <= 0) return 1.0f;
  const float p = 1.0f - static_cast<float>(MovesLeftToAnalyze - 1) / static_cast<float>(TotalMovesToAnalyze);
  return std::clamp(p, 0.0f, 1.0f);
}

// The generator's order, highest positional value first, is kept because the stable sorts fall
// back on it for ties.
void cgEngineBase::SetMoves() {
  const cgMoveList list = _board->findStrictLegalMoves(MoveAsWhite);
  Moves.assign(list.begin(), list.end());
  MovesLeftToAnalyze = TotalMovesToAnalyze = static_cast<int>(Moves.size());
}

bool cgEngineBase::CompareSquare(const cgBoard::Squares* a, const cgBoard::Squares* b) {
  if (!a || !b) return false;
  return *a == *b;
}

bool cgEngineBase::ContainMove(const std::vector<cgSimpleMove>* list, const cgSimpleMove& move) {
  if (!list || list->empty()) return false;
  return std::any_of(list->begin(), list->end(),
                     [&](const cgSimpleMove& m) { return m.from == move.from && m.to == move.to; });
}

// Replays each line from the start position and collects the move it plays wherever its squares
// equal the board's. Only squares are compared, so a line that gets there by another move order
// counts too.
Routine cgEngineBase::SearchTrace() {
  isFoundTrace = false;
  if (!isUseTrace || !traceDataList || traceDataList->empty()) co_return;
  const int lines = static_cast<int>(traceDataList->size());
  // One progress unit per full batch of lines, matching the decrements below: with batches of 100,
  // 250 lines add 2 units and the last 50 add none.
  MovesLeftToAnalyze += lines / traceUpdateCount;
  TotalMovesToAnalyze += lines / traceUpdateCount;
  // Lines begin with White's move, so White's moves have even indices and Black's odd ones.
  const size_t ownParity = MoveAsWhite ? 0 : 1;

  std::vector<cgSimpleMove> candidates;
  int count = 0;
  for (const auto& line : *traceDataList) {
    cgBoard fresh;
    for (size_t k = 0; k < line.size(); ++k) {
      const cgSimpleMove& bookMove = line[k];
      if (k % 2 == ownParity && CompareSquare(&fresh.squares, &_board->squares)) {
        // The root list's own twin is taken: same squares, and the move kind the position needs.
        const auto twin = std::find_if(Moves.begin(), Moves.end(), [&](const cgSimpleMove& m) {
          return m.from == bookMove.from && m.to == bookMove.to;
        });
        if (twin != Moves.end()) candidates.push_back(*twin);
      }
      fresh.move(bookMove);
    }
    if (++count == traceUpdateCount) {
      count = 0;
      --MovesLeftToAnalyze;
      co_await NextFrame{};
    }
  }
  if (!candidates.empty()) {
    // Each occurrence is one entry: a move that many lines follow is proportionally likelier.
    const int pick = platform::CurrentRandom().Range(0, static_cast<int>(candidates.size()));
    // The pick goes in front as a second copy; its twin stays further down the list.
    Moves.insert(Moves.begin(), candidates[pick]);
    MovesLeftToAnalyze = 0;
    isFoundTrace = true;
  }
}

void cgEngineBase::AnalysisComplete() {
  // Recorded before the callback: the callback may play the move, ask again or drop this engine.
  CurrentBoardValue = _board->Evaluate();
  Finished = true;
  // With no legal move the callback is not called; Finished is then the only signal.
  if (!Moves.empty() && _callback) {
    // Local copies, because the callback may start a new request that overwrites _callback and
    // Moves, or destroy this engine.
    const cgSimpleMove answer = Moves.front();
    Callback callback = _callback;
    callback(answer, *this);
  }
}

// Scores the position after `node`; `maximizing` says that White replies. The depth must not be
// negative, since only 0 ends the recursion. The child list is never empty (it holds at least the
// null move), so v cannot keep its starting extreme.
int cgAlphaBetaEngine::AlfaBeta(const cgSimpleMove& node, int depth, int alpha, int beta, bool maximizing) {
  ++NodesSearched;
  _board->move(node);
  int v;
  if (depth == 0) {
    v = _board->Evaluate();
  } else if (maximizing) {
    v = -2147483647 - 1;
    const cgMoveList children = _board->findLegalMoves(true);
    for (const cgSimpleMove& c : children) {
      v = std::max(v, AlfaBeta(c, depth - 1, alpha, beta, false));
      alpha = std::max(alpha, v);
      if (beta < alpha) break;
    }
  } else {
    v = 2147483647;
    const cgMoveList children = _board->findLegalMoves(false);
    for (const cgSimpleMove& c : children) {
      v = std::min(v, AlfaBeta(c, depth - 1, alpha, beta, true));
      beta = std::min(beta, v);
      if (beta < alpha) break;
    }
  }
  _board->revert();
  return v;
}

void cgResumableSearch::Start(const cgBoard& board, const cgSimpleMove& node, int depth, int alpha, int beta,
                              bool maximizing) {
  // The search works on its own copy, so the game's board never shows a trial move between frames.
  board_ = board;
  stack_.clear();
  // A depth 0 node gets no frame, so at most `depth` frames are open and references into the stack
  // survive a push.
  stack_.reserve(static_cast<size_t>(depth) + 1);
  done_ = false;
  nodes_ = 0;
  if (const auto leaf = Enter(node, depth, alpha, beta, maximizing)) {
    value_ = *leaf;
    done_ = true;
  }
}

// A leaf is scored and its move taken back before returning. Any other node leaves its move
// applied and a frame pushed, so board_ carries one trial move per open frame until Run pops it.
std::optional<int> cgResumableSearch::Enter(const cgSimpleMove& node, int depth, int alpha, int beta,
                                            bool maximizing) {
  ++nodes_;
  board_.move(node);
  if (depth == 0) {
    const int v = board_.Evaluate();
    board_.revert();
    return v;
  }
  Frame& f = stack_.emplace_back();
  f.children = board_.findLegalMoves(maximizing);
  f.depth = depth;
  f.alpha = alpha;
  f.beta = beta;
  f.maximizing = maximizing;
  f.v = maximizing ? -2147483647 - 1 : 2147483647;
  return std::nullopt;
}

// A child's value reaches its parent: the same update and cut-off as the recursive AlfaBeta.
void cgResumableSearch::Deliver(int v) {
  Frame& f = stack_.back();
  if (f.maximizing) {
    f.v = std::max(f.v, v);
    f.alpha = std::max(f.alpha, f.v);
  } else {
    f.v = std::min(f.v, v);
    f.beta = std::min(f.beta, f.v);
  }
  // Marking the children as used up is the cut-off: Run then closes this frame on its next pass.
  if (f.beta < f.alpha) f.next = f.children.size();
}

// Enters up to `budget` more nodes and returns whether the value is ready. Closing frames costs
// nothing, but a budget of 0 makes no progress.
bool cgResumableSearch::Run(uint64_t budget) {
  const uint64_t stop = nodes_ + budget;
  while (!done_ && nodes_ < stop) {
    Frame& f = stack_.back();
    if (f.next < f.children.size()) {
      const cgSimpleMove child = f.children[f.next++];
      if (const auto leaf = Enter(child, f.depth - 1, f.alpha, f.beta, !f.maximizing)) Deliver(*leaf);
      continue;
    }
    // Read before the pop destroys the frame; the revert then restores the parent's position
    // before the value is delivered.
    const int v = f.v;
    stack_.pop_back();
    board_.revert();
    if (stack_.empty()) {
      value_ = v;
      done_ = true;
    } else {
      Deliver(v);
    }
  }
  return done_;
}

Routine cgAlphaBetaEngine::Analysis() {
  Finished = false;
  SearchFrames = 0;
  if (Moves.size() < 2) co_return;  // nothing to choose between: answered unsearched
  constexpr int alpha = -2147483647 - 1;
  constexpr int beta = 2147483647;
  // Judged by the number of root moves, not by material: a side in check with four answers also
  // gets this depth.
  const bool endGame = Moves.size() < 10;
  for (size_t i = 0; i < Moves.size(); ++i) {
    // This reference is held across frames, so Moves must not be resized during the loop.
    cgSimpleMove& m = Moves[i];
    int depth = m.positionalVal > cgValueModifiers::AlphaBeta_Strong_Delineation ? SearchDepthStrong
                                                                                 : SearchDepthWeak;
    if (endGame) depth = SearchDepthEndGame;
    // Each root move gets the full window, so its value is exact and not just a bound, as the
    // orderings need. The opponent replies first, hence !MoveAsWhite.
    search_.Start(*_board, m, depth, alpha, beta, !MoveAsWhite);
    ++SearchFrames;
    while (!search_.Run(NodesPerFrame)) {
      co_await NextFrame{};
      ++SearchFrames;
    }
    NodesSearched += search_.Nodes();
    m.val = search_.Value();
    --MovesLeftToAnalyze;
    co_await NextFrame{};
  }
  SortMovesOnBoardValue(Moves, MoveAsWhite);
}

void cgAlphaBetaEngine::SortMovesOnBoardValue(std::vector<cgSimpleMove>& moves, bool white) {
  // Stable, so that among equal scores the generator's order (higher positional value) leads.
  if (white)
    std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.val > b.val; });
  else
    std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.val < b.val; });
}

// SetMoves must precede SearchTrace, which looks up book moves in Moves. A book hit skips both the
// search and OrderSearched.
Routine cgAlphaBetaEngine::StartAnalysis() {
  co_await NextFrame{};
  SetMoves();
  co_await SearchTrace();
  if (isFoundTrace) {
    AnalysisComplete();
    co_return;
  }
  co_await NextFrame{};
  co_await Analysis();
  OrderSearched();
  co_await NextFrame{};
  AnalysisComplete();
}

// Puts the move nearest the mean score first, whichever side plays: 10, 20 and 60 average 30, so
// the order becomes 20, 10, 60.
void cgAlphaBetaAverageEngine::SortMovesOnBoardAverageValue(std::vector<cgSimpleMove>& moves) {
  double avg = 0.0;
  for (const auto& m : moves) avg += m.val;
  if (!moves.empty()) avg /= static_cast<double>(moves.size());
  std::stable_sort(moves.begin(), moves.end(), [avg](const auto& a, const auto& b) {
    return std::fabs(avg - a.val) < std::fabs(avg - b.val);
  });
}

void cgAlphaBetaGentleEngine::OrderSearched() {
  if (Moves.size() < 2) return;
  // One draw for the chance, one for the move, so a seeded game replays the same choices.
  if (platform::CurrentRandom().RangeFloat(0.0f, 1.0f) >= Slip) return;
  // Starts at 1 so that a slip never picks the best move.
  const int pick = platform::CurrentRandom().Range(1, static_cast<int>(Moves.size()));
  // Brings the pick to the front and keeps the others in order: with pick 2, A B C D becomes C A B
  // D.
  std::rotate(Moves.begin(), Moves.begin() + pick, Moves.begin() + pick + 1);
}

Routine cgRandomEngine::StartAnalysis() {
  Finished = false;
  SetMoves();
  co_await SearchTrace();
  if (isFoundTrace) {
    AnalysisComplete();
    co_return;
  }
  co_await NextFrame{};
  Moves.clear();
  const cgMoveList strict = _board->findStrictLegalMoves(MoveAsWhite);
  std::vector<cgSimpleMove> pool(strict.begin(), strict.end());
  // Draws without replacement, one move a frame, so Moves ends as a shuffle and its first draw is
  // the answer.
  while (!pool.empty()) {
    const int pick = platform::CurrentRandom().Range(0, static_cast<int>(pool.size()));
    Moves.push_back(pool[pick]);
    pool.erase(pool.begin() + pick);
    --MovesLeftToAnalyze;
    if (!pool.empty()) co_await NextFrame{};
  }
  AnalysisComplete();
}

cgEngineLevel cgEngineLevel::For(int level) {
  switch (level) {
    case 1: return {Kind::Reverse, 3, 3, 5, false};
    case 2: return {Kind::AlphaBeta, 2, 2, 5, true};
    case 3: return {Kind::AlphaBeta, 3, 2, 5, true};
    // Also taken for 0, negative numbers and anything above 3.
    default: return {Kind::AlphaBeta, 4, 4, 5, false};
  }
}

std::unique_ptr<cgEngineBase> cgEngineLevel::Create(int level) { return Create(For(level)); }

std::unique_ptr<cgEngineBase> cgEngineLevel::Create(const cgEngineLevel& row) {
  // Held as the alpha-beta type because the depths set below belong to it, not to the returned
  // base.
  std::unique_ptr<cgAlphaBetaEngine> engine;
  if (row.kind == Kind::Reverse) {
    engine = std::make_unique<cgAlphaBetaReverseEngine>();
  } else if (row.kind == Kind::Gentle) {
    auto gentle = std::make_unique<cgAlphaBetaGentleEngine>();
    gentle->Slip = row.slip;
    engine = std::move(gentle);
  } else {
    engine = std::make_unique<cgAlphaBetaEngine>();
  }
  engine->SearchDepthWeak = row.weak;
  engine->SearchDepthStrong = row.strong;
  engine->SearchDepthEndGame = row.endGame;
  // This alone does not enable the book: SearchTrace also needs a non-empty traceDataList.
  engine->isUseTrace = row.useTrace;
  return engine;
}
