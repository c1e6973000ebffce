/*
 * Counts finished games and lessons, and opens a card with a promotional link when the count
 * reaches the interval. The two kinds of result have separate intervals and counters in SaveData,
 * so they do not advance each other. CountResult decides and stores, ChessInductionCheck adds the
 * display, and OpenPR records a successful opening, after which counting stops for good. The
 * builder makes the card from shared dialog parts and is run on demand by CurrentChessInduction.
 */
#include "shell/chess_induction.h"

#include <limits>
#include <string>

#include "common/dialog.h"
#include "common/shell_style.h"
#include "platform/links.h"
#include "platform/log.h"
#include "records/save_data.h"

using namespace platform;
using namespace shell_style;

bool ChessInduction::CountResult(bool beginner) {
  // Both early returns come before any write, so the stored count stays where it was and continues
  // from there once the conditions allow.
  if (SaveData::ChessInduction()) return false;
  const int32_t interval = beginner ? SaveData::ChessInductionDispNum2() : SaveData::ChessInductionDispNum();
  if (interval == -1 || SaveData::ChessURL().empty()) return false;
  const int32_t current = beginner ? SaveData::ChessInductionDispCurrentNum2() : SaveData::ChessInductionDispCurrentNum();
  // A stored count at INT_MAX stays there (and is due) instead of wrapping.
  const int32_t count = current < std::numeric_limits<int32_t>::max() ? current + 1 : current;
  // With interval 3 the stored count goes 1, 2, then 0, and the third result is due. An interval
  // of 0 or 1 makes each result due.
  const bool due = count >= interval;
  const int32_t stored = due ? 0 : count;
  if (beginner) {
    SaveData::SetChessInductionDispCurrentNum2(stored);
  } else {
    SaveData::SetChessInductionDispCurrentNum(stored);
  }
  return due;
}

bool ChessInduction::ChessInductionCheck(bool beginner) {
  if (!CountResult(beginner)) return false;
  // Without a panel the component's own node is used, and Close makes the same choice so that both
  // act on one node.
  Node* p = panel ? panel : NodePtr();
  if (!p) return false;
  if (auto* d = p->GetComponent<DialogOpenClose>()) {
    d->Open();
  } else {
    p->SetActive(true);
  }
  return true;
}

void ChessInduction::Close() {
  Node* p = panel ? panel : NodePtr();
  if (!p || !p->ActiveSelf()) return;
  if (auto* d = p->GetComponent<DialogOpenClose>()) {
    // The closeFlg test keeps a second call from starting the close again, for example when OpenPR
    // follows a press on the Close button.
    if (!d->closeFlg) d->Close();
  } else {
    p->SetActive(false);
  }
}

void ChessInduction::OpenPR() {
  const std::string url = SaveData::ChessURL();
  // Only a link the system really took counts as opened; a refused one may be fixed by the server.
  if (!url.empty() && CurrentLinkHandler().OpenLink(url)) {
    SaveData::SetChessInduction(true);
  } else {
    Log("ChessInduction: the promotional link could not be opened");
  }
  Close();
}

// After a copy the pointer still names the original's panel; mapping it makes the copy open and
// close its own.
void ChessInduction::Remap(const CopyContext& ctx) { panel = ctx.Map(panel); }

void ChessButton::OpenPR() {
  if (chessInduction) chessInduction->OpenPR();
}

void ChessButton::Remap(const CopyContext& ctx) { chessInduction = ctx.Map(chessInduction); }

ChessInduction* BuildChessInduction(Scene& s, Node* canvas) {
  // The component sits on the canvas, not on the dialog, so panel has to be set below. Left null,
  // the fallback would act on the whole canvas.
  auto* induction = canvas->AddComponent<ChessInduction>();
  Node* dialog = MakeDialog(s, canvas, "Chess Induction", {600, 560});
  Node* frame = dialog->Find("Frame");
  // A small board corner as the card's badge.
  Node* badge = MakePanel(s, frame, "Badge", {0, 170}, {132, 132}, Felt, 66);
  // The badge is decoration and must not take touches.
  badge->GetComponent<Image>()->raycastTarget = false;
  Text* knight = MakeText(s, badge, "Knight", "\xE2\x99\x9E", {0, 6}, {132, 132}, 96, Cream);  // U+265E
  knight->wrap = false;
  Text* title = MakeKeyedText(s, frame, "Title", "induction.title", {0, 60}, {540, 64}, 40, Felt);
  title->bold = true;
  MakeKeyedText(s, frame, "Message", "induction.message", {0, -40}, {520, 120}, 28, Ink);
  Node* open = MakeKeyedButton(s, frame, "Open Button", "induction.open", {0, -150}, {360, 88}, ButtonKind::Primary, 34);
  auto* button = open->AddComponent<ChessButton>();
  button->chessInduction = induction;
  // The listener holds a plain pointer, which is valid as long as the component on this same
  // button exists.
  open->GetComponent<Button>()->onClick.AddListener([button] { button->OpenPR(); });
  Node* close = MakeKeyedButton(s, frame, "Close", "common.close", {0, -240}, {220, 72}, ButtonKind::Quiet, 28, true);
  close->GetComponent<Button>()->onClick.AddListener([induction] { induction->Close(); });
  induction->panel = dialog;
  return induction;
}

ChessInduction& CurrentChessInduction() {
  Scene& s = Scene::Main();
  // An existing panel is reused, so repeated calls do not stack up more canvases.
  if (auto* found = s.FindFirst<ChessInduction>(true)) return *found;
  Node* canvas = s.CreateCanvas("Chess Induction Canvas", 100);
  return *BuildChessInduction(s, canvas);
}
