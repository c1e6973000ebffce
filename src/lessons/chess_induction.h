#pragma once
// The promotional panel with the server's link (ChessURL) that now and then opens over a result.
class ChessInduction {
 public:
  ChessInduction() = delete;
  // Counts one result (a lesson's when `beginner`, else a game's) and tells whether the panel is
  // due now. Nothing is counted once the link was opened, or while the server set no link or an
  // interval of -1.
  static bool ChessInductionCheck(bool beginner);
  // Opens the link; from then on the panel never shows again. False when the link was refused.
  static bool OpenPR();
};
