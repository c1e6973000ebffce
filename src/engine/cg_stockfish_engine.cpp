#include "engine/cg_stockfish_engine.h"

#include <algorithm>

#include "engine/cg_notation.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/random.h"

using platform::NextFrame;
using platform::Routine;

namespace {
// Longer than any answer in a fixed short time: an engine silent for this long is stuck.
constexpr double kSilentSeconds = 15.0;
}  // namespace

cgStockfishEngine::cgStockfishEngine(platform::EngineStarter* starter, int elo, const cgEngineLevel& fallback)
    : starter_(starter), elo_(elo), fallbackRow_(fallback) {}

cgStockfishEngine::~cgStockfishEngine() = default;

void cgStockfishEngine::Fail(const std::string& why) {
  problem_ = why;
  channel_.reset();
  platform::Log("Stockfish のレベルが指せません ({}); 自前の探索で指します", why);
}

Routine cgStockfishEngine::WaitFor(std::string prefix, std::string* line, bool* ok) {
  double until = platform::CurrentClock().SteadySeconds() + kSilentSeconds;
  std::vector<std::string> lines;
  for (;;) {
    lines.clear();
    // The browser's engine counts as silent only once its files are in.
    if (channel_->Starting()) until = platform::CurrentClock().SteadySeconds() + kSilentSeconds;
    if (!channel_->Poll(lines)) {
      Fail(channel_->Problem().empty() ? "the engine ended" : channel_->Problem());
      *ok = false;
      co_return;
    }
    for (const std::string& l : lines) {
      if (l.rfind(prefix, 0) == 0) {
        *line = l;
        *ok = true;
        co_return;
      }
    }
    if (platform::CurrentClock().SteadySeconds() > until) {
      Fail("no answer to " + prefix);
      *ok = false;
      co_return;
    }
    co_await NextFrame{};
  }
}

Routine cgStockfishEngine::StartAnalysis() {
  fellBack_ = false;
  const cgMoveList legal = _board->findStrictLegalMoves(MoveAsWhite);
  Moves.assign(legal.begin(), legal.end());
  MovesLeftToAnalyze = TotalMovesToAnalyze = 3;
  if (Moves.empty()) co_return;  // no move: no answer, as for the other engines
  if (problem_.empty()) co_await Ask();
  if (!problem_.empty()) co_await Fallback();
}

Routine cgStockfishEngine::Ask() {
  std::string line;
  bool ok = false;
  if (!channel_) {
    if (!starter_) {
      Fail("no Stockfish was found");
      co_return;
    }
    channel_ = starter_->Start();
    channel_->Send("uci");
    co_await WaitFor("uciok", &line, &ok);
    if (!ok) co_return;
    channel_->Send("setoption name Threads value 1");
    channel_->Send("setoption name UCI_LimitStrength value true");
    channel_->Send("setoption name UCI_Elo value " + std::to_string(elo_));
    channel_->Send("ucinewgame");
  }
  // A request dropped half-way may have left a search running; its answer comes before readyok.
  channel_->Send("stop");
  channel_->Send("isready");
  co_await WaitFor("readyok", &line, &ok);
  if (!ok) co_return;
  const double start = platform::CurrentClock().SteadySeconds();
  const std::string fen = PositionFen ? PositionFen() : std::string();
  channel_->Send(fen.empty() ? std::string("position startpos") : "position fen " + fen);
  channel_->Send("go movetime " + std::to_string(MoveMs));
  co_await WaitFor("bestmove", &line, &ok);
  if (!ok) co_return;
  --MovesLeftToAnalyze;

  // "bestmove e2e4 ponder e7e5": the move must be one of ours in this position.
  const std::string text = line.size() > 9 ? line.substr(9, line.find(' ', 9) - 9) : std::string();
  const auto read = cgNotation::ParseLongAlgebraic(text);
  const auto it = !read ? Moves.end() : std::find_if(Moves.begin(), Moves.end(), [&](const cgSimpleMove& m) {
    return m.from == read->from && m.to == read->to;
  });
  if (it == Moves.end()) {
    Fail("answered \"" + line + "\", no move of this position");
    co_return;
  }
  std::rotate(Moves.begin(), it, it + 1);

  const double pause = ShortestSeconds + platform::CurrentRandom().RangeFloat(0.0f, 1.0f) * ExtraSeconds;
  while (platform::CurrentClock().SteadySeconds() < start + pause) co_await NextFrame{};
  MovesLeftToAnalyze = 1;
  AnalysisComplete();
}

Routine cgStockfishEngine::Fallback() {
  fellBack_ = true;
  // A new engine each time: one left from a dropped request ends with it.
  fallback_ = cgEngineLevel::Create(fallbackRow_);
  fallbackDone_ = false;
  fallback_->MakeMove(*_board, MoveAsWhite, [this](const cgSimpleMove&, cgEngineBase& e) {
    Moves = e.Moves;
    fallbackDone_ = true;
  });
  while (!fallbackDone_) {
    MovesLeftToAnalyze = std::max(1, 3 - static_cast<int>(fallback_->GetProgress() * 2));
    co_await NextFrame{};
  }
  MovesLeftToAnalyze = 1;
  AnalysisComplete();
}
