/*
 * Sets up, drives and judges the beginner lessons. InitBeginner picks the texts, rearranges the
 * pieces for the running lesson and then copies the squares to the engine board. From then on
 * UpdateBeginner plays the scripted Black pawn moves and refreshes the counter label, while
 * CheckBeginnerResult compares the move count, captures and castling state with the lesson's goal
 * and reports a win or loss through PieceManager. OpenBeginnerResult turns that outcome into saved
 * progress and a result panel, using the failReason_ left by whichever step failed the lesson. The
 * en passant steps rely on the two pawn lists InitBeginner fills, so it has to run first.
 */
#include "lessons/beginner_lesson.h"

#include <algorithm>
#include <array>

#include "engine/cg_board.h"
#include "game/piece_manager.h"
#include "lessons/stalemate_puzzle.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "records/save_data.h"

namespace {

// Each row holds the type, opening banner key, button key and panel key. The two rows with an
// empty button key are the lessons whose label UpdateSpecialText fills with a running number.
constexpr std::array<BeginnerLessonText, 6> kLessonTexts = {{
    {BeginnerType::PieveMove, "k5", "", "k24"},
    {BeginnerType::NormalRule, "k6", "k19", "k25"},
    {BeginnerType::Promotion, "k7", "k20", "t68"},
    {BeginnerType::Enpassant, "k8", "", "t69"},
    {BeginnerType::Castling, "k9", "k22", "t70"},
    {BeginnerType::Stalemate, "k10", "k23", "t71"},
}};

// Every piece type but the pawn, king included, so the lessons built from these calls can be left
// with pawns alone.
constexpr std::array<PieceType, 5> kOfficers = {PieceType::Queen, PieceType::Rook, PieceType::Knight,
                                                PieceType::Bishop, PieceType::King};

// Looks the pointer up by address in pieceList before reading isDead, so a piece no longer in the
// list counts as gone; null gives false.
bool OnBoard(const PieceManager& pm, const Piece* piece) {
  return piece && std::find(pm.pieceList.begin(), pm.pieceList.end(), piece) != pm.pieceList.end() &&
         !piece->isDead;
}

// Skips dead pieces and sorts by x, because the en passant checks match White and Black pawns by
// list index and need both lists in file order.
std::vector<Piece*> LivePawnsByFile(const std::vector<Piece*>& side) {
  std::vector<Piece*> pawns;
  for (Piece* p : side)
    if (!p->isDead && p->pieceType == PieceType::Pawn) pawns.push_back(p);
  std::stable_sort(pawns.begin(), pawns.end(), [](const Piece* a, const Piece* b) { return a->x < b->x; });
  return pawns;
}

}  // namespace

const BeginnerLessonText* FindBeginnerLessonText(BeginnerType type) {
  for (const auto& t : kLessonTexts)
    if (t.type == type) return &t;
  return nullptr;
}

std::unique_ptr<BeginnerLesson> MakeLessonHooks() { return std::make_unique<BeginnerLesson>(); }

// --- set-up --------------------------------------------------------------------------------------

void BeginnerLesson::InitBeginner(PieceManager& pm) {
  beginnerResult.SetPresenter(pm.presenter, pm.events);
  const BeginnerLessonText* text = PieceManager::Beginner ? FindBeginnerLessonText(PieceManager::BeginnerType) : nullptr;
  ruleButtonShown = text != nullptr;
  // A null text means either that no lesson is running or that its type is unknown; only the
  // second is logged. Both hide the button and return with the pieces untouched.
  if (!text) {
    if (PieceManager::Beginner)
      platform::Log("レッスンの種類が不正です: {}", static_cast<int>(PieceManager::BeginnerType));
    pm.presenter->ShowRuleButton(false, "");
    return;
  }
  pm.logSave = false;
  ruleEffectText = text->ruleEffectKey;
  ruleButtonText = text->ruleButtonKey;
  ruleText = text->ruleKey;

  // NormalRule and Stalemate fall to default and keep the pieces as they were already placed.
  switch (PieceManager::BeginnerType) {
    case BeginnerType::PieveMove:
    case BeginnerType::Castling: EnemyDelete(pm); break;
    case BeginnerType::Promotion:
      EnemyDelete(pm);
      // EnemyDelete has made the false call for all six types; this adds the true call for the
      // officers, leaving pawns as the one type spared on that side.
      for (PieceType pt : kOfficers) pm.SetDrop(pt, true);
      break;
    case BeginnerType::Enpassant:
      SetEnpassantBeginner(pm);
      // The scripted pawn moves run only while whiteTurn is false, so the turn is flipped to let
      // Black begin.
      pm.whiteTurn = !pm.whiteTurn;
      break;
    default: break;
  }
  // Has to follow the switch: the copy skips dead pieces and reads current squares, so an earlier
  // call would miss the changes made there.
  SyncEngineBoard(pm);

  pm.presenter->ShowRuleButton(true, ruleButtonText);
  pm.presenter->ShowRulePanel(false, ruleText);
  pm.presenter->ShowRuleEffect(ruleEffectText);
  // Clearing the flag forces the next call to send the label even if its value equals the one
  // already stored.
  counterShown_ = false;
  UpdateSpecialText(pm);
}

