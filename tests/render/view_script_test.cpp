// The game screen in the real window: the built `tavelon` plays the scripts of tests/scripts
// (fool's mate, castling, promotion, the 2D/3D switch) and the pictures they take are checked
// for content and for changing where the game changed. Skipped without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/service.h"
#include "platform/store.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace fs = std::filesystem;

namespace {

using rendertest::Shot;

class ViewScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("view");
    if (IsSkipped() || HasFatalFailure()) return;
    // A two-player game in 2D with slides, as the scripts expect.
    Settings(false);
  }
  int Run(const std::string& script) { return RunOn("Game", script); }
};

// The board occupies the middle of the picture; the HUD is above and below it.
constexpr double BoardTop = 0.22, BoardBottom = 0.78;

// A device without end or a folder given as the script stops the game before its window opens.
TEST_F(ViewScriptTest, ScriptsThatCannotBeUsedStopTheGameAtOnce) {
  EXPECT_EQ(Run("/dev/zero"), 2);
  EXPECT_EQ(Run(scripts.string()), 2);
}

TEST_F(ViewScriptTest, FoolsMateByTapsShowsTheResult) {
  ASSERT_EQ(Run("game_foolsmate.txt"), 0);
  Shot start = Picture("fools_0_start.png"), select = Picture("fools_1_select.png"), mate = Picture("fools_2_mate.png");
  // Selecting g2 marks its squares: the board changes a little, the HUD not at all.
  EXPECT_GT(select.Diff(start, 0, BoardTop, 1, BoardBottom), 0.3);
  EXPECT_LT(select.Diff(start, 0, 0, 1, 0.12), 0.5);
  // The result panel covers the middle of the screen.
  EXPECT_GT(mate.Diff(select, 0.15, 0.3, 0.85, 0.7), 20.0);
}

// Dragged through the real window's mouse: three moves played, the knight let go on a square it
// cannot reach played nothing, so the game the store keeps holds e4, e5 and Nf3 only.
TEST_F(ViewScriptTest, DraggedPiecesArePlayedAndAnIllegalDropPlaysNothing) {
  ASSERT_EQ(Run("game_drag.txt"), 0);
  auto opened = platform::OpenSqliteStore(StorePath().string());
  ASSERT_TRUE(opened.store) << opened.message;
  platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
  const auto kept = KeptGame::Load();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(std::count(kept->kifu.begin(), kept->kifu.end(), ' ') + 1, 3) << kept->kifu;
  Shot back = Picture("drag_back.png"), done = Picture("drag_done.png");
  EXPECT_GT(done.Diff(back, 0, BoardTop, 1, BoardBottom), 0.3) << "the moves after the drop changed the board";
}

TEST_F(ViewScriptTest, CastlingMovesKingAndRook) {
  ASSERT_EQ(Run("game_castling.txt"), 0);
  Shot king = Picture("castle_0_king.png"), done = Picture("castle_1_done.png");
  // The bottom-right corner of the board (e1..h1) changed.
  EXPECT_GT(done.Diff(king, 0.5, 0.68, 0.98, 0.78), 3.0);
}

TEST_F(ViewScriptTest, PromotionPanelThenQueen) {
  ASSERT_EQ(Run("game_promotion.txt"), 0);
  Shot panel = Picture("promo_0_panel.png"), queen = Picture("promo_1_queen.png");
  // The panel sits over the top of the board and goes away after the choice.
  EXPECT_GT(queen.Diff(panel, 0.05, 0.18, 0.95, 0.4), 10.0);
}

TEST_F(ViewScriptTest, TwoDimensionsAndThree) {
  ASSERT_EQ(Run("game_dimension.txt"), 0);
  Shot d2 = Picture("dim_0_2d.png"), d3 = Picture("dim_1_3d.png"), sel = Picture("dim_2_select3d.png"),
       turned = Picture("dim_3_turned.png"), preset = Picture("dim_4_preset.png"), back = Picture("dim_5_back2d.png");
  EXPECT_GT(d3.Diff(d2, 0, BoardTop, 1, BoardBottom), 10.0);
  EXPECT_GT(sel.Diff(d3, 0, BoardTop, 1, BoardBottom), 0.2);
  EXPECT_GT(turned.Diff(sel, 0, BoardTop, 1, BoardBottom), 5.0);
  EXPECT_GT(preset.Diff(turned, 0, BoardTop, 1, BoardBottom), 5.0);
  // Back in 2D the board looks as it did (the selection ring aside).
  EXPECT_LT(back.Diff(d2, 0, BoardTop, 1, BoardBottom), 2.0);
}

