/*
 * Compares the version the server announces with the installed one and, when the server's is
 * newer, opens an update dialog whose buttons lead to the store or close it. A raised ShowStart is
 * the trigger: Update consumes it, fills in the texts and decides, and the button handlers take
 * over from there. MarketUpdateFlg goes up when an update is found and comes down once a link
 * opens, no link can be opened, or the player closes the dialog. The builders at the end create
 * the dialog and the other title prompts.
 */
#include "shell/market_induction.h"

#include <optional>
#include <vector>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "platform/charconv.h"
#include "platform/device.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/split.h"
#include "records/save_data.h"
#include "shell/feedback_form.h"
#include "shell/incentive_manager.h"

using namespace platform;
using namespace shell_style;

namespace MG {

namespace {

// The parts of a version as whole numbers; nullopt when one is not a number.
std::optional<std::vector<long long>> VersionParts(std::string_view v) {
  // One unreadable part rejects the whole version, so a caller never compares a half-read number.
  std::vector<long long> parts;
  for (std::string_view part : platform::Split(v, '.')) {
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    // A single leading plus is dropped after trimming, so " +2" reads as 2.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    const std::optional<long long> n = platform::WholeNumber<long long>(part);
    if (!n) return std::nullopt;
    parts.push_back(*n);
  }
  return parts;
}

}  // namespace

// Returns 1 when `target` is newer, 0 when equal, -1 when older and -2 when either cannot be read.
// Parts compare as numbers from the left: "1.10" against "1.9" gives 1, because 10 > 9. An empty
// version ranks below any other text and is settled before parsing.
int ApplicationExtensions::CompareVersion(std::string_view target, std::string_view compare) {
  if (target.empty() && compare.empty()) return 0;
  if (target.empty()) return -1;
  if (compare.empty()) return 1;
  auto t = VersionParts(target);
  auto c = VersionParts(compare);
  if (!t || !c) return -2;
  const size_t n = std::min(t->size(), c->size());
  for (size_t i = 0; i < n; ++i) {
    if ((*t)[i] > (*c)[i]) return 1;
    if ((*t)[i] < (*c)[i]) return -1;
  }
  // All shared parts are equal here, so the longer version wins: "1.2.0" counts as newer than
  // "1.2".
  if (t->size() == c->size()) return 0;
  return t->size() > c->size() ? 1 : -1;
}

}  // namespace MG

void MarketInduction::ResetRun() {
  ShowStart = false;
  ShowFlg = false;
  MarketUpdateFlg = false;
}

void MarketInduction::Update() {
  if (!ShowStart) return;
  // Lowered at once, so each request is handled in a single frame.
  ShowStart = false;
  const bool japanese = SaveData::Japanese();
  if (titleText) titleText->text = japanese ? ServerAppTitle : ServerAppTitleEn;
  if (titleSubText) titleSubText->text = japanese ? ServerAppMessage : ServerAppMessageEn;
  // The server's version is the target, so only 1 means an update; an empty server version gives
  // -1 or 0 and opens nothing.
  const int newer = MG::ApplicationExtensions::CompareVersion(ServerAppVer, CurrentDevice().AppVersion());
  if (!ShowFlg && ServerAppShow == 1 && newer == 1) {
    if (dialogObject) {
      if (auto* d = dialogObject->GetComponent<DialogOpenClose>()) {
        d->Open();
      } else {
        dialogObject->SetActive(true);
      }
    }
    // Keeps a later request from opening the dialog again until ResetRun clears it.
    ShowFlg = true;
    MarketUpdateFlg = true;
    Log("更新あり");
  } else {
    if (newer == -2) Log("MarketInduction: the server's version \"{}\" is not a version number", ServerAppVer);
    Log("更新なし");
  }
  // A non-zero ServerAppForce takes the close button away, leaving the yes button as the way on.
  if (closeButton) closeButton->SetActive(ServerAppForce == 0);
}

