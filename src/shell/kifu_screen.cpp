/*
 * Shows the saved games as row cards and handles saving, retitling, deleting, replaying, exporting
 * and importing them. KifuLocalUserDataManager holds the rows and the chosen slot, nowKifuNum; a
 * KifuItem just forwards its taps with its slot number. After a save, retitle, delete or finished
 * import the rows are rebuilt from the store, not patched. BuildKifuList makes the same list in
 * two forms, a page of the Kifu screen or a dialog over the Game screen, and gameScene tells them
 * apart. An import may outlast the screen that began it, so its callbacks look the list up again.
 */
#include "shell/kifu_screen.h"

#include <fmt/format.h>

#include <memory>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/pgn_text.h"
#include "common/pgn_transfer.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "game/piece_manager.h"
#include "notation/pgn.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/ui/event_system.h"
#include "records/save_data.h"
#include "records/statistics.h"
#include "review/review_request.h"
#include "review/review_store.h"
#include "shell/kept_games.h"
#include "shell/record_screen.h"
#include "view/game_screen.h"

using namespace platform;
using namespace shell_style;

namespace {

// OpenGameKifuSave creates its canvas under this name and finds it by the same name on later
// calls.
constexpr const char* GameSaveCanvasName = "Kifu Save Canvas";

void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// Null nodes are accepted, and SetActive is called just when the state really changes.
void Show(Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}

// A dialog that is already open stays as it is. One whose closeFlg is set is still active, so it
// is turned off first to make turning it on a fresh activation.
void OpenDialog(Node* d) {
  if (!d) return;
  if (auto* oc = d->GetComponent<DialogOpenClose>(); oc && d->ActiveSelf() && oc->closeFlg) {
    d->SetActive(false);  // closing: open it afresh
  }
  d->SetActive(true);
}

// Closing a null or inactive dialog does nothing, so callers may close dialogs that were never
// opened, as KifuSave does with both title dialogs.
void CloseDialog(Node* d) {
  if (!d || !d->ActiveSelf()) return;
  if (auto* oc = d->GetComponent<DialogOpenClose>()) {
    oc->Close();
  } else {
    d->SetActive(false);
  }
}

Text* Label(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, float fontSize, Color c,
            TextAnchor align = TextAnchor::MiddleLeft) {
  Text* t = MakeText(s, parent, std::move(name), "", pos, size, fontSize, c);
  t->alignment = align;
  t->wrap = false;
  t->bestFit = true;
  // The smallest size follows the requested one: 30 may shrink to 18. MakeRow sets other limits
  // for the title and the date.
  t->minFontSize = fontSize * 0.6f;
  return t;
}

// A notice with one button that closes it.
Node* Notice(Scene& s, Node* canvas, std::string name, const std::string& key) {
  Node* d = MakeDialog(s, canvas, std::move(name), {600, 320});
  Node* frame = d->Find("Frame");
  MakeKeyedText(s, frame, "Message", key, {0, 50}, {540, 150}, 32, Ink);
  Node* ok = MarkDefault(MakeKeyedButton(s, frame, "Ok Button", "common.ok", {0, -95}, {240, 80}, ButtonKind::Primary, 32, true));
  OnClick(ok, [d] { CloseDialog(d); });
  return d;
}

// A question with yes and no.
Node* Confirm(Scene& s, Node* canvas, std::string name, const std::string& key, const std::string& yesKey,
              std::function<void()> yes) {
  Node* d = MakeDialog(s, canvas, std::move(name), {620, 340});
  Node* frame = d->Find("Frame");
  Text* msg = MakeKeyedText(s, frame, "Message", key, {0, 55}, {560, 160}, 32, Ink);
  msg->bold = true;
  Node* no = MakeKeyedButton(s, frame, "No Button", "common.cancel", {-145, -100}, {240, 80}, ButtonKind::Quiet, 30, true);
  Node* y = MakeKeyedButton(s, frame, "Yes Button", yesKey, {145, -100}, {240, 80}, ButtonKind::Primary, 30);
  OnClick(no, [d] { CloseDialog(d); });
  // Confirm does not close the dialog on yes. The given action has to do it, as KifuDeleteButton
  // and KifuExtentionConfirm do.
  OnClick(y, std::move(yes));
  return d;
}

InputField* TitleInput(Scene& s, Node* parent, std::string name, Vec2 pos) {
  InputField* f = MakeInputField(s, parent, std::move(name), "", pos, {520, 84});
  f->characterLimit = KifuLocalUserDataManager::TitleLimit;
  if (auto* bg = f->GetNode().GetComponent<Image>()) bg->color = Color::Rgb(246, 242, 234);
  f->textComponent->color = Ink;
  f->placeholder->color = InkSoft;
  // The field is made with an empty placeholder, so its words come from a label with a key. OnShow
  // is called by hand once both the text and the key are set.
  auto* ph = f->placeholder->GetNode().AddComponent<LocalizationLabel>();
  ph->text = f->placeholder;
  ph->key = "kifu.titlePlaceholder";
  ph->OnShow();
  return f;
}

// One row card: number badge, title and date on the left, what was played below, buttons right.
KifuItem* MakeRow(Scene& s, Node* parent, KifuLocalUserDataManager* m, float width, bool gameScene) {
  Node* row = s.CreateUiNode("Kifu Item", parent);
  // Anchored at the top center, so GenerateKifuSlot can stack rows by their distance from the
  // content's top.
  row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1.0f};
  row->Rect().pivot = {0.5f, 1.0f};
  row->Rect().sizeDelta = {width, KifuLocalUserDataManager::RowHeight};
  auto* item = row->AddComponent<KifuItem>();
  item->kifuLocalUserDataManager = m;
  Node* shadow = MakePanel(s, row, "Shadow", {0, -4}, {width, KifuLocalUserDataManager::RowHeight}, Shadow, 22);
  shadow->GetComponent<Image>()->raycastTarget = false;
  Node* card = MakePanel(s, row, "Card", {0, 0}, {width, KifuLocalUserDataManager::RowHeight}, Card, 22);
  auto* tap = card->AddComponent<Button>();
  tap->targetGraphic = card->GetComponent<Image>();
  // A tap anywhere on the card picks the row. The badge and the chips have raycastTarget off so
  // that they do not take the tap from it.
  tap->onClick.AddListener([item] { item->Tap(); });
  const float left = -width / 2;
  Node* badge = MakePanel(s, card, "Number", {left + 48, 26}, {64, 64}, Felt, 32);
  badge->GetComponent<Image>()->raycastTarget = false;
  item->numberText = Label(s, badge, "Text", {0, 0}, {60, 56}, 28, Paper, TextAnchor::MiddleCenter);
  item->numberText->bold = true;
  const float textLeft = left + 96;
  // Space kept for the buttons on the right: one on the game screen, two elsewhere. In a 660 wide
  // row with two, the text is 660 - 96 - 276 - 10 = 278 wide and runs from -234 to 44, while the
  // replay button starts at 58.
  const float buttonsWidth = gameScene ? 140 : 276;
  const float textWidth = width - 96 - buttonsWidth - 10;
  // Bold glyphs run wider than the fitting measures: leave them some room.
  const float titleWidth = textWidth * 0.88f;
  // Room for two lines: the longest title a player can type fits at the smallest size.
  item->titleText = Label(s, card, "Title", {textLeft + titleWidth / 2, 43}, {titleWidth, 60}, 30, Ink);
  item->titleText->bold = true;
  item->titleText->wrap = true;  // fitted by shrinking, never running under the buttons
  item->titleText->minFontSize = 20;  // 12 px in the first window
  item->titleText->ellipsis = true;  // a title that still does not fit (from a damaged store) ends in "…"
  item->daylText = Label(s, card, "Date", {textLeft + textWidth / 2, -4}, {textWidth, 30}, 24, InkSoft);
  item->daylText->minFontSize = 24;
  // The facts of the game as small chips on one line.
  const float chipY = -44;
  // x is the left edge of the next chip, and chip() moves it on by the width plus 8. In a 660 wide
  // row the chips start at -306, -148, 10 and 214, and the last ends at 324, inside the card's
  // edge at 330.
  float x = left + 24;
  auto chip = [&](const char* name, float w, Color bg, Color fg) {
    Node* c = MakePanel(s, card, name, {x + w / 2, chipY}, {w, 40}, bg, 20);
    c->GetComponent<Image>()->raycastTarget = false;
    x += w + 8;
    return Label(s, c, "Text", {0, 0}, {w - 14, 36}, 24, fg, TextAnchor::MiddleCenter);
  };
  const Color chipBg = Color::Rgb(236, 230, 218);
  item->levelText = chip("Level", 150, chipBg, Ink);
  item->tebanText = chip("Teban", 150, chipBg, Ink);
  item->tesuuText = chip("Tesuu", 196, chipBg, Ink);
  item->winText = chip("Win", 110, Walnut, Card);
  item->winText->bold = true;
  const float right = width / 2;
  // Rows on the game screen get no replay button, which is why the item's methods test
  // replayButton before using it.
  if (!gameScene) {
    item->replayButton =
        MakeKeyedButton(s, card, "Replay Button", "kifu.replay", {right - 206, 26}, {132, 66}, ButtonKind::Primary, 28);
    OnClick(item->replayButton, [item] { item->Replay(); });
  }
  // One button serves both screens. On the game screen it reads as delete, because EditButton
  // there goes straight to the delete question.
  item->editButton = MakeKeyedButton(s, card, "Edit Button", gameScene ? "kifu.delete" : "kifu.edit",
                                     {right - 74, 26}, {120, 66}, ButtonKind::Quiet, 28);
  OnClick(item->editButton, [item] { item->Edit(); });
  return item;
}