TEST_F(ViewScriptTest, TheComputerAnswersAtLevelOne) {
  Settings(true);
  ASSERT_EQ(Run("game_cpu.txt"), 0);
  Shot start = Picture("cpu_0_start.png"), thinking = Picture("cpu_1_thinking.png"),
       answer = Picture("cpu_2_answer.png"), second = Picture("cpu_3_answer.png");
  // Black's half of the board (the top) changes when the computer has moved.
  EXPECT_GT(answer.Diff(thinking, 0.02, BoardTop, 0.98, 0.5), 0.5);
  EXPECT_GT(second.Diff(answer, 0.02, BoardTop, 0.98, 0.5), 0.5);
  EXPECT_GT(thinking.Diff(start, 0, BoardTop, 1, BoardBottom), 0.5);
}

// Boxes (fractions of the picture, top left first) of the guide's widgets and of two squares.
constexpr double E8[4] = {0.51, 0.255, 0.60, 0.305};
constexpr double E1[4] = {0.51, 0.695, 0.60, 0.745};
constexpr double BoardMiddle[4] = {0.3, 0.47, 0.7, 0.53};
constexpr double ReasonLine[4] = {0.1, 0.80, 0.9, 0.84};
constexpr double PanelMiddle[4] = {0.15, 0.35, 0.85, 0.65};
constexpr double Board3D[4] = {0.05, 0.3, 0.95, 0.75};
// The coordinates on the 2D frame: the files under the board, the ranks left of it.
constexpr double FileBand[4] = {0.05, 0.755, 0.95, 0.773};
constexpr double RankBand[4] = {0.008, 0.25, 0.055, 0.75};

double Red(const Shot& s, const double (&b)[4]) { return s.Redness(b[0], b[1], b[2], b[3]); }
double Diff(const Shot& a, const Shot& b, const double (&box)[4]) { return a.Diff(b, box[0], box[1], box[2], box[3]); }

TEST_F(ViewScriptTest, CheckIsShownInTwoAndThreeDimensions) {
  ASSERT_EQ(Run("game_check.txt"), 0);
  Shot banner = Picture("check_0_banner.png"), red = Picture("check_1_red.png"),
       inCheck = Picture("check_2_incheck.png"), d3 = Picture("check_3_3d.png");
  if (!banner.ok() || !red.ok() || !inCheck.ok() || !d3.ok()) return;
  // The banner over the board's middle, gone a second later; the king's square red all along.
  EXPECT_GT(Red(banner, BoardMiddle), 0.3);
  EXPECT_LT(Red(red, BoardMiddle), 0.01);
  EXPECT_GT(Red(banner, E8), 0.05);
  EXPECT_GT(Red(red, E8), 0.05);
  EXPECT_LT(Red(red, E1), 0.01);
  // The knight that can't help: a line appears under the board.
  EXPECT_GT(Diff(inCheck, red, ReasonLine), 10.0);
  // The 3D board shows a red square too.
  EXPECT_GT(Red(d3, Board3D), 0.001);
}

TEST_F(ViewScriptTest, RefusedTouchesSayWhy) {
  ASSERT_EQ(Run("game_reasons.txt"), 0);
  const char* names[4] = {"reasons_0_nomove.png", "reasons_1_otherturn.png", "reasons_2_pinned.png",
                          "reasons_3_cantmove.png"};
  std::vector<Shot> shots;
  for (const char* n : names) shots.push_back(Picture(n));
  for (const Shot& s : shots)
    if (!s.ok()) return;
  // Every line is dark with light text where the player's tag was, and each says something else.
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_LT(shots[i].Brightness(ReasonLine[0], ReasonLine[1], ReasonLine[2], ReasonLine[3]), 90.0) << names[i];
    for (size_t j = i + 1; j < shots.size(); ++j) EXPECT_GT(Diff(shots[i], shots[j], ReasonLine), 1.0) << names[i] << " " << names[j];
  }
}

