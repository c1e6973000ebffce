/*
 * Stores the options in static settings, loads the Game screen, then keeps the pointer the
 * fixture's helpers go through.
 */
#include "view_fixture.h"

#include "records/save_data.h"

namespace view_test {

void GameScreenTest::Open(Options o) {
  SaveData::SetMode2D(o.mode2D);
  SaveData::SetWhite(o.white);
  SaveData::SetCPU(o.cpu);
  // Fixed rather than optional, so a value set by an earlier test cannot carry over.
  SaveData::SetCPULevel(1);
  SaveData::SetCPUFellow(false);
  SaveData::SetChessAnime(o.anime);
  SaveData::SetChessAnimeFast(true);
  SaveData::SetMark(o.mark);
  SaveData::SetDominance(o.dominance);
  SaveData::SetLegendShown(o.legendShown);
  PieceManager::LoadKifuNo = 0;
  PieceManager::SetBeginner(o.lesson, true);
  Localization::EnsureLoaded();
  Localization::Initialize("English");
  RegisterGameScreen();
  // A failed ASSERT returns from Open only; the calling test body keeps running.
  ASSERT_TRUE(world.scene().LoadScreenNow("Game"));
  screen = GameScreen::Current();
  ASSERT_NE(screen, nullptr);
  world.Step(1);
}

}  // namespace view_test
