#pragma once
// Asked before a game that is still going is left, for the title, a new game or by closing the
// window: keep it for later, resign it, or stay. Keeping is the first and default choice, so a
// slip of the finger loses nothing.
#include <functional>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"

class PieceManager;

class LeaveGameDialog {
 public:
  platform::Node* root = nullptr;

  void Build(platform::Scene& s, platform::Node* canvas);
  // Leaving now would leave a game that is still going (and kept for "Continue").
  static bool WouldLeaveGame(const PieceManager* pm);
  // Runs `leave` at once when nothing is left unfinished; otherwise asks first.
  void Ask(PieceManager* pm, std::function<void()> leave);
  bool IsOpen() const;
  void Close();
  // The three answers.
  void Keep();
  void Resign();
  void Stay() { Close(); }

 private:
  PieceManager* pm_ = nullptr;
  std::function<void()> leave_;
};
