/*
 * Sets up two-player games without slides and clears the stored setup afterwards.
 */
#include "game_fixture.h"

#include "records/save_data.h"

GameTest::GameTest() {
  SaveData::SetCPU(false);
  SaveData::SetChessAnime(false);
}

GameTest::~GameTest() {
  pm.reset();
  SaveData::SetPlayingSetup(std::nullopt);
}