void BeginnerLesson::EnemyDelete(PieceManager& pm) {
  for (PieceType pt : {PieceType::Queen, PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Pawn,
                       PieceType::King})
    pm.SetDrop(pt, false);
}

// Leaves pawns on alternating files: White keeps x 1, 3, 5, 7 and Black keeps x 0, 2, 4, 6.
// White's stand on y 4, the row where Black's double step also ends, so a stepping pawn stops
// right beside its White neighbours.
void BeginnerLesson::SetEnpassantBeginner(PieceManager& pm) {
  for (PieceType pt : kOfficers) pm.SetDrop(pt, false);
  for (PieceType pt : kOfficers) pm.SetDrop(pt, true);
  beginnerEnpassantPlayerPieceList.clear();
  beginnerEnpassantEnemyPieceList.clear();
  for (Piece* p : LivePawnsByFile(pm.piecePlayerList)) {
    if (p->x % 2 == 1) {
      p->y = 4;
      // CheckBeginnerEnpassant accepts only pawns with a moveCount of 0, so the relocation must
      // not count as a move.
      p->moveCount = 0;
      pm.presenter->PlacePiece(*p);
      beginnerEnpassantPlayerPieceList.push_back(p);
    } else {
      p->ChangeIsDead(true);
    }
  }
  for (Piece* p : LivePawnsByFile(pm.pieceEnemyList)) {
    if (p->x % 2 == 0) beginnerEnpassantEnemyPieceList.push_back(p);
    else p->ChangeIsDead(true);
  }
}

// The lesson boards are not the start position the engine board was made with; keep it on the
// same squares (the en passant lesson leaves it alone).
void BeginnerLesson::SyncEngineBoard(PieceManager& pm) {
  const BeginnerType t = PieceManager::BeginnerType;
  if (t == BeginnerType::NormalRule || t == BeginnerType::Enpassant) return;
  // Zero-filled, so squares no live piece claims stay empty.
  cgBoard::Squares squares{};
  for (const Piece* p : pm.pieceList) {
    if (p->isDead) continue;
    // Adding 1 keeps a piece type numbered 0 from looking like an empty square; the sign then
    // tells the sides apart, positive for the player and negative for the enemy.
    const int code = static_cast<int>(p->pieceType) + 1;
    squares[p->AIIndex()] = static_cast<int8_t>(p->isPlayer ? code : -code);
  }
  pm.abstractBoard = std::make_unique<cgBoard>(squares);
}

std::vector<int> BeginnerLesson::GetStalemateBoardInfo(PieceManager& pm) {
  return StalematePuzzle::GetStalemateBoardInfo(pm.presenter);
}

// --- every frame ---------------------------------------------------------------------------------

void BeginnerLesson::UpdateBeginner(PieceManager& pm) {
  // Time adds up only while it is Black's turn, no animation runs and the game is undecided. At
  // most four scripted moves are made, with a wait of 2 seconds before the first and 1 second
  // before the others.
  if (PieceManager::Beginner && PieceManager::BeginnerType == BeginnerType::Enpassant && !pm.whiteTurn &&
      beginnerCount <= 3 && !pm.gameSet && !pm.AnimationNow()) {
    beginnerTimer += static_cast<float>(platform::FrameLoop::Main().DeltaTime());
    const float wait = beginnerCount == 0 ? 2.0f : 1.0f;
    if (beginnerTimer >= wait) {
      beginnerTimer = 0.0f;
      ScriptedEnemyMove(pm);
      // Counted after the move, because the pawn search starts at index beginnerCount and would
      // otherwise skip the first pawn.
      ++beginnerCount;
    }
  }
  UpdateSpecialText(pm);
}

void BeginnerLesson::ScriptedEnemyMove(PieceManager& pm) {
  Piece* pawn = GetBeginnerEnpassantEnemyPiece(pm);
  if (!pawn) {
    // No Black pawn can make its double step any more, so no capture can follow either.
    platform::Log("アンパッサン練習で動かす黒のポーンがありません");
    // Set before SetResult so the reason is already there when the result panel is built.
    failReason_ = "lesson.why.enpassantGone";
    pm.SetResult(TaikyokuLogData::LOSE);
    return;
  }
  pm.StartPieceMove(pawn->x, pawn->y, pawn->x, 4, false, false);
}