std::string Two(int v) { return fmt::format("{:02d}", v); }

}  // namespace

// --- KifuItem ------------------------------------------------------------------------------------

void KifuItem::Initialize(int num, const std::string& title, int level, int teban, int tesuu, int win,
                          const LocalDateTime& day, bool gameScene) {
  // The slot number is shown on the badge and is also the key that Tap, Edit and Replay hand back
  // to the manager.
  kifuNumber = num;
  if (numberText) numberText->text = std::to_string(num);
  daylText->text = fmt::format("{}/{}/{} {}:{}:{}", day.year, Two(day.month), Two(day.day), Two(day.hour),
                               Two(day.minute), Two(day.second));
  // Level -1 marks a game without the computer and takes the same text KeptGameSummary gives one.
  // Other levels are a prefix and the number.
  levelText->text = level == -1 ? Localization::GetText("t81") : Localization::GetText("t10") + std::to_string(level);
  // The same two keys as in KeptGameSummary, where "t11" is the white side, so a teban of 1 reads
  // as the black side.
  tebanText->text = Localization::GetText(teban == 1 ? "t12" : "t11");
  // Anything that is neither a draw nor a win reads as a loss.
  const char* winKey = win == TaikyokuLogData::DRAW ? "t43" : win == TaikyokuLogData::WIN ? "t41" : "t42";
  winText->text = Localization::GetText(winKey);
  // The colored chip is the parent of the text, as MakeRow built it. A win gets the accent color,
  // a loss the soft one, and a draw keeps the brown.
  if (auto* chip = winText->GetNode().Parent() ? winText->GetNode().Parent()->GetComponent<Image>() : nullptr) {
    chip->color = win == TaikyokuLogData::WIN ? Accent : win == TaikyokuLogData::LOSE ? InkSoft : Walnut;
  }
  titleText->text = title;
  // Half-moves played, as the log counts them ("t46" reads as a count of them in both languages).
  tesuuText->text = std::to_string(tesuu) + Localization::GetText("t46");
  if (replayButton) Show(replayButton, !gameScene);
}

// Must follow Initialize, which overwrites the date line this appends to. When just one name is
// known, the other shows as "?".
void KifuItem::ShowPlayers(const SlotTags& tags) {
  if (!tags.HasPlayers()) return;
  // The players of a game from a PGN file after its date, cut short with "…" when long.
  daylText->text += fmt::format("  {} – {}", tags.white.empty() ? "?" : tags.white, tags.black.empty() ? "?" : tags.black);
  daylText->ellipsis = true;
}

