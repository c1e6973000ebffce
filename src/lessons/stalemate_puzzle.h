#pragma once
// The stalemate lesson's 38 one-move puzzles and which of them a visit of the game screen shows.
// Which stage comes next lives in PieceManager's static stage fields, so it survives the screen
// being reopened by the stage buttons and by a retry.
#include <string>
#include <string_view>
#include <vector>

class BoardPresenter;

class StalematePuzzle {
 public:
  StalematePuzzle() = delete;

  // Board-info form: 64 piece codes (engine square order, a8 first) joined by SplitPiece, boards
  // joined by SplitBoard.
  static constexpr char SplitPiece = '_';
  static constexpr char SplitBoard = '&';
  // Stage 1 first; White is to move in every one.
  static const std::string_view StalemateBoardInfo;

  // Copies one board text into `boardInfo`: parts past its length are ignored and parts that do
  // not read as a decimal integer leave their entry as it was. False (and nothing copied) when the
  // text is empty.
  static bool ConvertBoard(std::vector<int>& boardInfo, std::string_view board);
  // What is wrong with a board for a puzzle (a code out of range, not one king a side, fewer than
  // 64 squares); "" when nothing is.
  static std::string BoardProblem(const std::vector<int>& boardInfo);
  // The board texts of StalemateBoardInfo.
  static std::vector<std::string_view> Boards();

  // Chooses this visit's puzzle (at random, or StalemateStageNo when random mode is off or a
  // retry asked for the same one once), shows its label and returns its 64 codes.
  static std::vector<int> GetStalemateBoardInfo(BoardPresenter* presenter);
  // "S1" .. "S38" for the stage in PieceManager::StalemateStageNo.
  static std::string StageLabel();

  // The stage buttons; each only moves the stage number, the caller reopens the game screen.
  static void NextStalemateStage();
  static void PrevStalemateStage();
};
