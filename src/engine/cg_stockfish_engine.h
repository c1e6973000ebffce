#pragma once
// A computer level played by Stockfish: its own process (a worker in the browser) spoken to over
// UCI, asked with UCI_LimitStrength and UCI_Elo for a move in a fixed time, read without waiting
// once per frame, and its answer shown only after a human-like pause. An engine that cannot be
// started, dies or answers what is no move leaves the request to our own search (the level's row),
// with the reason in the log, so a game never stalls.
#include <memory>
#include <string>
#include <functional>

#include "engine/cg_engine.h"
#include "platform/engine_channel.h"

class cgStockfishEngine : public cgEngineBase {
 public:
  // `fallback` is our own search that answers when Stockfish cannot.
  cgStockfishEngine(platform::EngineStarter* starter, int elo, const cgEngineLevel& fallback);
  ~cgStockfishEngine() override;

  // The position to send, as FEN; asked at every request (the board alone does not know the
  // start of a game with odds or a handicap).
  std::function<std::string()> PositionFen;
  int MoveMs = 100;
  double ShortestSeconds = 0.8;
  double ExtraSeconds = 1.2;
  // Why Stockfish last failed; empty while it plays.
  const std::string& Problem() const { return problem_; }
  // Whether the last answer came from our own search.
  bool FellBack() const { return fellBack_; }

 protected:
  platform::Routine StartAnalysis() override;

 private:
  platform::Routine Ask();
  platform::Routine Fallback();
  // Waits for a line starting with `prefix`; false when the engine ended first.
  platform::Routine WaitFor(std::string prefix, std::string* line, bool* ok);
  void Fail(const std::string& why);

  platform::EngineStarter* starter_;
  int elo_;
  cgEngineLevel fallbackRow_;
  std::unique_ptr<platform::EngineChannel> channel_;
  std::unique_ptr<cgEngineBase> fallback_;
  bool ready_ = false;
  bool fellBack_ = false;
  bool fallbackDone_ = false;
  std::string problem_;
};