// A slot whose data could not be read still gets a row with its number, so that it can be picked
// and deleted. The chips and the replay button are hidden, since there is nothing to fill them
// with.
void KifuItem::InitializeDamaged(int num) {
  kifuNumber = num;
  if (numberText) numberText->text = std::to_string(num);
  titleText->text = Localization::GetText("kifu.damaged");
  titleText->bold = false;
  titleText->color = InkSoft;
  titleText->wrap = true;
  // The message takes over the date line's space too: 96 high around 10, it reaches from 58 down
  // to -38.
  titleText->GetNode().Rect().sizeDelta.y = 96;
  titleText->GetNode().Rect().anchoredPosition.y = 10;
  daylText->text = "";
  if (editButton) {
    // EditButton can offer just deletion for such a slot, so the button says so.
    if (auto* label = editButton->GetComponentInChildren<LocalizationLabel>(true)) label->SetKey("kifu.delete");
  }
  // Hides each text's parent, the chip, and not just the text, which would leave an empty colored
  // shape.
  for (Text* t : {levelText, tebanText, tesuuText, winText}) Show(t->GetNode().Parent(), false);
  if (replayButton) Show(replayButton, false);
}

void KifuItem::Tap() {
  if (kifuLocalUserDataManager) kifuLocalUserDataManager->KifuSlotTap(kifuNumber);
}
void KifuItem::Edit() {
  if (kifuLocalUserDataManager) kifuLocalUserDataManager->EditButton(kifuNumber);
}
void KifuItem::Replay() {
  if (kifuLocalUserDataManager) kifuLocalUserDataManager->ReplayButton(kifuNumber);
}

// The manager, texts and buttons are passed through the copy context. kifuNumber is a plain value
// and needs no mapping.
void KifuItem::Remap(const CopyContext& ctx) {
  kifuLocalUserDataManager = ctx.Map(kifuLocalUserDataManager);
  for (Text** t : {&titleText, &levelText, &tebanText, &tesuuText, &winText, &daylText, &numberText}) *t = ctx.Map(*t);
  replayButton = ctx.Map(replayButton);
  editButton = ctx.Map(editButton);
}

// --- KifuLocalUserDataManager --------------------------------------------------------------------

void KifuLocalUserDataManager::Start() {
  // OpenGameKifuSave calls Open itself right after building the list; the flag keeps Start from
  // doing it a second time.
  if (!opened_) Open();
}

void KifuLocalUserDataManager::Open() {
  opened_ = true;
  // Set before the rows are made, because GenerateKifuSlot passes it to MakeRow, which lays out
  // the buttons by it.
  gameScene = Scene::Main().ScreenName() == "Game";
  nowKifuNum = 1;
  // The original row is never filled with a game. GenerateKifuSlot takes the row width from it,
  // and its parent when listContent is missing.
  if (kifuItemOriginal) Show(&kifuItemOriginal->GetNode(), false);
  GenerateKifuSlot();
  for (Node* n : gameDispList) Show(n, gameScene);
  for (Node* n : gameHideList) Show(n, !gameScene);
  // Deliver leaves a notice here when an import ends away from this screen. It is cleared once
  // shown so the next visit does not repeat it; on the game screen it goes on waiting.
  if (!gameScene && !PendingPgnNotice.empty()) {
    ShowPgnNotice(PendingPgnNotice);
    PendingPgnNotice.clear();
  }
}

// Throws the rows away and makes them again from the store. The chosen slot number survives, but
// its item and data are reset first and found again during the loop, so they stay empty when that
// slot no longer has a row.
void KifuLocalUserDataManager::GenerateKifuSlot() {
  slotCount = 0;
  for (KifuItem* item : kifuItemList) Node::Destroy(&item->GetNode());
  kifuItemList.clear();
  nowKifuItem = nullptr;
  nowKifuData.reset();
  Node* parent = listContent ? listContent : (kifuItemOriginal ? kifuItemOriginal->GetNode().Parent() : nullptr);
  if (parent) {
    const float width = kifuItemOriginal ? kifuItemOriginal->GetNode().Rect().sizeDelta.x : 660.0f;
    for (const KifuSlotRow& slot : KifuSlots::List()) {
      KifuItem* item = MakeRow(GetNode().GetScene(), parent, this, width, gameScene);
      // Placed by the count of rows so far, not by slot number, so missing slots leave no holes:
      // the third row is at -8 - 2 * interbal.
      item->GetNode().Rect().anchoredPosition = {0, -8 - static_cast<float>(slotCount) * interbal};
      // A listed slot without data is a damaged one.
      if (slot.data) {
        const TaikyokuLogData& log = slot.data->log;
        item->Initialize(slot.slot, log.title, static_cast<int>(log.playerType), log.sente, log.nante, log.result,
                         log.date, gameScene);
        item->ShowPlayers(slot.data->tags);
      } else {
        item->InitializeDamaged(slot.slot);
      }
      if (slot.slot == nowKifuNum) {
        nowKifuItem = item;
        nowKifuData = slot.data;
      }
      kifuItemList.push_back(item);
      item->GetNode().SetActive(true);
      ++slotCount;
    }
    if (parent->IsRect()) {
      // The content grows with the rows so the scroll view can reach the last one. With no rows
      // the height is 16.
      parent->Rect().sizeDelta.y = std::max(16.0f + static_cast<float>(slotCount) * interbal, 10.0f);
    }
  }
  KifuTextRefresh();
}

// Reads slotCount, so after a change to the rows it has to run once they are rebuilt. It can also
// run alone when just the limit has changed.
void KifuLocalUserDataManager::KifuTextRefresh() {
  if (kifuDataNumText) {
    kifuDataNumText->text =
        fmt::format("{} ({} / {})", Localization::GetText("t48"), slotCount, SaveData::UserKifuMax());
  }
  // Grey is the look alone; KifuExtentionButton asks CanExtend again before it opens anything.
  if (kifuExtentionButtonImage) {
    kifuExtentionButtonImage->color = KifuSlots::CanExtend() ? Color::White() : Color(0.6f, 0.6f, 0.6f, 1);
  }
  if (slotCount == 0) Log("棋譜データがありません");
  Show(noneKifuDataText, slotCount == 0);
}

