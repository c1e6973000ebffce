/*
 * Turns the puzzle text into the 64 piece codes one visit of the game screen needs.
 * GetStalemateBoardInfo splits the text into boards, picks one by stage number or by a random
 * draw, has ConvertBoard fill the codes and BoardProblem check them, then sends the label to the
 * presenter. The choice rests on fields of GameHandoff: the stage number, the random mode and a
 * flag that suspends random mode for one visit. The stage buttons only change those fields, so a
 * new stage takes effect, and an out-of-range number is wrapped, when GetStalemateBoardInfo next
 * runs.
 */
#include "lessons/stalemate_puzzle.h"

#include <fmt/format.h>

#include "game/board_presenter.h"
#include "game/game_handoff.h"
#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/split.h"

namespace {

// Squares a8 .. h8 first, a1 .. h1 last; White's codes positive.
constexpr const char* kBoards =
    // S1
    "0_0_0_6_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5_2_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0&"
    // S2
    "0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_3_0_0_0_0_0_5_0_0_0_4_0_0_0_0_0_0_0_-6_0_0_0_0_0_6_0_0&"
    // S3
    "0_0_0_0_0_0_0_5_0_0_5_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_0_0_0&"
    // S4
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_2_5_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0&"
    // S5
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0_0&"
    // S6
    "0_0_0_3_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5_0_0_0_1_-1_0_0_0_0_0_0_0_1_0_0_0_-1_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0&"
    // S7
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_5_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S8
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_3_0_0_0_0_0_0_0_0_0_0_0_0_0_4_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_2&"
    // S9
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_2_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_1_0_0_0_6_5_0_0_0_0_0_0_0_0_0_0&"
    // S10
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_4_0_0_0_0_0_-6_0_4_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S11
    "0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_-6_0_0_0_0_0_5_0_0_0_0_0_0_0_0_-1_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_-1_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0&"
    // S12
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_5_6_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S13
    "0_0_0_0_0_0_0_0_0_0_0_0_5_0_0_0_1_0_2_0_0_0_0_0_0_0_-1_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_1_0_0_1_0_0_0_1_0_1_0_0_0_1_1_0_0_0_0_0_0_6_0&"
    // S14
    "0_0_0_0_0_-6_3_0_0_2_0_0_0_0_0_2_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S15
    "0_0_5_0_0_0_0_5_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_6_0_0_0_0_4_0_2_0_0_2_0_0&"
    // S16
    "0_5_0_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_-1_0_0_0_0_0_0_0_1_0_-1_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_1_0_0_0_0_0_0_0_6&"
    // S17
    "0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_-6_0&"
    // S18
    "0_2_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_2_0_0_0_6_0_0_0_0_0_0_0_1_0_0_-6_0_0_0_0_0_0_0&"
    // S19
    "0_0_-6_0_0_0_0_0_5_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S20
    "0_-6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S21
    "0_0_0_0_0_0_-6_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S22
    "0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_-6_0_3_4_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5_0_1_0_0_0_1_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0&"
    // S23
    "0_0_2_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_3_0_0_0_0_0_0_0_0_1_1_0_5_0_0_0_0_6_0&"
    // S24
    "0_-6_0_0_0_0_0_0_0_1_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_1_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S25
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_5_0_2_0_0_0_1_0_0_0_1_0_0_0_0_0_3_0_0_0_0_0_0_0_0_0_0_6&"
    // S26
    "0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0&"
    // S27
    "0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_2_1_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S28
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_5_0_0_0_0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0&"
    // S29
    "0_0_0_0_5_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_6_0_-6_0_0_0_0_0_0_0_0_0_0_4_0_0_0_0_0_-1_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S30
    "0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_3_0_0_0_0_0_0_0_-1_0_0_0_0_0_0_0_4_0_0_0_0_0_-6_0_0_6_0&"
    // S31
    "3_0_0_0_5_0_0_0_0_0_0_0_0_0_0_1_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-6_0&"
    // S32
    "-6_0_0_0_0_0_0_0_0_0_0_0_0_0_2_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S33
    "0_0_0_0_0_0_0_-6_0_0_0_0_0_0_-2_1_0_0_0_0_3_0_0_6_-1_0_0_-1_0_0_0_0_1_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_2_0_0_0_0_0_0_0_0_0_0_0&"
    // S34
    "5_0_0_0_0_0_0_0_0_0_3_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_6_0_0_-6_0_0_0_0_0_0_0_0_0_5_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S35
    "0_0_0_0_0_0_0_0_0_0_5_0_0_0_0_0_-6_0_0_0_0_0_0_1_0_3_0_0_1_0_1_0_0_0_0_0_0_0_6_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0&"
    // S36
    "0_0_0_0_0_0_-6_0_0_0_0_0_0_0_0_0_0_0_0_6_3_0_0_0_0_0_0_0_0_5_0_-1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S37
    "0_0_0_0_0_0_0_-6_0_0_0_0_0_6_0_0_0_0_0_0_0_0_2_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0&"
    // S38
    "0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_-6_0_0_0_0_0_6_0_0_0_0_0_0_0_3_0_0_0_0_0_0_0_0_0_0_0_0_0_0_1_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0"
    ;

}  // namespace

