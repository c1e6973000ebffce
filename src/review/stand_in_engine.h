#pragma once
// The weaker stand-in for the analysis engine where no Stockfish can run: the game's own search at
// its deepest level (every root move to depths 4, 4 and 5, as the ladder's level 4) behind the
// same UCI channel, so the review judges its scores the same way. Its share of the search is done
// in Poll, a bounded number of positions a frame; there is no thread and no process.
#include <memory>

#include "platform/engine_channel.h"

class StandInStarter : public platform::EngineStarter {
 public:
  std::unique_ptr<platform::EngineChannel> Start() override;
};

// The stand-in of the platform (one for the whole program).
platform::EngineStarter& StandInEngine();