// True just when the game was stored, which SaveKifu relies on to decide whether the typed title
// may be cleared. Each refusal opens its own dialog, apart from NothingToSave, which ends without
// a word.
bool KifuLocalUserDataManager::KifuSave(std::string_view kifu, std::string_view log, std::string_view title) {
  const KifuSaveOutcome o = KifuSlots::KifuSave(kifu, log, title);
  switch (o.result) {
    case KifuSaveResult::NeedTitle:
      OpenDialog(kifuInputNullDialog);
      return false;
    case KifuSaveResult::NothingToSave:
      return false;
    case KifuSaveResult::DiskFull:
      // Nothing was stored: the title stays typed for another try once there is room.
      OpenDialog(kifuDiskFullDialog);
      return false;
    case KifuSaveResult::Saved:
      OpenDialog(kifuSuccessDialog);
      CloseDialog(kifuEditDialog);
      CloseDialog(kifuEditDialogGame);
      GenerateKifuSlot();
      return true;
    case KifuSaveResult::Full:
      // The list comes up at once, not under the title dialog; the typed title stays in its field
      // for the next try.
      CloseDialog(kifuEditDialogGame);
      OpenDialog(kifuCheckDialog);
      // Rows on the game screen carry a delete button, so the list is where room can be made. It
      // is rebuilt before it opens to match the store.
      if (kifuScrollDialog) {
        GenerateKifuSlot();
        OpenDialog(kifuScrollDialog);
      }
      return false;
  }
  return false;
}

bool KifuLocalUserDataManager::SaveKifu(PieceManager& pm, std::string_view title) {
  // A refused save returns here, so the save button stays and the typed title is kept. After a
  // success the button is hidden, so the same game is not offered for saving again, and the field
  // is emptied.
  if (!KifuSave(pm.kifu, pm.log, TaikyokuLogData::ReplaceSplit(title))) return false;
  if (Node* save = Scene::Main().Find("Kifu Save Button")) save->SetActive(false);
  if (inputFieldGame) inputFieldGame->SetText("");
  return true;
}

// Makes the slot the chosen one. EditButton and ReplayButton call this first, and the dialogs that
// follow act on nowKifuNum. The data is read from the store again, and a number without a row
// leaves nowKifuItem null.
void KifuLocalUserDataManager::KifuSlotTap(int number) {
  nowKifuNum = number;
  // Rows are found by their slot: a damaged slot's row keeps its own number.
  nowKifuItem = nullptr;
  for (KifuItem* item : kifuItemList)
    if (item->kifuNumber == number) nowKifuItem = item;
  nowKifuData = KifuLoad(number);
}

// A title dialog's field takes the keyboard as the dialog opens.
static void TakeTyping(InputField* field) {
  // The field must already be on screen to be selected, so this is called after OpenDialog.
  if (field && field->GetNode().ActiveInHierarchy()) field->GetNode().GetScene().Events().SetSelected(field);
}

void KifuLocalUserDataManager::EditButton(int num) {
  KifuSlotTap(num);
  if (gameScene || !nowKifuData) {
    OpenDialog(kifuClearDialog);  // a damaged slot can only be deleted
  } else {
    // The field starts from the present title, so the player edits it instead of typing it anew.
    if (inputField) inputField->SetText(nowKifuData->log.title);
    OpenDialog(kifuEditDialog);
    TakeTyping(inputField);
  }
}

// The confirm button of both title dialogs ends here. On the game screen it saves the game on the
// board, and KifuSave closes the dialog; elsewhere it retitles the chosen slot.
void KifuLocalUserDataManager::kifuCommentSetButton() {
  if (gameScene) {
    if (pieceManager) {
      SaveKifu(*pieceManager, inputFieldGame ? inputFieldGame->GetText() : "");
    } else {
      Log("KifuLocalUserDataManager: no game to save");
    }
    return;
  }
  // A good title is stored, the rows are rebuilt and the dialog closes below. An empty or refused
  // title opens the notice and returns, so the dialog stays open with what was typed. When the
  // slot has no data, the dialog just closes.
  if (inputField && !inputField->GetText().empty() && nowKifuData) {
    if (KifuSlots::Retitle(nowKifuNum, inputField->GetText())) {
      inputField->SetText("");
      GenerateKifuSlot();
    } else {
      OpenDialog(kifuInputNullDialog);
      return;
    }
  } else if (inputField && inputField->GetText().empty()) {
    OpenDialog(kifuInputNullDialog);
    return;
  }
  CloseDialog(kifuEditDialog);
}

void KifuLocalUserDataManager::KifuDeleteButton() {
  KifuSlots::Delete(nowKifuNum);
  CloseDialog(kifuClearDialog);
  // On the saved-games screen the question was asked from the edit dialog, which now describes a
  // deleted game and has to go as well.
  if (!gameScene) CloseDialog(kifuEditDialog);
  GenerateKifuSlot();
}

void KifuLocalUserDataManager::ReplayButton(int num) {
  KifuSlotTap(num);
  // The replay is prepared before the screen changes. If that fails the player stays on the list.
  if (!PieceManager::PrepareReplay(num)) {
    Log("KifuLocalUserDataManager: slot {} cannot be replayed", num);
    return;
  }
  SceneChange::FadeInOut("Game");
}

void KifuLocalUserDataManager::KifuExtentionButton() {
  if (KifuSlots::CanExtend()) OpenDialog(kifuExtentionDialog);
}

void KifuLocalUserDataManager::KifuExtentionConfirm() {
  KifuSlots::Extend();
  CloseDialog(kifuExtentionDialog);
  // Extending changes how many games may be kept, not the games, so the count and the button are
  // refreshed and the rows are left alone.
  KifuTextRefresh();
}

void KifuLocalUserDataManager::ShowPgnNotice(const std::string& text) {
  if (pgnNoticeText) pgnNoticeText->text = text;
  OpenDialog(pgnNoticeDialog);
}

void KifuLocalUserDataManager::ExportButton() {
  // A slot that gives no game, such as an empty or damaged one, ends the export with no notice.
  std::optional<PgnGame> g = PgnGameOfSlot(nowKifuNum);
  if (!g) return;
  AnnotateFromStoredReview(nowKifuNum, *g);
  const PgnWriteResult w = WritePgn(*g);
  if (!w.ok()) {
    PgnProblem p = *w.problem;
    // The problem is copied so that it can carry the slot number into the message.
    p.game = nowKifuNum;
    ShowPgnNotice(PgnProblemText(p));
    return;
  }
  CloseDialog(kifuEditDialog);
  // The slot number goes into the name: slot 3 is exported as "game3".
  ShowPgnNotice(ExportPgnText(w.text, "game" + std::to_string(nowKifuNum), {}));
}

