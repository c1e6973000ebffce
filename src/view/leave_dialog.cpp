#include "view/leave_dialog.h"

#include "common/shell_style.h"
#include "game/piece_manager.h"

using namespace platform;
using namespace shell_style;

namespace {

// A button's landscape place and size, its face and label sized with it.
Node* Wide(Node* button, Vec2 pos, Vec2 size) {
  InLandscape(button, pos, size);
  InLandscape(button->Find("Face"), {0, 4}, size);
  InLandscape(button->Find("Face/Label"), {0, 0}, size - Vec2(32, 8));
  return button;
}

}  // namespace

// Upright, the three answers stand in a column; wide, in a row under the question, the default
// first.
void LeaveGameDialog::Build(Scene& s, Node* canvas) {
  root = MakeDialog(s, canvas, "Leave Dialog", {600, 470});
  Node* frame = root->Find("Frame");
  InLandscape(frame, {0, 0}, {960, 330});
  InLandscape(MakeKeyedText(s, frame, "Message", "game.leaveAsk", {0, 150}, {540, 130}, 30, Ink), {0, 70}, {880, 120});
  auto onClick = [](Node* b, std::function<void()> fn) { b->GetComponent<Button>()->onClick.AddListener(std::move(fn)); };
  onClick(Wide(MarkDefault(MakeKeyedButton(s, frame, "Keep", "game.leaveKeep", {0, 34}, {420, 88}, ButtonKind::Primary, 32)),
               {-300, -80}, {280, 88}),
          [this] { Keep(); });
  onClick(Wide(MakeKeyedButton(s, frame, "Resign", "game.leaveResign", {0, -62}, {420, 88}, ButtonKind::Secondary, 30),
               {0, -80}, {280, 88}),
          [this] { Resign(); });
  onClick(Wide(MakeKeyedButton(s, frame, "Stay", "game.leaveStay", {0, -158}, {420, 88}, ButtonKind::Quiet, 30, true),
               {300, -80}, {280, 88}),
          [this] { Stay(); });
  root->SetActive(false);
}

bool LeaveGameDialog::WouldLeaveGame(const PieceManager* pm) {
  return pm && pm->Keepable() && !pm->gameSet && pm->nante > 0;
}

void LeaveGameDialog::Ask(PieceManager* pm, std::function<void()> leave) {
  if (!WouldLeaveGame(pm) || !root) {
    if (leave) leave();
    return;
  }
  pm_ = pm;
  leave_ = std::move(leave);
  root->SetActive(true);
}

bool LeaveGameDialog::IsOpen() const { return root && root->ActiveSelf(); }

void LeaveGameDialog::Close() {
  if (root) root->SetActive(false);
}

void LeaveGameDialog::Keep() {
  Close();
  // The record is kept after every move; this brings the clocks up to now.
  if (pm_) pm_->KeepGame();
  if (auto leave = std::move(leave_)) leave();
}

void LeaveGameDialog::Resign() {
  Close();
  // The player goes at once and never sees the result.
  if (pm_) pm_->ResignLeaving();
  if (auto leave = std::move(leave_)) leave();
}
