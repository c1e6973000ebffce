#pragma once
// The computer opponent as the game screen sees it: the opening lines it may follow, and the
// EngineBridge the screen installs on PieceManager. The engines themselves belong to the
// controller (PieceManager::aiEngine, aiEngine2), so a request never outlives the game it plays.
#include <memory>
#include <string>
#include <vector>

#include "engine/cg_ladder.h"
#include "game/game_seams.h"
#include "platform/engine_channel.h"

// Holds the opening-lines text of the game screen and its lines.
class TraceHolder {
 public:
  // The text resource given to the screen (the whole file).
  std::string textAsset;
  // The text split at every line feed, empty pieces included.
  std::vector<std::string> traceList;

  void Read();
};

// The opening lines shipped with the game ("opening_lines.txt" under resources/), looked up in
// the resource folders (platform::ResourceSearchDirs). A missing file is
// logged and gives "": the computer then plays without its book.
std::string LoadOpeningLines();

// Where the levels played by Stockfish get their engine: installed with
// platform::Service<LadderEngines> (app/wiring, tests; a null starter means there is none), else
// the platform's own (platform::CurrentEngineStarter).
struct LadderEngines {
  platform::EngineStarter* starter = nullptr;
};
platform::EngineStarter* LadderEngineStarter();
// Whether the levels played by Stockfish can be offered: a Stockfish to start was found.
bool StockfishLevelsAvailable();
// The level the next game is played at: the stored choice, or with "Match my level" the level
// nearest the player's rating (before any rated game, the stored level of 1..3).
const cgLadderLevel& ChosenLadderLevel();

class PieceManager;
// A new engine that plays `level` for pm's game: our own search with its opening lines, or
// Stockfish asked the position of pm's board.
std::unique_ptr<cgEngineBase> CreateLadderAI(PieceManager& pm, const cgLadderLevel& level);

// The bridge the game screen installs: creates the engines per the stored levels, asks the engine
// of the side to move, and keeps the thinking gauge. `openingLines` is the trace text.
std::unique_ptr<EngineBridge> MakeEngineBridge(std::string openingLines);
// The same with the shipped opening lines.
std::unique_ptr<EngineBridge> MakeEngineBridge();