void KifuLocalUserDataManager::ExportAllButton() {
  const PgnExportAll all = ExportSavedGames(AnnotateFromStoredReview);
  // Nothing written and nothing skipped means there were no saved games. If games were skipped,
  // the notice below still has to tell which.
  if (all.written == 0 && all.skipped.empty()) {
    ShowPgnNotice(Localization::GetText("kifu.none"));
    return;
  }
  ShowPgnNotice(ExportPgnText(all.text, "games", all.skipped));
}

namespace {

// Looks the list up afresh at each call, because the screen may have changed since the import
// began. The game screen's list has the same node name, so the screen is checked first.
KifuLocalUserDataManager* KifuScreenList() {
  Scene& s = Scene::Main();
  if (s.ScreenName() != "Kifu") return nullptr;
  Node* list = s.Find("Kifu List");
  return list ? list->GetComponent<KifuLocalUserDataManager>() : nullptr;
}

// Every import is done: the list shows it, or it waits for the list.
void Deliver(const std::string& notice, const std::string& brief) {
  Scene& s = Scene::Main();
  if (KifuLocalUserDataManager* m = KifuScreenList()) {
    // The progress dialog goes first and the rows are rebuilt next, so the notice comes up over a
    // list that already has the new games.
    m->ShowImportProgress(false, 0, 0);
    m->GenerateKifuSlot();
    m->ShowPgnNotice(notice);
    return;
  }
  // Kept for Open, which shows it when the saved-games screen comes up.
  PendingPgnNotice = notice;
  // A game on the board is not left for it: a line on the game screen says what came in, and
  // the whole notice waits for the saved-games screen.
  if (s.ScreenName() == "Game") {
    if (GameScreen* game = GameScreen::Current()) game->hud.moveList.ShowToast(brief);
    return;
  }
  // Tab 0 is the list. Without this the screen could open on the record tab, where the new games
  // are not seen.
  KifuScreenTab = 0;
  SceneChange::FadeInOut("Kifu");
}

// Queues an import; its progress is shown on the saved-games screen, opened for it unless a game
// is on the board.
void StartImport(std::string text, std::string path) {
  // The games come either as text, from the clipboard, or as a path, from a file; the callers
  // leave the other one empty.
  QueuePgnImport(std::move(text), std::move(path),
                 {[](float progress, int imported) {
                    // Progress is dropped while the saved-games screen is not up, and appears with
                    // the next report once it is.
                    if (KifuLocalUserDataManager* m = KifuScreenList()) m->ShowImportProgress(true, progress, imported);
                  },
                  Deliver});
  Scene& s = Scene::Main();
  // Asked after queueing: with no import running any more there is no progress to show, and
  // Deliver makes its own screen change.
  if (PgnImportRunning() && s.ScreenName() != "Kifu" && s.ScreenName() != "Game") {
    KifuScreenTab = 0;
    SceneChange::FadeInOut("Kifu");
  }
}

}  // namespace

void KifuLocalUserDataManager::PasteButton() {
  // A browser answers later: the list may be gone by then, and then the answer is dropped.
  NodeRef self(&GetNode());
  CurrentClipboard().ReadText([self](std::optional<std::string> text, std::string refused) {
    Node* n = self.Get();
    auto* m = n ? n->GetComponent<KifuLocalUserDataManager>() : nullptr;
    if (!m) return;
    // No text at all means the clipboard was refused, while an empty text means it was read and
    // held nothing. The player is told which.
    if (!text) {
      Log("Paste PGN: the clipboard was refused ({})", refused);
      m->ShowPgnNotice(Localization::GetText("kifu.clipboardRefused"));
      return;
    }
    if (text->empty()) {
      m->ShowPgnNotice(Localization::GetText("kifu.clipboardEmpty"));
      return;
    }
    StartImport(std::move(*text), {});
  });
}

void KifuLocalUserDataManager::ImportFile(const std::string& path) { StartImport({}, path); }

void KifuLocalUserDataManager::ShowImportProgress(bool shown, float progress, int imported) {
  if (!importProgressDialog) return;
  if (!shown) {
    CloseDialog(importProgressDialog);
    return;
  }
  // Each progress report comes through here, so the dialog is opened just the first time and
  // updated after that.
  if (!importProgressDialog->ActiveSelf()) OpenDialog(importProgressDialog);
  if (importProgressText) {
    std::string line = Localization::GetText("pgn.importing");
    // Puts the count in place of the three characters "{n}". A translation without that mark is
    // shown as it is.
    if (const size_t at = line.find("{n}"); at != std::string::npos) line.replace(at, 3, std::to_string(imported));
    importProgressText->text = line;
  }
  if (importProgressBar) {
    // The bar is placed by its center, so its position has to move with its width to hold the left
    // end still: at progress 0.5 it is half the track wide and sits a quarter of the track left of
    // the middle.
    importProgressBar->Rect().sizeDelta.x = ImportBarWidth * std::clamp(progress, 0.0f, 1.0f);
    importProgressBar->Rect().anchoredPosition.x = -ImportBarWidth / 2 + importProgressBar->Rect().sizeDelta.x / 2;
  }
}

// Runs on each frame, and mostly finds no files. Several files dropped together become one import
// each.
void HandleDroppedPgnFiles() {
  std::vector<std::string> files = TakeDroppedFiles();
  for (std::string& path : files) StartImport({}, std::move(path));
}

// Works as a switch: a second press of the save button closes the title dialog again.
void KifuLocalUserDataManager::OpenKifuSave() {
  if (!kifuEditDialogGame) return;
  if (kifuEditDialogGame->ActiveSelf()) {
    CloseDialog(kifuEditDialogGame);
  } else {
    OpenDialog(kifuEditDialogGame);
    TakeTyping(inputFieldGame);
  }
}