// Works in two stages: the first press tries the store, and if that fails and a web address is
// set, the button is relabelled and later presses open that page. With neither available it ends
// in NoStoreHere.
void MarketInduction::YesButton() {
  if (webPageOffered_) {
    if (CurrentLinkHandler().OpenLink(ServerAppWebPage)) {
      MarketUpdateFlg = false;
    } else {
      NoStoreHere();
    }
    return;
  }
  if (CurrentLinkHandler().OpenLink(SaveData::MarketURL())) {
    MarketUpdateFlg = false;
    return;
  }
  Log("MarketInduction: no app store took the store link");
  if (ClassifyLink(ServerAppWebPage) == LinkKind::Web) {
    webPageOffered_ = true;
    if (titleSubText) titleSubText->text = Localization::GetText("update.noStoreWeb");
    if (Text* label = ButtonLabel(yesButton)) {
      if (auto* keyed = label->GetNode().GetComponent<LocalizationLabel>()) keyed->SetKey("update.openWeb");
    }
    return;
  }
  NoStoreHere();
}

void MarketInduction::NoStoreHere() {
  // Nothing here can update the app: say so, and a forced update no longer holds the player.
  if (titleSubText) titleSubText->text = Localization::GetText("update.noStore");
  if (yesButton) yesButton->SetActive(false);
  if (closeButton) closeButton->SetActive(true);
  MarketUpdateFlg = false;
}

void MarketInduction::NoButton() {
  MarketUpdateFlg = false;
  // The dialog closes with its animation; the watcher stays, so later data is still logged.
  if (dialogObject) {
    if (auto* d = dialogObject->GetComponent<DialogOpenClose>()) {
      d->Close();
      return;
    }
    dialogObject->SetActive(false);
  }
}

// Each pointer goes through the copy context so that a copied component refers to its own nodes; a
// new pointer field needs a line here too.
void MarketInduction::Remap(const CopyContext& ctx) {
  dialogObject = ctx.Map(dialogObject);
  closeButton = ctx.Map(closeButton);
  yesButton = ctx.Map(yesButton);
  titleText = ctx.Map(titleText);
  titleSubText = ctx.Map(titleSubText);
}

MarketInduction* BuildMarketInduction(Scene& s, Node* canvas) {
  Node* holder = s.CreateUiNode("Market Induction", canvas);
  holder->Stretch();
  // The component sits on the holder, not on the dialog, so deactivating the dialog leaves its own
  // node active.
  auto* m = holder->AddComponent<MarketInduction>();
  Node* dialog = MakeDialog(s, holder, "Market Induction Dialog", {620, 560});
  Node* frame = dialog->Find("Frame");
  Text* badge = MakeText(s, frame, "Badge", "\xE2\x99\x9B", {0, 200}, {120, 100}, 80, Accent);  // U+265B
  badge->wrap = false;
  // Title and message start empty because Update writes them in the current language on each
  // request.
  m->titleText = MakeText(s, frame, "Title", "", {0, 110}, {540, 70}, 40, Felt);
  m->titleText->bold = true;
  m->titleText->bestFit = true;
  m->titleText->minFontSize = 24;
  m->titleSubText = MakeText(s, frame, "Message", "", {0, -10}, {540, 170}, 30, Ink);
  m->titleSubText->bestFit = true;
  m->titleSubText->minFontSize = 18;
  Node* yes = MakeKeyedButton(s, frame, "Yes Button", "update.open", {0, -150}, {360, 88}, ButtonKind::Primary, 34);
  yes->GetComponent<Button>()->onClick.AddListener([m] { m->YesButton(); });
  m->yesButton = yes;
  m->closeButton = MakeKeyedButton(s, frame, "Close Button", "common.close", {0, -245}, {240, 88}, ButtonKind::Quiet, 28, true);
  m->closeButton->GetComponent<Button>()->onClick.AddListener([m] { m->NoButton(); });
  m->dialogObject = dialog;
  return m;
}

ContactForm BuildTitlePrompts(Scene& s, Node* canvas) {
  const ContactForm contact = BuildFeedBackForm(s, canvas);
  BuildIncentiveDialog(s, canvas, IncentiveManager2::TitleSpot);
  BuildMarketInduction(s, canvas);
  return contact;
}
