/*
 * Fills the end-of-lesson panel from the result and the saved progress, then carries out its
 * buttons as screen changes. SetResult reads SaveData, so a lesson just passed must be saved
 * before the call. Presenter and events may both be null: the panel is still filled, and a button
 * press is then only logged.
 */
#include "lessons/beginner_result.h"

#include <fmt/format.h>

#include "game/game_handoff.h"
#include "records/taikyoku_log.h"
#include "platform/log.h"
#include "records/save_data.h"

namespace {

std::string Progress(int finished, int of) { return fmt::format("{}/{}", finished, of); }

}  // namespace

void BeginnerResult::SetResult(int result, bool stalemate, std::string_view reasonKey) {
  // Values outside WIN to DRAW are logged and shown as a loss.
  if (result < TaikyokuLogData::WIN || result > TaikyokuLogData::DRAW) {
    platform::Log("レッスン結果の値が不正です: {}", result);
    result = TaikyokuLogData::LOSE;
  }
  shown = true;
  // Starts from a blank view so that no label or reason from an earlier result remains.
  panel = {};
  panel.result = result;
  panel.light = result == TaikyokuLogData::WIN;
  // Copied into a string because the caller's key may be a temporary that ends with the call.
  panel.reasonKey = std::string(reasonKey);

  auto done = [](BeginnerType t) { return SaveData::GetBeginner(t) ? 1 : 0; };
  panel.pieveMoveText = Progress(done(BeginnerType::PieveMove), 1);
  panel.normalRuleText = Progress(done(BeginnerType::NormalRule), 1);
  const int special = done(BeginnerType::Promotion) + done(BeginnerType::Enpassant) + done(BeginnerType::Castling) +
                      done(BeginnerType::Stalemate);
  // The four special lessons share one figure, so two finished ones give "2/4".
  panel.specialRuleText = Progress(special, 4);

  // Once a lesson is finished the way on is open, also after a later failed attempt.
  const BeginnerType lesson = GameHandoff::BeginnerType;
  panel.nextShown = lesson != BeginnerType::None && SaveData::GetBeginner(lesson);
  // With no lesson left, Next leads to the title, so the button gets a different label.
  if (panel.nextShown && SaveData::GetNextBeginner() == BeginnerType::None) panel.nextTextKey = "t34";

  if (events_) {
    events_->SetMusicVolume(0.2f);
    events_->PlaySe("result2", false);
  }
  if (presenter_) presenter_->ShowBeginnerResult(panel);
  if (events_) events_->ChessInductionCheck(true);
  platform::Log("レッスン結果 {} {} ステイルメイト {}", static_cast<int>(lesson), result, stalemate);
}

void BeginnerResult::Retry() {
  // Set before the screen change, so the flag is already in place when the game screen opens.
  if (GameHandoff::BeginnerType == BeginnerType::Stalemate) GameHandoff::OnceStalemateRandomOff = true;
  Open("Game");
}

// Progress is read at the press. The first two lessons have help pages of their own; the remaining
// ones share the special-rule pages and pass nextHelp as true.
void BeginnerResult::Next() {
  switch (SaveData::GetNextBeginner()) {
    case BeginnerType::None: Open("Title"); return;
    case BeginnerType::PieveMove: OpenHelp(HelpPages::Koma, false); return;
    case BeginnerType::NormalRule: OpenHelp(HelpPages::NormalRule, false); return;
    default: OpenHelp(HelpPages::SpecialRule, true); return;
  }
}

void BeginnerResult::Back() { Open("Help"); }

void BeginnerResult::Puzzles() { Open("Puzzles"); }

void BeginnerResult::OpenHelp(HelpPages pages, bool nextHelp) {
  if (events_) events_->OpenHelp(static_cast<int>(pages), nextHelp);
  else platform::Log("ヘルプ画面を開けません");
}

void BeginnerResult::Open(std::string_view screen) {
  if (events_) events_->ChangeScreen(screen);
  else platform::Log("画面を切り替えられません: {}", screen);
}