void KifuLocalUserDataManager::Remap(const CopyContext& ctx) {
  for (auto& n : gameDispList) n = ctx.Map(n);
  for (auto& n : gameHideList) n = ctx.Map(n);
  kifuItemOriginal = ctx.Map(kifuItemOriginal);
  inputField = ctx.Map(inputField);
  inputFieldGame = ctx.Map(inputFieldGame);
  kifuDataNumText = ctx.Map(kifuDataNumText);
  kifuExtentionButtonImage = ctx.Map(kifuExtentionButtonImage);
  for (Node** n : {&noneKifuDataText, &kifuScrollDialog, &kifuEditDialog, &kifuEditDialogGame, &kifuClearDialog,
                   &kifuCheckDialog, &kifuInputNullDialog, &kifuSuccessDialog, &kifuDiskFullDialog, &kifuExtentionDialog, &listContent}) {
    *n = ctx.Map(*n);
  }
  listScroll = ctx.Map(listScroll);
  pgnNoticeDialog = ctx.Map(pgnNoticeDialog);
  pgnNoticeText = ctx.Map(pgnNoticeText);
  importProgressDialog = ctx.Map(importProgressDialog);
  importProgressText = ctx.Map(importProgressText);
  importProgressBar = ctx.Map(importProgressBar);
  // These pointers name the source's rows. They are forgotten, not destroyed, and GenerateKifuSlot
  // makes rows for the copy.
  kifuItemList.clear();
  nowKifuItem = nullptr;
}

// --- layout --------------------------------------------------------------------------------------