TEST_F(ViewScriptTest, TheMatedKingStaysRedAndTheResultComesBack) {
  ASSERT_EQ(Run("game_mate_board.txt"), 0);
  Shot result = Picture("mate_0_result.png"), board = Picture("mate_1_board.png"),
       board3d = Picture("mate_2_board3d.png"), back = Picture("mate_3_back.png");
  if (!result.ok() || !board.ok() || !board3d.ok() || !back.ok()) return;
  EXPECT_GT(Red(result, E1), 0.02) << "under the result panel";
  EXPECT_GT(Red(board, E1), 0.05);
  EXPECT_GT(Red(board3d, Board3D), 0.001);
  // The panel goes for the look at the board and comes back by the button.
  EXPECT_GT(Diff(board, result, PanelMiddle), 20.0);
  EXPECT_GT(Diff(back, board3d, PanelMiddle), 20.0);
  EXPECT_LT(Diff(back, result, PanelMiddle), 3.0);
}

TEST_F(ViewScriptTest, CoordinatesForBlackAndTheirSwitch) {
  {
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    SaveData::SetWhite(false);
  }
  ASSERT_EQ(Run("game_coords_black.txt"), 0);
  Shot black2d = Picture("coords_0_black2d.png"), black3d = Picture("coords_1_black3d.png"),
       off = Picture("coords_3_off.png");
  {
    // The switch was stored; White's start position with the labels back on, for comparison.
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    EXPECT_FALSE(SaveData::Coordinates());
    SaveData::SetCoordinates(true);
    SaveData::SetWhite(true);
  }
  ASSERT_EQ(Run("game_reasons.txt"), 0);
  Shot white2d = Picture("reasons_0_nomove.png");
  if (!black2d.ok() || !black3d.ok() || !off.ok() || !white2d.ok()) return;
  EXPECT_GT(Diff(black2d, off, FileBand), 3.0);
  EXPECT_GT(Diff(black2d, off, RankBand), 3.0);
  EXPECT_GT(Diff(black2d, white2d, FileBand), 3.0) << "h..a for Black, a..h for White";
  EXPECT_GT(Diff(black2d, white2d, RankBand), 3.0) << "8..1 for Black, 1..8 for White";
  EXPECT_LT(Red(black3d, Board3D), 0.0005) << "no check, no red";
}

class LegendScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override { Prepare("legend", false); }
};

TEST_F(LegendScriptTest, TheLegendShowsItselfOnceAndComesBackFromTheButton) {
  ASSERT_EQ(RunOn("Game", "game_legend.txt"), 0);
  Shot first = Picture("legend_0_first.png"), closed = Picture("legend_1_closed.png"),
       again = Picture("legend_2_button.png");
  if (!first.ok() || !closed.ok() || !again.ok()) return;
  EXPECT_GT(Diff(first, closed, PanelMiddle), 20.0);
  EXPECT_LT(Diff(again, first, PanelMiddle), 3.0);
  auto opened = platform::OpenSqliteStore(StorePath().string());
  ASSERT_TRUE(opened.store) << opened.message;
  platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
  EXPECT_TRUE(SaveData::LegendShown());
}

}  // namespace

namespace {

TEST_F(ViewScriptTest, AHintMarksThePlayersMoveOnTheBoard) {
  Settings(true);
  ASSERT_EQ(Run("game_hint.txt"), 0);
  Shot before = Picture("hint_0_before.png"), shown = Picture("hint_1_shown.png");
  // Two squares of the board turn blue; the rest of the screen stays as it was.
  EXPECT_GT(shown.Diff(before, 0.02, BoardTop, 0.98, BoardBottom), 0.4);
  EXPECT_LT(shown.Diff(before, 0, 0.9, 1, 1), 1.0);
}

}  // namespace

