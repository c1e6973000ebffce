#pragma once
// The move list of the game screen: the moves so far as numbered full moves ("1. e4 e5 2. Nf3"),
// kept on the last move, with the buttons that copy the game as PGN and the position as FEN.
// Upright it is one scrolling strip between the opponent's tag and the board; wide it is a box of
// wrapped lines in the column right of the board. In a replay the move shown is marked and a tap
// on a move goes to it; in a live game a tap shows the position after it over the board, read-only,
// until the way back (the last move, "Back to the game", the board) or the next move. A part of its own: the HUD builds it and calls Update every frame.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "notation/san.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class PieceManager;
class StateBoard;

class MoveListView {
 public:
  platform::Node* root = nullptr;  // the list itself
  platform::ScrollRect* scroll = nullptr;
  platform::Node* copyPgnButton = nullptr;
  platform::Node* copyFenButton = nullptr;
  platform::Node* toast = nullptr;  // "Copied to the clipboard", for a moment
  platform::Text* toastText = nullptr;
  // The position after a tapped move in a live game: the flat board over the game's board.
  platform::Node* preview = nullptr;
  StateBoard* previewBoard = nullptr;
  platform::Node* previewBack = nullptr;  // "Back to the game"
  // Where the game's board is seen (left, bottom, right, top in canvas units); the HUD sets it.
  std::function<platform::Vec4()> boardArea;
  // Shown upright in the strip's place for a moment (the move being typed): the strip gives way.
  platform::Node* coveredBy = nullptr;

  // Builds the list, the copy buttons and the toast on `canvas`, placed for both orientations.
  void Build(platform::Scene& s, platform::Node* canvas);
  // Every frame: follows the controller's record, the list's size and the toast's time.
  void Update(PieceManager& pm, float dt);

  // The game as PGN, and the position shown as FEN, onto the clipboard; the toast says so.
  void CopyPgn(PieceManager& pm);
  void CopyFen(PieceManager& pm);
  void ShowToast(const std::string& text);

  // What the list shows (tests): the entries and the marked half-move (-1: none).
  const std::vector<SanListItem>& Items() const { return list_.Items(); }
  int Marked() const { return marked_; }
  // The chip of a half-move, or null.
  platform::Node* ChipOf(int halfMove) const;
  // Gives the list the room a longer canvas leaves (call after the canvas changed).
  void FitToCanvas();
  // Whether the moves wrap into lines (the wide box) instead of running along one strip.
  bool Wraps() const;

  // Shows the position after `halfMove` over the board (the last move: back to the game).
  void Preview(int halfMove);
  void ClosePreview();
  // The half-move shown over the board, -1 while the game itself is.
  int Previewing() const { return preview_; }

  // Replays to the position after `plies` half-moves, at once.
  static void GoTo(PieceManager& pm, int plies);

 private:
  void Rebuild(PieceManager& pm);
  void Follow();

  platform::Scene* scene_ = nullptr;
  PieceManager* pm_ = nullptr;
  SanMoveList list_;
  std::string record_;
  int drop_ = -1, handicap_ = -1;
  int marked_ = -2;
  int preview_ = -1;
  bool replay_ = false;
  platform::Vec2 size_{0, 0};
  float toastLeft_ = 0;
  std::vector<std::pair<int, platform::Node*>> chips_;
};