KifuLocalUserDataManager* BuildKifuList(Scene& s, Node* canvas, Node* page, bool gameScene) {
  const float rowWidth = 660;
  Node* holder = s.CreateUiNode("Kifu List", canvas);
  holder->Stretch();
  auto* m = holder->AddComponent<KifuLocalUserDataManager>();
  m->gameScene = gameScene;

  // The list: on the saved-games screen the page itself; on the game screen a dialog of its own.
  // Upright the counts and the PGN buttons head the list; wide, on the page they stand in a column
  // left of the list, and the dialog is as tall as the canvas allows.
  const bool dialog = gameScene || !page;
  Node* area = page;
  float areaHeight = page ? page->RectSize().y : 0;  // the upright place: the caller turns the page later
  if (dialog) {
    Node* d = MakeDialog(s, canvas, "Kifu Scroll Dialog", {700, 1040});
    area = d->Find("Frame");
    InLandscape(area, {0, 0}, {760, 690});
    areaHeight = 1040;
    Node* close = MakeKeyedButton(s, area, "Close Button", "common.close", {0, -460}, {260, 80}, ButtonKind::Primary, 30, true);
    InLandscape(close, {0, -300}, {260, 70});
    OnClick(close, [d] { CloseDialog(d); });
    m->kifuScrollDialog = d;
    areaHeight -= 110;  // room for the close button
  } else {
    m->kifuScrollDialog = page;
  }
  // Positions count from the middle of the area, so this is half its height. For the dialog that
  // is 520, taken from the full 1040 and not from areaHeight, which has lost the 110 for the close
  // button.
  const float top = dialog ? 1040.0f / 2 : areaHeight / 2;
  // The wide page's column of counts and buttons: the buttons' left edges under the count's.
  constexpr float SideLeft = -610, SideX = SideLeft + 150, ListX = 260;
  m->kifuDataNumText = Label(s, area, "Kifu Num Text", {-110, top - 50}, {420, 56}, 32, Felt);
  // On the wide page the center is SideLeft plus half the width, so the count, 360 wide at -430,
  // and the extension button, 210 wide at -505, both start at -610.
  InLandscape(m->kifuDataNumText, dialog ? Vec2(-110, 300) : Vec2(SideLeft + 180, 240), {dialog ? 420.0f : 360.0f, 56});
  m->kifuDataNumText->bold = true;
  Node* ext = MakeKeyedButton(s, area, "Kifu Extention Button", "kifu.extention", {220, top - 50}, {210, 64},
                              ButtonKind::Secondary, 24);
  InLandscape(ext, dialog ? Vec2(220, 300) : Vec2(SideLeft + 105, 170));
  // The visible color of the button is on its face, so that is the image KifuTextRefresh turns
  // grey.
  m->kifuExtentionButtonImage = ext->Find("Face")->GetComponent<Image>();
  OnClick(ext, [m] { m->KifuExtentionButton(); });
  // PGN out and in (saved-games screen): every game to a file, and the clipboard's games in.
  const bool pgnRow = !dialog;
  if (pgnRow) {
    // Upright three in a row; wide, a column as wide as the count above it.
    auto column = [](Node* b, float y) {
      constexpr Vec2 size{300, 60};
      InLandscape(b, {SideX, y}, size);
      // The button, its face and its label each have their own wide layout. Resizing the button
      // alone would leave the other two at their upright width.
      InLandscape(b->Find("Face"), {0, 4}, size);
      InLandscape(b->Find("Face/Label"), {0, 0}, size - Vec2(32, 8));
    };
    Node* all = MakeKeyedButton(s, area, "Export All Button", "kifu.exportAll", {-226, top - 128}, {212, 60},
                                ButtonKind::Secondary, 24);
    column(all, 90);
    OnClick(all, [m] { m->ExportAllButton(); });
    Node* paste = MakeKeyedButton(s, area, "Paste Button", "kifu.paste", {0, top - 128}, {212, 60},
                                  ButtonKind::Secondary, 24);
    column(paste, 20);
    OnClick(paste, [m] { m->PasteButton(); });
    // The games kept for later, beside the saved ones.
    Node* kept = MakeKeyedButton(s, area, "Kept Games Button", "kept.others", {226, top - 128}, {212, 60},
                                 ButtonKind::Secondary, 24);
    column(kept, -50);
    Node* keptList = BuildKeptGamesList(s, canvas);
    OnClick(kept, [keptList] { OpenKeptGamesList(keptList); });
  }
  // The list starts under what heads it. The page's buttons end at top - 158, so 166 leaves 8; the
  // dialog has no such row, and its extension button ends at top - 82, so 96 leaves 14.
  const float listTop = top - (pgnRow ? 166 : 96);
  // In the dialog the list runs from 424 down to -410, just above the close button, whose upper
  // edge is at -420. On the page it runs to the page's bottom.
  const float listHeight = dialog ? listTop - (-520 + 110) : listTop + areaHeight / 2;
  ScrollRect* scroll =
      MakeScrollView(s, area, "Kifu Scroll", {0, listTop - listHeight / 2}, {700, listHeight}, {700, 100});
  // Wide: the dialog's list between its heading and its button; the page's list right of the column.
  if (dialog) InLandscape(&scroll->GetNode(), {0, -4}, {700, 510});
  else InLandscape(&scroll->GetNode(), {ListX, 0}, {700, CanvasShortSide - 120});
  scroll->horizontal = false;
  m->listScroll = scroll;
  m->listContent = scroll->content;
  // Built under the scroll content with this width, which GenerateKifuSlot reads back for the rows
  // it makes.
  m->kifuItemOriginal = MakeRow(s, scroll->content, m, rowWidth, gameScene);
  m->kifuItemOriginal->GetNode().SetName("Kifu Item Original");
  m->kifuItemOriginal->GetNode().SetActive(false);
  Text* none = MakeKeyedText(s, area, "None Kifu Data Text", "kifu.none", {0, listTop - 140}, {600, 80}, 32, InkSoft);
  InLandscape(none, dialog ? Vec2(0, 150) : Vec2(ListX, 160));
  m->noneKifuDataText = &none->GetNode();
  // Hidden until KifuTextRefresh finds that there are no rows.
  m->noneKifuDataText->SetActive(false);

  // Retitle and delete (saved-games screen).
  {
    Node* d = MakeDialog(s, canvas, "Kifu Edit Dialog", {640, 480});
    Node* f = d->Find("Frame");
    Text* h = MakeKeyedText(s, f, "Message", "kifu.retitle", {0, 150}, {560, 60}, 34, Ink);
    h->bold = true;
    m->inputField = TitleInput(s, f, "Input Field", {0, 60});
    Node* del = MakeKeyedButton(s, f, "Delete Button", "kifu.delete", {-200, -60}, {170, 76}, ButtonKind::Quiet, 28);
    Node* cancel = MakeKeyedButton(s, f, "Cancel Button", "common.cancel", {0, -60}, {190, 76}, ButtonKind::Secondary, 28, true);
    Node* ok = MarkDefault(MakeKeyedButton(s, f, "Set Button", "kifu.save", {200, -60}, {170, 76}, ButtonKind::Primary, 28));
    Node* exp = MakeKeyedButton(s, f, "Export Button", "kifu.export", {-150, -150}, {270, 66}, ButtonKind::Secondary, 26);
    OnClick(exp, [m] { m->ExportButton(); });
    Node* review = MakeKeyedButton(s, f, "Review Button", "review.open", {150, -150}, {270, 66}, ButtonKind::Secondary, 24);
    // The slot is looked up when the button is pressed, so the review gets the game chosen then.
    // The request is filled before the fade starts, since the review screen takes it from there,
    // along with the slot number and the screen it came from.
    OnClick(review, [m] {
      const std::optional<PgnGame> g = PgnGameOfSlot(m->nowKifuNum);
      if (!g) return;
      PendingReview() = {g->record, g->drop, g->handicap, "Kifu", m->nowKifuNum};
      SceneChange::FadeInOut("Review");
    });
    MakeKeyedText(s, f, "Hint", "kifu.titleHint", {0, -205}, {580, 40}, 22, InkSoft);
    // The question opens over the edit dialog, which stays open, so cancelling returns the player
    // to it.
    OnClick(del, [m] { OpenDialog(m->kifuClearDialog); });
    OnClick(cancel, [d] { CloseDialog(d); });
    OnClick(ok, [m] { m->kifuCommentSetButton(); });
    m->kifuEditDialog = d;
    d->SetActive(false);
  }
  // Title entry (game screen).
  {
    Node* d = MakeDialog(s, canvas, "Kifu Edit Dialog Game", {640, 420});
    Node* f = d->Find("Frame");
    Text* h = MakeKeyedText(s, f, "Message", "kifu.titlePrompt", {0, 140}, {560, 60}, 34, Ink);
    h->bold = true;
    m->inputFieldGame = TitleInput(s, f, "Input Field Game", {0, 50});
    Node* cancel = MakeKeyedButton(s, f, "Cancel Button", "common.cancel", {-140, -70}, {220, 80}, ButtonKind::Quiet, 30, true);
    Node* ok = MarkDefault(MakeKeyedButton(s, f, "Save Button", "kifu.save", {140, -70}, {220, 80}, ButtonKind::Primary, 30));
    MakeKeyedText(s, f, "Hint", "kifu.titleHint", {0, -160}, {580, 44}, 22, InkSoft);
    OnClick(cancel, [d] { CloseDialog(d); });
    OnClick(ok, [m] { m->kifuCommentSetButton(); });
    m->kifuEditDialogGame = d;
    d->SetActive(false);
  }
  m->kifuClearDialog = Confirm(s, canvas, "Kifu Clear Dialog", "kifu.deleteConfirm", "kifu.delete",
                               [m] { m->KifuDeleteButton(); });
  m->kifuExtentionDialog = Confirm(s, canvas, "Kifu Extention Dialog", "kifu.extentionConfirm", "common.yes",
                                   [m] { m->KifuExtentionConfirm(); });
  m->kifuCheckDialog = Notice(s, canvas, "Kifu Check Dialog", "kifu.full");
  m->kifuInputNullDialog = Notice(s, canvas, "Kifu Input Null Dialog", "kifu.needTitle");
  m->kifuSuccessDialog = Notice(s, canvas, "Kifu Success Dialog", "kifu.saved");
  m->kifuDiskFullDialog = Notice(s, canvas, "Kifu Disk Full Dialog", std::string(StoreFullKey));
  {
    // What an export or import did: its own words each time, so a plain text.
    Node* d = MakeDialog(s, canvas, "Pgn Notice Dialog", {660, 520});
    Node* frame = d->Find("Frame");
    Text* msg = MakeText(s, frame, "Message", "", {0, 45}, {600, 380}, 26, Ink);
    msg->bestFit = true;
    msg->minFontSize = 14;
    m->pgnNoticeText = msg;
    Node* ok = MakeKeyedButton(s, frame, "Ok Button", "common.ok", {0, -200}, {240, 80}, ButtonKind::Primary, 32, true);
    OnClick(ok, [d] { CloseDialog(d); });
    m->pgnNoticeDialog = d;
    d->SetActive(false);
  }
  {
    // A long import: how far it has read, and how many games it has stored so far.
    Node* d = MakeDialog(s, canvas, "Pgn Progress Dialog", {620, 260});
    Node* frame = d->Find("Frame");
    m->importProgressText = MakeText(s, frame, "Message", "", {0, 50}, {560, 60}, 30, Ink);
    MakePanel(s, frame, "Track", {0, -40}, {KifuLocalUserDataManager::ImportBarWidth, 28}, Color::Rgb(226, 218, 204), 14);
    // Starts with no width at the left end of the track; ShowImportProgress widens it from there.
    m->importProgressBar = MakePanel(s, frame, "Bar", {-KifuLocalUserDataManager::ImportBarWidth / 2, -40}, {0, 28}, Felt, 14);
    m->importProgressDialog = d;
    d->SetActive(false);
  }
  return m;
}