namespace {

// The strip of moves between the opponent's tag and the board; wide, the box in the column.
constexpr double StripTop = 0.185, StripBottom = 0.235;
constexpr double WideBox[4] = {0.58, 0.39, 0.88, 0.57};
constexpr double WideBoard[4] = {0.02, 0.02, 0.55, 0.98};

TEST_F(ViewScriptTest, TheMoveListFillsAsTheGameIsPlayed) {
  ASSERT_EQ(Run("game_movelist.txt"), 0);
  Shot start = Picture("movelist_0_start.png"), moves = Picture("movelist_1_moves.png");
  // Five moves written on the strip; the top bar and the opponent's tag are as they were.
  EXPECT_GT(moves.Diff(start, 0.02, StripTop, 0.98, StripBottom), 4.0);
  EXPECT_LT(moves.Diff(start, 0, 0, 1, 0.06), 0.5);
  // Turned wide, the same moves are written in the column's box.
  Shot wideStart = Picture("movelist_2_widestart.png"), wide = Picture("movelist_3_wide.png");
  EXPECT_GT(wide.w, wide.h);
  EXPECT_GT(Diff(wide, wideStart, WideBox), 4.0);
}

TEST_F(ViewScriptTest, AReplayMarksItsMoveAndATapGoesToAnother) {
  {
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    SaveData::UserKifuRecord(1, "Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4", "2024/05/01 13:45:07,-1,0,4,1,0,0,Fools mate");
    SaveData::UserKifuRecord(2, "Pe2_Pe4", "2024/05/02 10:00:00,2,0,1,0,0,0,One move");
  }
  ASSERT_EQ(RunOn("Kifu", "kifu_replay_movelist.txt"), 0);
  Shot list = Picture("replay_0_list.png"), end = Picture("replay_1_end.png"), first = Picture("replay_2_first.png");
  // Wide, the saved-games screen fills the window: its column of buttons stands on the page's
  // light ground where an upright screen would leave the letterbox dark.
  Shot wideList = Picture("replay_0_widelist.png");
  EXPECT_GT(wideList.w, wideList.h);
  EXPECT_GT(wideList.Brightness(0.02, 0.5, 0.3, 0.95), 150.0);
  // The tap on the first move of the strip takes the board back to it: the queen and two pawns
  // stand elsewhere, and the mark moves along the strip.
  EXPECT_GT(first.Diff(end, 0.02, BoardTop, 0.98, BoardBottom), 1.0);
  EXPECT_GT(first.Diff(end, 0.02, StripTop, 0.98, StripBottom), 1.0);
  EXPECT_GT(end.Diff(list, 0, 0, 1, 1), 10.0);
  // Wide, a tap in the box goes to that move too: the board changes and the mark moves on.
  Shot wide = Picture("replay_3_wide.png"), tapped = Picture("replay_4_widetap.png");
  EXPECT_GT(wide.w, wide.h);
  EXPECT_GT(Diff(tapped, wide, WideBoard), 1.0);
  EXPECT_GT(Diff(tapped, wide, WideBox), 3.0);
}

// `tavelon FILE.pgn`: the good game of the file goes into a slot, the one with an illegal move
// does not, and the saved-games screen opens to say so; a file of junk after it changes nothing.
TEST_F(ViewScriptTest, APgnFileNamedOnTheCommandLineIsImported) {
  const fs::path good = dir / "games.pgn", junk = dir / "junk.pgn";
  std::ofstream(good) << "[White \"Ann\"]\n[Black \"Bo\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
                         "[White \"Cy\"]\n[Black \"Di\"]\n\n1. e4 e5 2. Ke3 0-1\n";
  std::ofstream(junk, std::ios::binary) << std::string("\x00\x01\x02\xff\xfe", 5);
  files = {good.string(), junk.string()};
  ASSERT_EQ(RunOn("Title", "pgn_open.txt"), 0);
  Shot opened = Picture("pgn_open.png");
  auto store = platform::OpenSqliteStore(StorePath().string());
  ASSERT_TRUE(store.store) << store.message;
  platform::ScopedService<platform::KeyValueStore> service(store.store.get());
  EXPECT_NE(SaveData::UserLogLoad(1).find("Ann - Bo"), std::string::npos) << SaveData::UserLogLoad(1);
  EXPECT_EQ(SaveData::UserKifuLoad(2), "");
  if (!opened.ok()) return;
  // The notice over the saved-games screen: its card in the middle, the page dimmed around it.
  EXPECT_GT(opened.Brightness(0.3, 0.45, 0.7, 0.55), opened.Brightness(0.02, 0.9, 0.1, 0.98));
}

}  // namespace