Piece* BeginnerLesson::GetBeginnerEnpassantEnemyPiece(const PieceManager& pm) const {
  // Starts at the pawn whose turn it is and moves on past unusable ones. If the pawn at index 1
  // was taken, the second move uses index 2; the third then starts at 2, finds it already moved
  // and takes 3. The max keeps a negative count from becoming a huge index.
  for (size_t i = static_cast<size_t>(std::max(0, beginnerCount)); i < beginnerEnpassantEnemyPieceList.size(); ++i) {
    Piece* p = beginnerEnpassantEnemyPieceList[i];
    // A pawn that already stepped (after an earlier one was taken) has no double step left.
    if (OnBoard(pm, p) && p->moveCount == 0) return p;
  }
  return nullptr;
}

void BeginnerLesson::UpdateSpecialText(PieceManager& pm) {
  if (!PieceManager::Beginner) return;
  Counter c;
  // Counts down to the goal: with nante at 3 the label shows 8 - 3 = 5 half-moves left. The en
  // passant label shows how many of the two required captures remain.
  if (PieceManager::BeginnerType == BeginnerType::PieveMove) c = {"k18", BeginnerPieceMove - pm.nante, "k27"};
  else if (PieceManager::BeginnerType == BeginnerType::Enpassant) c = {"k21", 2 - pm.beginnerEnpassantCount, "k28"};
  else return;
  // This runs every frame, so an unchanged label is not sent to the presenter again.
  if (counterShown_ && c == ruleButtonText2) return;
  counterShown_ = true;
  ruleButtonText2 = c;
  pm.presenter->SetRuleButtonCounter(c.prefixKey, c.count, c.suffixKey);
}

// --- pass and fail -------------------------------------------------------------------------------

bool BeginnerLesson::CheckBeginnerEnpassant(const PieceManager& pm, const Piece* piece) const {
  return piece && piece->pieceType == PieceType::Pawn && OnBoard(pm, piece) && piece->moveCount == 0;
}

// Tells whether two en passant captures are still reachable, adding those already made to the
// Black pawns that can still offer one. Index 0 is left out because that pawn makes the first
// scripted move. Black pawn i stands on x 2i, so its neighbours are White pawns i (x 2i+1) and i-1
// (x 2i-1). With one capture made, a single remaining chance is enough: 1 + 1 > 1.
bool BeginnerLesson::CheckCanEnpassant(const PieceManager& pm) const {
  const auto& enemy = beginnerEnpassantEnemyPieceList;
  const auto& player = beginnerEnpassantPlayerPieceList;
  int chances = 0;
  for (size_t i = 1; i <= 3 && i < enemy.size(); ++i) {
    if (!CheckBeginnerEnpassant(pm, enemy[i])) continue;
    const bool right = i < player.size() && CheckBeginnerEnpassant(pm, player[i]);
    const bool left = i - 1 < player.size() && CheckBeginnerEnpassant(pm, player[i - 1]);
    if (right || left) ++chances;
  }
  return chances + pm.beginnerEnpassantCount > 1;
}

// One moved rook still leaves the other side to castle on, so it takes a king move or a second
// moved rook to rule castling out.
bool BeginnerLesson::CheckCanCastling(const PieceManager& pm) const {
  int movedRooks = 0;
  for (const Piece* p : pm.piecePlayerList) {
    if (p->pieceType == PieceType::King && p->moveCount > 0) return false;
    // A rook made by promotion never castles, so it does not use up a castling rook.
    if (p->pieceType == PieceType::Rook && !p->isPawn && p->moveCount > 0 && ++movedRooks >= 2) return false;
  }
  return true;
}

