// The game played from the keyboard in the real window: typed moves in both forms, wrong entries,
// Escape on a selection, Ctrl+Z with Enter for its question, castling; then the saved game stepped
// through by the arrow keys, Home and End. Skipped without a display.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/service.h"
#include "platform/store.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

// The board of a 450x800 window, inside its frame.
constexpr double BoardX0 = 0.06, BoardY0 = 0.25, BoardX1 = 0.94, BoardY1 = 0.75;

class KeysScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("keys");
    if (IsSkipped() || HasFatalFailure()) return;
    Settings(false);
  }

  static double BoardDiff(const Shot& a, const Shot& b) { return a.Diff(b, BoardX0, BoardY0, BoardX1, BoardY1); }
};

TEST_F(KeysScriptTest, TypedMovesPlayTakeBackAndReplaySteps) {
  ASSERT_EQ(RunOn("Game", "keys_pvp.txt"), 0);
  std::optional<KeptGame> kept;
  WithStore([&] { kept = KeptGame::Load(); });
  ASSERT_TRUE(kept);
  // e4 e5 Nf3 Nc6, the last two taken back, then Nf3 Nc6 (as b8c6) Bc4 Bc5 O-O; the wrong and
  // unreadable entries played nothing.
  EXPECT_EQ(kept->kifu, "Pe2_Pe4 Pe7_Pe5 Ng1_Nf3 Nb8_Nc6 Bf1_Bc4 Bf8_Bc5 O-O");

  const Shot start = Picture("keys_0_start.png"), wrong = Picture("keys_2_wrong.png");
  const Shot selected = Picture("keys_4_selected.png"), unselected = Picture("keys_5_unselected.png");
  const Shot ask = Picture("keys_6_undo_ask.png"), e5 = Picture("keys_1_e5.png");
  const Shot castled = Picture("keys_8_castled.png");
  // The refused entry left the board as it was and said so above it.
  EXPECT_LT(BoardDiff(wrong, unselected), 1.0) << "a refused entry changed the board";
  EXPECT_GT(wrong.Diff(unselected, 0.1, 0.17, 0.9, 0.205), 8.0) << "no entry line with the reason";
  // Escape dropped the tapped pawn's selection and markers, and the game screen stayed.
  EXPECT_GT(selected.Diff(unselected, 0.72, 0.5, 0.83, 0.66), 5.0) << "g2-g4 showed no selection";
  EXPECT_LT(selected.Diff(unselected, 0, 0.8, 1, 1), 1.0) << "the screen changed on Escape";
  // Ctrl+Z asked first.
  EXPECT_GT(ask.Diff(unselected), 10.0) << "no take-back question";

  // The game saved in slot 1, replayed by keys from the saved-games screen.
  WithStore([&] {
    SaveData::UserKifuRecord(1, kept->kifu, "2026/12/24 10:00:00,-1,0,7,2,0,0,Keys");
  });
  ASSERT_EQ(RunOn("Kifu", "keys_replay.txt"), 0);
  const Shot end = Picture("replay_2_end.png"), home = Picture("replay_3_home.png");
  const Shot two = Picture("replay_4_two.png");
  EXPECT_LT(BoardDiff(end, castled), 1.5) << "End did not show the final position";
  EXPECT_LT(BoardDiff(home, start), 1.5) << "Home did not show the start";
  EXPECT_LT(BoardDiff(two, e5), 1.5) << "three steps on and one back is not the position after e5";
  EXPECT_GT(BoardDiff(two, home), 1.0);
}

}  // namespace
