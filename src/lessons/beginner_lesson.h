#pragma once
// The six beginner lessons on the game screen: each one's board, who moves, when it is passed or
// failed, its banner, rule button and rule panel, and its result panel. One instance serves one
// visit of the game screen; which lesson runs is PieceManager's static lesson state.
#include <memory>
#include <string>
#include <vector>

#include "chess/chess_types.h"
#include "game/game_seams.h"
#include "lessons/beginner_result.h"

class Piece;
class PieceManager;

// The texts of one lesson, as keys of the text table.
struct BeginnerLessonText {
  BeginnerType type = BeginnerType::None;
  const char* ruleEffectKey = "";  // the opening banner
  const char* ruleButtonKey = "";  // the rule button's label; "" where the counter label shows
  const char* ruleKey = "";        // the rule panel
};
// The texts of `type`; null for None, Clear and unknown values.
const BeginnerLessonText* FindBeginnerLessonText(BeginnerType type);

class BeginnerLesson final : public LessonHooks {
 public:
  // Half-moves to make in the piece-move lesson.
  static constexpr int BeginnerPieceMove = 8;

  // The en passant lesson's pawns: White on b, d, f, h; Black on a, c, e, g (file order).
  std::vector<Piece*> beginnerEnpassantPlayerPieceList;
  std::vector<Piece*> beginnerEnpassantEnemyPieceList;
  float beginnerTimer = 0.0f;  // seconds since the last scripted Black move
  int beginnerCount = 0;       // scripted Black moves made

  // What the lesson's widgets show (keys of the text table).
  bool ruleButtonShown = false;
  std::string ruleEffectText, ruleButtonText, ruleText;
  // The counter label: prefix key's text, the number, suffix key's text ("" prefix: none).
  struct Counter {
    std::string prefixKey;
    int count = 0;
    std::string suffixKey;
    bool operator==(const Counter&) const = default;
  };
  Counter ruleButtonText2;

  BeginnerResult beginnerResult;

  // LessonHooks.
  void InitBeginner(PieceManager& pm) override;
  void CheckBeginnerResult(PieceManager& pm, bool promotion) override;
  void OpenBeginnerResult(PieceManager& pm, int result) override;
  std::vector<int> GetStalemateBoardInfo(PieceManager& pm) override;
  void Update(PieceManager& pm) override { UpdateBeginner(pm); }

  // Every frame: the en passant lesson's scripted Black moves and the counter label.
  void UpdateBeginner(PieceManager& pm);
  void UpdateSpecialText(PieceManager& pm);

  // The rule panel; while it is open the board takes no touches and the camera stays.
  void RuleOpen(PieceManager& pm);
  void RuleClose(PieceManager& pm);

  // The stalemate lesson's stage buttons: move the stage and open the game screen afresh.
  void NextStalemateStage(PieceManager& pm);
  void PrevStalemateStage(PieceManager& pm);

  // The result panel's buttons.
  void Retry() { beginnerResult.Retry(); }
  void Next() { beginnerResult.Next(); }
  void Back() { beginnerResult.Back(); }
  void Puzzles() { beginnerResult.Puzzles(); }

  // Set-up steps, public for the view's debug controls and the tests.
  void EnemyDelete(PieceManager& pm);
  void SetEnpassantBeginner(PieceManager& pm);
  Piece* GetBeginnerEnpassantEnemyPiece(const PieceManager& pm) const;
  bool CheckCanEnpassant(const PieceManager& pm) const;
  bool CheckCanCastling(const PieceManager& pm) const;
  bool CheckBeginnerEnpassant(const PieceManager& pm, const Piece* piece) const;

 private:
  void ScriptedEnemyMove(PieceManager& pm);
  void SyncEngineBoard(PieceManager& pm);
  bool counterShown_ = false;
  // Why the lesson was just failed by its own test, a key of the text table.
  std::string failReason_;
};

// Why a lesson or puzzle that was not passed ended, a key of the text table ("" when passed).
std::string BeginnerFailReason(const PieceManager& pm, int shownResult, const std::string& lessonReason);

// The lesson hooks of one visit of the game screen.
std::unique_ptr<BeginnerLesson> MakeLessonHooks();
