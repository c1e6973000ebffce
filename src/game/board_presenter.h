#pragma once
// The game controller's window onto its picture: the board, its panels and texts (the screen's
// other events are ScreenEvents). The view implements it on the scene graph; the controller
// decides everything (including where a sliding piece is on each frame) and only tells the view
// what to show. Every call is optional to honour: NullBoardPresenter shows nothing.
#include <string>
#include <string_view>

#include "game/piece.h"

enum class RingKind : int { None = 0, Select = 1, Green = 2 };

// What the lesson result panel shows.
struct BeginnerResultView {
  int result = 0;      // the picture: WIN 0, LOSE 1, DRAW 2
  bool light = false;  // the glow of a passed lesson
  std::string pieveMoveText, normalRuleText, specialRuleText;  // progress: "1/1", "0/1", "3/4"
  bool nextShown = false;
  std::string nextTextKey;  // "t34" once every lesson is finished; "" keeps the button's label
  std::string reasonKey;    // why a lesson that was not passed ended; "" for a passed one
};

class BoardPresenter {
 public:
  virtual ~BoardPresenter() = default;

  // Pieces. A piece's node is created once per placement and destroyed when the pieces are rebuilt.
  virtual void CreatePiece(const Piece& piece) {}
  virtual void DestroyPiece(const Piece& piece) {}
  // The piece's kind or side changed (placement, promotion): swap its model and picture.
  virtual void ChangeModel(const Piece& piece) {}
  // Put the node on the piece's square.
  virtual void PlacePiece(const Piece& piece) {}
  // Alive pieces are shown; a piece that dies gets its 2D picture back to opaque white.
  virtual void SetPieceAlive(const Piece& piece, bool alive) {}
  // Debug removal: only the 3D model is hidden.
  virtual void SetPieceModelShown(const Piece& piece, bool shown) {}
  virtual void SetRing(const Piece& piece, RingKind ring) {}

  // One frame of a slide: (boardX, boardY) in squares (fractional while moving), `hop` the height
  // above the board in scene units (a knight's jump).
  virtual void SlidePiece(const Piece& piece, float boardX, float boardY, float hop) {}
  // The piece being captured (or revived by a take-back) at `visibility` 0..1: picture alpha and
  // model scale.
  virtual void FadePiece(const Piece& piece, float visibility) {}
  // After a slide that faded it, the piece's model and picture get their normal look back.
  virtual void RestorePieceMaterials(const Piece& piece) {}

  // Board overlays.
  virtual void ShowMoveEffects(const BoardGrid<MoveEffect>& markers) {}
  virtual void ShowDominance(const BoardGrid<DominanceEffect>& control) {}
  virtual void ShowLastMove(int fromX, int fromY, int toX, int toY) {}
  // No move led to the position shown (a step back to the start).
  virtual void HideLastMove() {}
  // The hint's move, shown apart from the last move until the next move is played.
  virtual void ShowHint(int fromX, int fromY, int toX, int toY) {}
  virtual void HideHint() {}
  // The king of the side to move stands in check on (x, y) (`shown`), or no king is in check.
  virtual void ShowCheck(bool shown, int x, int y) {}
  // The short "Check!" banner over the board.
  virtual void ShowCheckBanner() {}
  virtual void SetDimension(bool mode2D) {}

  // Panels and texts. `top`: upright at the top (the promoting side is the human's), else upside
  // down at the bottom.
  virtual void ShowPromotionPanel(bool show, bool top) {}
  // `reasonKey` is the text key of how the game ended ("t31" ...).
  virtual void ShowResult(int result, int nante, std::string_view reasonKey) {}
  virtual void ShowSettingPanel(bool show) {}
  // The side-to-move marks of the name tags.
  virtual void ShowTurn(bool humanToMove) {}
  // Captured pieces: `byWhite` counts Black pieces taken by White; index 0 pawn .. 4 queen.
  virtual void SetPieceCount(bool byWhite, int index, int count) {}
  virtual void SetClockText(std::string_view text) {}
  // A touch was refused: the one-line reason under the board, as a key of the text table.
  virtual void ShowReason(std::string_view textKey) {}
  // Something the game meant to store was not stored (a full disk): said at once, as a key.
  virtual void ShowStoreFailure(std::string_view textKey) {}

  // Lessons; texts come as keys of the text table. The opening banner, the button that opens the
  // rule panel (its keyed label, "" while the counter label shows instead), the counter label
  // (prefixKey's text, the number, suffixKey's text), the rule panel and the result panel.
  virtual void ShowRuleEffect(std::string_view textKey) {}
  virtual void ShowRuleButton(bool show, std::string_view textKey) {}
  virtual void SetRuleButtonCounter(std::string_view prefixKey, int count, std::string_view suffixKey) {}
  virtual void ShowRulePanel(bool show, std::string_view textKey) {}
  virtual void ShowBeginnerResult(const BeginnerResultView& panel) {}
  // The stalemate lesson's stage label, "S1" .. "S38".
  virtual void SetStalemateStageText(std::string_view text) {}
};

class NullBoardPresenter final : public BoardPresenter {};