// The view points straight at the literals, which live as long as the program, so views cut from
// it stay valid too. Each board but the last ends in SplitBoard; a separator after S38 would ask
// for one more board, with an empty text.
const std::string_view StalematePuzzle::StalemateBoardInfo = kBoards;

// Entries run along a rank and then down the board. S19, for example, begins "0_0_-6_0_0_0_0_0_5",
// which puts -6 on entry 2 (c8) and 5 on entry 8 (a7). The vector is never resized: the caller
// sizes it and fills it with the values that unread entries should keep.
bool StalematePuzzle::ConvertBoard(std::vector<int>& boardInfo, std::string_view board) {
  if (board.empty()) return false;
  const std::vector<std::string_view> parts = platform::Split(board, SplitPiece);
  for (size_t i = 0; i < parts.size() && i < boardInfo.size(); ++i) {
    // Only this copy of the view is shortened, so the log below still quotes the part as it was
    // written. The length test leaves a lone "+" as it is.
    std::string_view part = parts[i];
    // A code never has a leading '+', but a hand-edited board might.
    if (part.size() > 1 && part.front() == '+') part.remove_prefix(1);
    const std::optional<int> value = platform::WholeNumber<int>(part);
    if (!value) {
      platform::Log("盤面情報の{}番目が読めません: \"{}\"", i, parts[i]);
      // One unreadable part costs only its own square; since i still advances, the later codes
      // keep their places.
      continue;
    }
    boardInfo[i] = *value;
  }
  // A short text still counts as converted. With 60 parts and 64 entries, the last four entries
  // keep what the caller put there.
  if (parts.size() < boardInfo.size())
    platform::Log("盤面情報が{}マス分しかありません", parts.size());
  return true;
}

// Reports only the first problem found. The length is tested first, then the range of each code,
// and the kings last, so the king counts in a message always come from a full board of valid
// codes.
std::string StalematePuzzle::BoardProblem(const std::vector<int>& boardInfo) {
  if (boardInfo.size() != 64) return fmt::format("{} squares instead of 64", boardInfo.size());
  int whiteKings = 0, blackKings = 0;
  for (size_t i = 0; i < boardInfo.size(); ++i) {
    const int code = boardInfo[i];
    if (code < -6 || code > 6) return fmt::format("code {} on entry {}", code, i);
    // The sign gives the side: 6 is the White king and -6 the Black one.
    whiteKings += code == 6 ? 1 : 0;
    blackKings += code == -6 ? 1 : 0;
  }
  // An all-zero board, as GetStalemateBoardInfo returns when it finds no usable text, ends here
  // with "0 White and 0 Black kings".
  if (whiteKings != 1 || blackKings != 1)
    return fmt::format("{} White and {} Black kings", whiteKings, blackKings);
  return "";
}

// Splits the text anew on every call; the returned views refer to the literals, so they may
// outlive the vector that held them.
std::vector<std::string_view> StalematePuzzle::Boards() { return platform::Split(StalemateBoardInfo, SplitBoard); }

