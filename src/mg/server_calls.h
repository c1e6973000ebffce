#pragma once
// The two uploads the game makes to the game server. The game reaches them only through this
// interface; start-up installs the real sender, and until it does (tests, the command line) a
// sender that sends nothing stands in.
#include <string>

#include "platform/service.h"

namespace MG {

// One finished game, the values in the order the request sends them (the identity is added by
// the sender).
struct FinishedGame {
  std::string kifu;     // kifuAll, the move record
  std::string count50;  // c50All, the fifty-move counter record
  int dropType = 0;
  int handicap = 0;
  int cpuLevel = -1;   // -1 when the opponent is not the computer
  int result = 0;      // 0 win, 1 loss, 2 draw
  int playTime = 0;    // whole seconds
  int playCount = 0;   // half-moves played
  int playOrder = 0;   // 0 human plays White, 1 Black
  int playUnique = 0;  // how the game ended
};

class GameServerCalls {
 public:
  virtual ~GameServerCalls() = default;
  virtual void UpdateTutorial(int tutorial) = 0;
  virtual void InsertKifu(const FinishedGame& game) = 0;
};

class NoServerCalls final : public GameServerCalls {
 public:
  void UpdateTutorial(int) override {}
  void InsertKifu(const FinishedGame&) override {}
};

inline GameServerCalls& ServerCalls() {
  static NoServerCalls none;
  GameServerCalls* s = platform::Service<GameServerCalls>::TryGet();
  return s ? *s : none;
}

}  // namespace MG