void BeginnerLesson::CheckBeginnerResult(PieceManager& pm, bool promotion) {
  // Once the game is decided, later calls must not replace its result.
  if (!PieceManager::Beginner || pm.gameSet) return;
  constexpr int win = TaikyokuLogData::WIN, lose = TaikyokuLogData::LOSE;
  switch (PieceManager::BeginnerType) {
    case BeginnerType::PieveMove:
      if (pm.nante >= BeginnerPieceMove) pm.SetResult(win);
      break;
    case BeginnerType::Promotion:
      if (promotion) pm.SetResult(win);
      break;
    case BeginnerType::Enpassant:
      // The win is tested first, so a second capture on half-move 8 still passes. Black moves
      // first here, so an odd nante means White has yet to reply and nothing is judged; on even
      // counts below 8 the lesson goes on while two captures remain possible.
      if (pm.beginnerEnpassantCount > 1) pm.SetResult(win);
      else if (pm.nante < 8 && pm.nante % 2 == 1) return;
      else if (pm.nante < 8 && CheckCanEnpassant(pm)) return;
      else {
        failReason_ = pm.nante >= 8 ? "lesson.why.enpassantTooLate" : "lesson.why.enpassantMissed";
        pm.SetResult(lose);
      }
      break;
    case BeginnerType::Castling:
      if (pm.castling) {
        pm.SetResult(win);
      } else if (!CheckCanCastling(pm)) {
        // CheckCanCastling does not say which condition failed, so the king is looked at again; if
        // it has not moved, the rooks were the cause. A moved king takes precedence when both
        // apply.
        bool kingMoved = false;
        for (const Piece* p : pm.piecePlayerList)
          if (p->pieceType == PieceType::King && p->moveCount > 0) kingMoved = true;
        failReason_ = kingMoved ? "lesson.why.kingMoved" : "lesson.why.rooksMoved";
        pm.SetResult(lose);
      }
      break;
    case BeginnerType::Stalemate:
      // A stalemate has already ended the game; anything else after White's move is a miss. The
      // developer capture tool replays whole records on this board and must not be stopped.
      if (!pm.barelyLoad && pm.nante > 0) pm.SetResult(lose);
      break;
    default: break;
  }
}

// Progress is saved before the panel is filled, because BeginnerResult::SetResult reads the saved
// lessons for its counts and its next button. The result shown may differ from the game's: a
// stalemate passes the stalemate lesson, and any other ending fails it. A resigned NormalRule game
// keeps its own result.
void BeginnerLesson::OpenBeginnerResult(PieceManager& pm, int result) {
  beginnerResult.SetPresenter(pm.presenter, pm.events);
  if (pm.ruleOpen) RuleClose(pm);
  const BeginnerType lesson = PieceManager::BeginnerType;
  const bool known = FindBeginnerLessonText(lesson) != nullptr;
  int shown = result;
  if (lesson == BeginnerType::NormalRule && !pm.isResign) {
    // Playing a whole game through is the lesson, whoever won.
    SaveData::SaveBeginner(BeginnerType::NormalRule);
    shown = TaikyokuLogData::WIN;
  } else if (lesson == BeginnerType::Stalemate) {
    if (pm.isStalemate) {
      SaveData::SaveBeginner(BeginnerType::Stalemate);
      shown = TaikyokuLogData::WIN;
    } else {
      shown = TaikyokuLogData::LOSE;
    }
  } else if (known && result == TaikyokuLogData::WIN) {
    SaveData::SaveBeginner(lesson);
  }
  beginnerResult.SetResult(shown, pm.isStalemate, BeginnerFailReason(pm, shown, failReason_));
}

// The first matching reason wins, so resigning outranks a reason the lesson recorded, and that
// outranks the draw rules. An ending that matches none gives an empty key.
std::string BeginnerFailReason(const PieceManager& pm, int shownResult, const std::string& lessonReason) {
  if (shownResult == TaikyokuLogData::WIN) return "";
  if (pm.isResign) return "lesson.why.resigned";
  if (!lessonReason.empty()) return lessonReason;
  if (PieceManager::BeginnerType == BeginnerType::Stalemate)
    return pm.isCheckmate ? "lesson.why.mateNotStalemate" : "lesson.why.notStalemate";
  // Ended by the game's own draws.
  if (pm.isStalemate) return "t103";
  if (pm.isPowerLack) return "t104";
  if (pm.isThreefoldRepetition) return "t105";
  if (pm.count50 >= 50) return "t106";
  return "";
}

// --- panels and buttons --------------------------------------------------------------------------

void BeginnerLesson::RuleOpen(PieceManager& pm) {
  pm.ruleOpen = true;
  pm.presenter->ShowRulePanel(true, ruleText);
  if (pm.screenHooks) pm.screenHooks->StopCamera(pm, true);
}

void BeginnerLesson::RuleClose(PieceManager& pm) {
  pm.ruleOpen = false;
  pm.presenter->ShowRulePanel(false, ruleText);
  if (pm.screenHooks) pm.screenHooks->StopCamera(pm, false);
}

void BeginnerLesson::NextStalemateStage(PieceManager& pm) {
  // The stage changes before the screen does, so the game screen opened next starts from the new
  // stage.
  StalematePuzzle::NextStalemateStage();
  pm.events->ChangeScreen("Game");
}

void BeginnerLesson::PrevStalemateStage(PieceManager& pm) {
  StalematePuzzle::PrevStalemateStage();
  pm.events->ChangeScreen("Game");
}