// The stored number counts from 0 and the label from 1, so stage 0 gives "S1" and 37 gives "S38".
// The number is not wrapped here: straight after a step back from stage 0 it is -1 and would read
// "S0", which is why GetStalemateBoardInfo settles the stage before asking for the label.
std::string StalematePuzzle::StageLabel() { return fmt::format("S{}", GameHandoff::StalemateStageNo + 1); }

std::vector<int> StalematePuzzle::GetStalemateBoardInfo(BoardPresenter* presenter) {
  // Starting from 64 zeros means that squares ConvertBoard can't fill are empty, and that callers
  // get 64 entries on every path.
  std::vector<int> boardInfo(64, 0);
  const std::vector<std::string_view> boards = Boards();
  if (boards.empty()) {
    platform::Log("ステイルメイトのボード情報がありません");
    return boardInfo;
  }
  const int count = static_cast<int>(boards.size());
  // A reference, so that wrapping or drawing below changes the shared stage number itself, which
  // StageLabel and the stage buttons read afterwards.
  int& stage = GameHandoff::StalemateStageNo;
  // The once-only flag wins over random mode, so a retry gets the board of the stored stage number
  // rather than a new draw.
  if (!GameHandoff::StalemateRandom || GameHandoff::OnceStalemateRandomOff) {
    // The buttons step past the ends freely and the wrap happens here: with 38 boards, 38 becomes
    // 0 (S1) and -1 becomes 37 (S38). This has to come before the number is used as an index.
    if (stage >= count) stage = 0;
    if (stage < 0) stage = count - 1;
    if (!ConvertBoard(boardInfo, boards[static_cast<size_t>(stage)]))
      platform::Log("ステージ{}の盤面情報が空です", stage + 1);
  } else {
    // Draw among the boards not tried yet, remembering each one's own stage number so that the
    // label names the board really shown.
    std::vector<int> left(boards.size());
    // Holds stage numbers rather than board texts, because positions in this list shift as entries
    // are removed.
    for (int i = 0; i < count; ++i) left[static_cast<size_t>(i)] = i;
    bool filled = false;
    // Every try removes one candidate, so the loop ends after at most `count` draws even if all
    // the texts are empty.
    for (int tries = 0; tries < count && !left.empty() && !filled; ++tries) {
      const size_t pick = static_cast<size_t>(platform::CurrentRandom().Range(0, static_cast<int>(left.size())));
      // The number must be read before the erase, which moves later entries down. From {0, 1, 2,
      // 3}, pick 1 draws stage 1 and leaves {0, 2, 3}; pick 1 again would then draw stage 2.
      const int drawn = left[pick];
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
      filled = ConvertBoard(boardInfo, boards[static_cast<size_t>(drawn)]);
      // The stage changes only for a board that was really converted; if none is, it keeps its
      // former value.
      if (filled) stage = drawn;
    }
    if (!filled) platform::Log("ステイルメイトの盤面情報がどれも空です");
  }
  // A damaged board is still shown (the player can move on with the stage buttons), but say why
  // it plays oddly.
  if (const std::string problem = BoardProblem(boardInfo); !problem.empty())
    platform::Log("ステージ{}の盤面が壊れています: {}", stage + 1, problem);
  // Cleared on each visit that gets this far, whichever branch ran, so the following visit draws
  // at random again if random mode is still on.
  GameHandoff::OnceStalemateRandomOff = false;
  // Comes after the stage is wrapped or drawn, so the label matches the returned board. Without a
  // presenter the codes are still returned.
  if (presenter) presenter->SetStalemateStageText(StageLabel());
  return boardInfo;
}

// No upper limit is applied here, since GetStalemateBoardInfo wraps the number. In random mode the
// next successful draw overwrites it.
void StalematePuzzle::NextStalemateStage() { GameHandoff::StalemateStageNo += 1; }

// Stepping back from a random board has no meaningful predecessor, so it leaves random mode and
// starts the numbered order at S1. Only in numbered order does it go down by one, possibly to -1,
// which is wrapped on the next visit.
void StalematePuzzle::PrevStalemateStage() {
  if (GameHandoff::StalemateRandom) {
    GameHandoff::StalemateRandom = false;
    GameHandoff::StalemateStageNo = 0;
  } else {
    GameHandoff::StalemateStageNo -= 1;
  }
}
