/*
 * Puts the game settings in the store, then builds a new bridge and a screen that starts from
 * them.
 */
#include "bridge_fixture.h"

#include "records/save_data.h"

BridgeTest::BridgeTest() : TestWorld({.now = std::nullopt, .seed = 20240501}) {
  SaveData::SetCPU(false);
  SaveData::SetCPUFellow(false);
  SaveData::SetWhite(true);
  SaveData::SetChessAnime(false);
}

PieceManager& BridgeTest::Open(int level, bool humanWhite, bool cpu, std::optional<std::string> lines) {
  SaveData::SetCPU(cpu);
  SaveData::SetCPULevel(level);
  SaveData::SetWhite(humanWhite);
  return OpenScreen(lines);
}

PieceManager& BridgeTest::OpenScreen(std::optional<std::string> lines) {
  // The old screen goes first: it holds a plain pointer to the bridge that the next line destroys.
  pm.reset();
  bridge = MakeEngineBridge(lines ? *lines : ShippedLines());
  pm = std::make_unique<PieceManager>(&view);
  pm->engineBridge = bridge.get();
  pm->Start();
  return *pm;
}
