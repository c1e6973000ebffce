#pragma once
// The promotional panel: now and then, over a game's or a lesson's result, a card with the link
// the game server set (ChessURL). Once the player has opened the link it never shows again.
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class ChessInduction : public platform::ComponentOf<ChessInduction> {
 public:
  platform::Node* panel = nullptr;  // the dialog shown; this node's own when not set

  // Counts one result (a lesson's when `beginner`, else a game's) and shows the panel when the
  // count reaches the server's interval. True when it was shown.
  bool ChessInductionCheck(bool beginner);
  // Opens the link through the system and hides the panel.
  void OpenPR();
  void Close();

  // The counting alone, on the stored counters: true when the panel is due now. Nothing is
  // counted once the link was opened, or while there is no link or the interval is -1.
  static bool CountResult(bool beginner);

  void Remap(const platform::CopyContext& ctx) override;
};

// The panel's link button.
class ChessButton : public platform::ComponentOf<ChessButton> {
 public:
  ChessInduction* chessInduction = nullptr;
  void OpenPR();
  void Remap(const platform::CopyContext& ctx) override;
};

// Builds the panel, hidden, on `canvas` (drawn over what is already there).
ChessInduction* BuildChessInduction(platform::Scene& s, platform::Node* canvas);
// The panel of the screen shown, built over it on first use.
ChessInduction& CurrentChessInduction();