namespace {

// A tab of the top bar; the chosen one is filled.
struct Tabs {
  // A button and its page share an index: 0 for the saved games, 1 for the record.
  Node* buttons[2] = {};
  Node* pages[2] = {};
  void Select(int i) {
    // Remembered outside the screen, so a later visit opens on the tab last used.
    KifuScreenTab = i;
    for (int k = 0; k < 2; ++k) {
      Show(pages[k], k == i);
      if (Node* face = buttons[k] ? buttons[k]->Find("Face") : nullptr) {
        face->GetComponent<Image>()->color = k == i ? Cream : FeltDark;
        if (Text* t = ButtonLabel(buttons[k])) t->color = k == i ? Felt : Paper;
      }
    }
  }
};

}  // namespace

void BuildKifuScreen(Scene& s) {
  // Upright: the header across the top with the tabs under the heading, the page under it. Wide:
  // a slim header with the tabs at its right, the page filling the rest.
  constexpr float W = CanvasShortSide, H = CanvasLongSide;
  constexpr float WideHeader = 104;
  Node* canvas = s.CreateCanvas("Canvas");
  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {W, H}, Paper);
  bg->Stretch();  // the whole canvas, whichever way it stands
  bg->GetComponent<Image>()->raycastTarget = false;
  Node* bar = MakePanel(s, canvas, "Header", {0, H / 2 - 100}, {W, 200}, Felt);
  InLandscape(bar, {0, W / 2 - WideHeader / 2}, {H, WideHeader});
  bar->GetComponent<Image>()->raycastTarget = false;
  Text* heading = MakeKeyedText(s, bar, "Heading", "title.kifu", {0, 44}, {420, 70}, 42, Paper);
  InLandscape(heading, {-300, 0}, {300, 70});
  heading->bold = true;
  Node* back = MakeKeyedButton(s, bar, "Back Button", "common.back", {-280, 44}, {128, 64}, ButtonKind::Quiet, 26, true);
  InLandscape(back, {-556, 0});
  OnClick(back, [] { SceneChange::FadeInOut("Title"); });
  auto* escape = canvas->AddComponent<EscapeManager>();
  // Escape leads to the same screen as the back button.
  escape->sceneName = "Title";

  // The click handlers below share ownership, so the tabs live on after this function returns, for
  // as long as a handler holds them.
  auto tabs = std::make_shared<Tabs>();
  tabs->buttons[0] = MakeKeyedButton(s, bar, "Kifu Tab", "t48", {-170, -50}, {320, 72}, ButtonKind::Secondary, 28);
  InLandscape(tabs->buttons[0], {138, 0});
  tabs->buttons[1] = MakeKeyedButton(s, bar, "Record Tab", "record.title", {170, -50}, {320, 72}, ButtonKind::Secondary, 28);
  InLandscape(tabs->buttons[1], {466, 0});

  // Pages fill the space under the bar; each lays itself out in its upright place first.
  const float pageHeight = H - 200 - 20;
  const float widePageHeight = W - WideHeader - 16;
  for (int i = 0; i < 2; ++i) {
    Node* page = s.CreateUiNode(i == 0 ? "Kifu Page" : "Record Page", canvas);
    // The center comes to -100, which leaves 10 at the bottom of the canvas and 10 under the 200
    // high header.
    page->Place({0, -H / 2 + pageHeight / 2 + 10}, {W, pageHeight});
    tabs->pages[i] = page;
  }
  BuildKifuList(s, canvas, tabs->pages[0], false);
  BuildRecordPage(s, tabs->pages[1], canvas, {H, widePageHeight});
  // Done after both pages are built, because BuildKifuList takes its upright height from the page
  // as it stands. The center leaves 6 at the bottom and 10 under the header.
  for (Node* page : tabs->pages) InLandscape(page, {0, -W / 2 + widePageHeight / 2 + 6}, {H, widePageHeight});
  OnClick(tabs->buttons[0], [tabs] { tabs->Select(0); });
  OnClick(tabs->buttons[1], [tabs] { tabs->Select(1); });
  // Any value other than 1 opens the first tab.
  tabs->Select(KifuScreenTab == 1 ? 1 : 0);
}

// Opens the title dialog over a running game, or closes it if it is open. Returns null away from
// the Game screen. The canvas is built on first use and found again after that, so a title typed
// but not saved is still in its field.
KifuLocalUserDataManager* OpenGameKifuSave(PieceManager& pm) {
  Scene& s = Scene::Main();
  if (s.ScreenName() != "Game") return nullptr;
  Node* canvas = s.Find(GameSaveCanvasName);
  KifuLocalUserDataManager* m = canvas ? canvas->GetComponentInChildren<KifuLocalUserDataManager>(true) : nullptr;
  if (!m) {
    canvas = s.CreateCanvas(GameSaveCanvasName, 50);  // over the HUD and its result panel
    m = BuildKifuList(s, canvas, nullptr, true);
    // Called here and not left to Start, so the rows and texts are ready before the dialog is
    // opened below.
    m->Open();
  }
  // Set at each call, since the list is reused. Just the address is kept, so pm has to live as
  // long as the list may save from it.
  m->pieceManager = &pm;
  m->OpenKifuSave();
  return m;
}

void RegisterKifuScreen() {
  RegisterScreen("Kifu", BuildKifuScreen, ScreenShape::Turns);
  // Files dropped on the window are taken on whatever screen is up.
  static FrameLoop::UpdateId drops = 0;
  // A zero id means the update was not added yet, so registering the screen again does not make
  // each drop be handled twice.
  if (!drops) drops = FrameLoop::Main().AddUpdate([] { HandleDroppedPgnFiles(); });
}
