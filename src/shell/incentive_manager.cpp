/*
 * Fills and opens a dialog with the offer its base controller picks, and builds that dialog.
 * BuildIncentiveDialog creates the nodes and stores pointers to them in the component. Start asks
 * for the offers, and the reply runs JudgeAndShow, which copies the offer's texts into those
 * widgets. Yes and No both end by hiding the dialog.
 */
#include "shell/incentive_manager.h"

#include "common/dialog.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "platform/log.h"

using namespace platform;
using namespace shell_style;

// life_ is not listed, so its default initializer ties the copy's lifetime handle to the copy
// itself and not to the source.
IncentiveManager2::IncentiveManager2(const IncentiveManager2& o)
    : MG::IncentiveController(o),
      incentiveDialog(o.incentiveDialog),
      titleText(o.titleText),
      messageText(o.messageText),
      yesButtonText(o.yesButtonText),
      noButtonText(o.noButtonText) {}

void IncentiveManager2::Start() {
  // Every visit asks for the current offers and judges them when they arrive; a failed fetch
  // shows nothing and keeps the list it had.
  MG::Incentive::SetDefaultIncentive(
      [self = life_.Ref()] {
        if (IncentiveManager2* m = self.Get()) m->JudgeAndShow();
      },
      nullptr);
}

bool IncentiveManager2::JudgeAndShow() {
  // Both must hold, since everything below reads through _incentiveDto.
  if (!Judge() || !_incentiveDto) return false;
  if (titleText) titleText->text = _incentiveDto->title;
  if (messageText) messageText->text = _incentiveDto->message;
  if (yesButtonText) yesButtonText->text = _incentiveDto->textOk;
  if (noButtonText) noButtonText->text = _incentiveDto->textNg;
  if (incentiveDialog) {
    if (auto* d = incentiveDialog->GetComponent<DialogOpenClose>()) {
      d->Open();
    } else {
      incentiveDialog->SetActive(true);
    }
  }
  Log("Incentive: offer {} shown at spot {}", _incentiveDto->id, _spot);
  return true;
}

namespace {

void HideDialog(Node* n) {
  if (!n) return;
  if (auto* d = n->GetComponent<DialogOpenClose>()) {
    d->Close();
  } else {
    n->SetActive(false);
  }
}
}  // namespace

void IncentiveManager2::Yes() {
  Last();
  OpenUrl();
  HideDialog(incentiveDialog);
}

void IncentiveManager2::No() { HideDialog(incentiveDialog); }

// The copy constructor takes the pointers as they are, so they still name the source's widgets
// until each is passed through the context here.
void IncentiveManager2::Remap(const CopyContext& ctx) {
  incentiveDialog = ctx.Map(incentiveDialog);
  titleText = ctx.Map(titleText);
  messageText = ctx.Map(messageText);
  yesButtonText = ctx.Map(yesButtonText);
  noButtonText = ctx.Map(noButtonText);
}

IncentiveManager2* BuildIncentiveDialog(Scene& s, Node* canvas, int spot) {
  Node* holder = s.CreateUiNode("Incentive", canvas);
  holder->Stretch();
  auto* m = holder->AddComponent<IncentiveManager2>();
  m->_spot = spot;
  Node* dialog = MakeDialog(s, holder, "Incentive Dialog", {620, 600});
  Node* frame = dialog->Find("Frame");
  Node* ribbon = MakePanel(s, frame, "Ribbon", {0, 250}, {620, 100}, Accent, 28);
  // The ribbon is decoration and must not catch the pointer.
  ribbon->GetComponent<Image>()->raycastTarget = false;
  m->titleText = MakeText(s, ribbon, "Title", "", {0, 0}, {560, 80}, 38, Paper);
  m->titleText->bold = true;
  m->titleText->bestFit = true;
  m->titleText->minFontSize = 22;
  // The server's text shrinks to fit; what still does not fit is cut at the box, never drawn
  // over the buttons or outside the card.
  Node* messageBox = s.CreateUiNode("Message", frame);
  messageBox->Place({0, 40}, {540, 260});
  messageBox->AddComponent<RectMask>();
  m->messageText = MakeText(s, messageBox, "Text", "", {0, 0}, {540, 260}, 30, Ink);
  m->messageText->bestFit = true;
  m->messageText->minFontSize = 14;
  Node* yes = MakePlainButton(s, frame, "Yes Button", {0, -160}, {420, 88}, ButtonKind::Primary, 32);
  Node* no = MakePlainButton(s, frame, "No Button", {0, -250}, {420, 88}, ButtonKind::Quiet, 28, true);
  m->yesButtonText = ButtonLabel(yes);
  m->noButtonText = ButtonLabel(no);
  // The listeners hold m as a raw pointer. The buttons are built under holder, the node that
  // carries m, so they belong to the same subtree.
  yes->GetComponent<Button>()->onClick.AddListener([m] { m->Yes(); });
  no->GetComponent<Button>()->onClick.AddListener([m] { m->No(); });
  m->incentiveDialog = dialog;
  return m;
}
