/*
 * Counts finished games and, once enough are played, leads the player through a short flow of
 * dialogs: a question, then either the rate dialog or a comment form with thanks. RateCheck is the
 * way in: it raises the stored counters, builds the prompt if there is none and hands over to
 * Initialize, which decides whether the question opens. Buttons and the back key then move between
 * the steps. The counters and answer flags live in the key-value store, while `current` holds the
 * live prompt for Current().
 */
#include "shell/rate_dialog.h"

#include <limits>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "mg/feedback.h"
#include "mg/general.h"
#include "mg/user.h"
#include "platform/device.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

using namespace platform;
using namespace shell_style;

namespace {

KeyValueStore& Store() { return Service<KeyValueStore>::Get(); }

// Not an owner: the component belongs to its canvas, and its destructor sets this back to null, so
// Current() can not return a prompt that is gone.
SecondRateDialog* current = nullptr;

void Open(Node* n) {
  if (!n) return;
  if (auto* d = n->GetComponent<DialogOpenClose>()) {
    d->Open();
  } else {
    n->SetActive(true);
  }
}

// Closed at once: the next dialog of the flow opens in the same tap.
void Hide(Node* n) {
  if (n) n->SetActive(false);
}

void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// The server's text, or the built-in one while the server has sent none.
std::string TextOr(const std::string& server, std::string_view key) {
  return server.empty() ? Localization::GetText(key) : server;
}

}  // namespace

// --- RateDialog -------------------------------------------------------------------------------

void RateDialog::OnShow() {
  // The language is read at each opening, and each line falls back on its own: a server that sent
  // a title but no message gets its title shown over the built-in message.
  const bool jp = SaveData::Japanese();
  if (titleText) titleText->text = TextOr(jp ? titleStringJP : titleStringUS, "rate.title");
  if (messageText) messageText->text = TextOr(jp ? messageStringJP : messageStringUS, "rate.message");
  if (rateButtonText) rateButtonText->text = TextOr(jp ? rateButtonStringJP : rateButtonStringUS, "rate.rate");
  if (laterButtonText) laterButtonText->text = TextOr(jp ? laterButtonStringJP : laterButtonStringUS, "rate.later");
  if (refuseButtonText) {
    refuseButtonText->text = TextOr(jp ? refuseButtonStringJP : refuseButtonStringUS, "rate.refuse");
  }
}

void RateDialog::Hide() {
  // Closes through DialogOpenClose where there is one, unlike the free Hide above, as no other
  // step opens after it. Inside RateDialog the plain name Hide means this member.
  Node* n = rateDialog ? rateDialog : &GetNode();
  if (auto* d = n->GetComponent<DialogOpenClose>()) {
    d->Close();
  } else {
    n->SetActive(false);
  }
}

void RateDialog::RatePositive() {
  // Only a store page that opened ends the prompt; a desktop without a store says so and the
  // player may still choose later or no.
  if (!CurrentLinkHandler().OpenLink(SaveData::MarketURL())) {
    Log("RateDialog: no app store took the store link");
    // The dialog stays open and no flag is stored, so this press counts for nothing. OnShow puts
    // the usual message back at the next opening.
    if (messageText) messageText->text = Localization::GetText("rate.noStore");
    return;
  }
  // AppRateFlg is set for yes and no alike; FirstAppRateFlg tells the two apart, since
  // RateNegative leaves it alone.
  SaveData::SetAppRateFlg(1);
  SecondRateDialog::SetFirstAppRateFlg(1);
  Store().Flush();
  Hide();
}

void RateDialog::RateNegative() {
  // The question stays away afterwards because SecondAppRateFlg keeps the 1 that Initialize gave
  // it.
  SaveData::SetAppRateFlg(1);
  Store().Flush();
  Hide();
}

void RateDialog::RateNeutral() {
  // Asked again after as many results as the first time.
  SaveData::SetAppRateCount(0);
  // Both values must go back: the count alone would reach the threshold again, but Initialize
  // refuses while this flag is 1. With a threshold of 10 the question can return at the tenth
  // result from now.
  SecondRateDialog::SetSecondAppRateFlg(0);
  Store().Flush();
  Hide();
}

void RateDialog::Remap(const CopyContext& ctx) {
  titleText = ctx.Map(titleText);
  messageText = ctx.Map(messageText);
  rateButtonText = ctx.Map(rateButtonText);
  laterButtonText = ctx.Map(laterButtonText);
  refuseButtonText = ctx.Map(refuseButtonText);
  rateDialog = ctx.Map(rateDialog);
}

// --- SecondRateDialog -------------------------------------------------------------------------

int32_t SecondRateDialog::SecondAppRateFlg() { return Store().GetInt(SecondAppRateFlgSave, 0); }
void SecondRateDialog::SetSecondAppRateFlg(int32_t value) { Store().SetInt(SecondAppRateFlgSave, value); }
int32_t SecondRateDialog::SecondAppRateCount() { return Store().GetInt(SecondAppRateCountSave, 0); }
void SecondRateDialog::SetSecondAppRateCount(int32_t value) { Store().SetInt(SecondAppRateCountSave, value); }
int32_t SecondRateDialog::FirstAppRateFlg() { return Store().GetInt(FirstAppRateFlgSave, 0); }
void SecondRateDialog::SetFirstAppRateFlg(int32_t value) { Store().SetInt(FirstAppRateFlgSave, value); }

// Copies the links as they are, to be redirected by Remap, and leaves `current` alone: a copy
// becomes the current prompt through its own Awake.
SecondRateDialog::SecondRateDialog(const SecondRateDialog& o)
    : ComponentOf<SecondRateDialog>(o),
      dialog1(o.dialog1),
      dialog2(o.dialog2),
      dialog3(o.dialog3),
      inputField(o.inputField),
      rateDialog(o.rateDialog),
      secondRateMeesageText(o.secondRateMeesageText),
      secondRateButtonYText(o.secondRateButtonYText),
      secondRateButtonNoText(o.secondRateButtonNoText) {}

SecondRateDialog::~SecondRateDialog() {
  // A prompt made later may have taken over `current` already; destroying the older one must not
  // clear it.
  if (current == this) current = nullptr;
}

SecondRateDialog* SecondRateDialog::Current() { return current; }

void SecondRateDialog::Awake() { current = this; }

bool SecondRateDialog::Initialize(int win) {
  if (win != 0 || ServerSecondRateUseFlg == 0 || SecondAppRateFlg() == 1) return false;
  // The question leads to the store page: where no store link can open (a browser, a desktop
  // without a store) it is not asked. The results were counted all the same.
  if (!CurrentLinkHandler().CanOpen(LinkKind::Market)) {
    Log("SecondRateDialog: no store here, the rating question is not shown");
    return false;
  }
  // Set after the store check, so a device that can not open the store does not use up the
  // question. It stays 1 until RateNeutral, or the back key on the open question, clears it.
  SetSecondAppRateFlg(1);
  Open(dialog1);
  return true;
}

void SecondRateDialog::DialogPositive1() {
  Hide(dialog1);
  if (rateDialog) Open(rateDialog->rateDialog ? rateDialog->rateDialog : &rateDialog->GetNode());
}

void SecondRateDialog::Dialognegative1() {
  Hide(dialog1);
  Open(dialog2);
}

void SecondRateDialog::DialogPositive2() {
  if (!inputField || inputField->GetText().empty()) return;
  Hide(dialog2);
  Open(dialog3);
  // Nobody waits for the reply: the thanks are shown already.
  MG::FeedBack::FeedBackManager::Send(MG::User{}.GenerateId(), 0, inputField->GetText(),
                                      CurrentDevice().AppVersion());
}

// The question's flag stays 1, so a player who cancels the comment is not asked again.
void SecondRateDialog::Dialognegative2() { Hide(dialog2); }
void SecondRateDialog::DialogPositive3() { Hide(dialog3); }
void SecondRateDialog::DialogDebugButton() { Open(dialog1); }

bool SecondRateDialog::BackKey() {
  auto open = [](Node* n) {
    if (!n || !n->ActiveSelf()) return false;
    auto* d = n->GetComponent<DialogOpenClose>();
    // An active dialog with closeFlg set counts as closed already, so a second press does not
    // answer it twice. Without a DialogOpenClose, being active is enough.
    return !d || !d->closeFlg;
  };
  // Later steps are tested before earlier ones, and each is left through the method its button
  // uses, so the same values are stored. The question has no button for later, so its case resets
  // the values itself.
  if (rateDialog && open(rateDialog->rateDialog ? rateDialog->rateDialog : &rateDialog->GetNode())) {
    rateDialog->RateNeutral();
  } else if (open(dialog3)) {
    DialogPositive3();
  } else if (open(dialog2)) {
    Dialognegative2();
  } else if (open(dialog1)) {
    Hide(dialog1);
    SaveData::SetAppRateCount(0);
    SetSecondAppRateFlg(0);
    Store().Flush();
  } else {
    return false;
  }
  return true;
}

void SecondRateDialog::Remap(const CopyContext& ctx) {
  dialog1 = ctx.Map(dialog1);
  dialog2 = ctx.Map(dialog2);
  dialog3 = ctx.Map(dialog3);
  inputField = ctx.Map(inputField);
  rateDialog = ctx.Map(rateDialog);
  secondRateMeesageText = ctx.Map(secondRateMeesageText);
  secondRateButtonYText = ctx.Map(secondRateButtonYText);
  secondRateButtonNoText = ctx.Map(secondRateButtonNoText);
}

bool SecondRateDialog::RateCheck(int result, bool rateFlg) {
  // A threshold of -1 turns the prompt off and, like `rateFlg`, does so before anything is
  // counted.
  if (rateFlg || GeneralController::RateDialogShowCount == -1) return false;
  // A stored counter may be anything, INT_MAX too: it stops there instead of wrapping.
  const auto plusOne = [](int32_t n) { return n < std::numeric_limits<int32_t>::max() ? n + 1 : n; };
  const int32_t count = plusOne(SaveData::AppRateCount());
  SaveData::SetAppRateCount(count);
  SetSecondAppRateCount(plusOne(SecondAppRateCount()));
  Store().Flush();
  // Every result from the threshold on gets past here, not just the one that hits it. With a
  // threshold of 5 and wins required, a lost fifth game is refused by Initialize and a won sixth
  // can still open the question.
  if (count < GeneralController::RateDialogShowCount) return false;
  SecondRateDialog* dialog = Current();
  if (!dialog) dialog = BuildRatePrompt(Scene::Main());
  // With RateDialogShowWin at 0 the result does not matter: 0 is passed, which Initialize takes
  // for a win.
  return dialog->Initialize(GeneralController::RateDialogShowWin != 0 ? result : 0);
}

// --- layout -----------------------------------------------------------------------------------

namespace {

Node* Step(Scene& s, Node* canvas, std::string name, Vec2 size) { return MakeDialog(s, canvas, std::move(name), size); }

}  // namespace

SecondRateDialog* BuildRatePrompt(Scene& s) {
  Node* canvas = s.CreateCanvas("Rate Canvas", 20);
  auto* second = canvas->AddComponent<SecondRateDialog>();
  // Registered here as well as in Awake, so Current() is right as soon as this returns, whenever
  // Awake runs.
  current = second;

  {  // The question.
    Node* d = Step(s, canvas, "Rate Question", {600, 400});
    Node* frame = d->Find("Frame");
    second->secondRateMeesageText = MakeKeyedText(s, frame, "Message", "rate.enjoy", {0, 70}, {520, 150}, 36, Ink);
    second->secondRateMeesageText->bold = true;
    Node* yes = MakeKeyedButton(s, frame, "Yes Button", "rate.yes", {0, -60}, {420, 84}, ButtonKind::Primary, 32);
    Node* no = MakeKeyedButton(s, frame, "No Button", "rate.no", {0, -150}, {420, 88}, ButtonKind::Quiet, 28, true);
    second->secondRateButtonYText = ButtonLabel(yes);
    second->secondRateButtonNoText = ButtonLabel(no);
    // The handlers keep a raw pointer. That holds because the component sits on the canvas above
    // these buttons and lives as long as they do.
    OnClick(yes, [second] { second->DialogPositive1(); });
    OnClick(no, [second] { second->Dialognegative1(); });
    second->dialog1 = d;
  }
  {  // The comment.
    Node* d = Step(s, canvas, "Rate Comment", {640, 560});
    Node* frame = d->Find("Frame");
    MakeKeyedText(s, frame, "Message", "rate.commentPrompt", {0, 200}, {560, 90}, 32, Ink);
    Node* box = MakePanel(s, frame, "Comment Box", {0, 40}, {560, 200}, Paper, 16);
    // The panel is just a background and must not catch the taps meant for the input field laid
    // over it.
    box->GetComponent<Image>()->raycastTarget = false;
    second->inputField = MakeInputField(s, frame, "Comment Input", Localization::GetText("rate.commentHint"), {0, 40},
                                        {540, 190});
    second->inputField->characterLimit = SecondRateDialog::CommentCharacterLimit;
    if (second->inputField->textComponent) {
      second->inputField->textComponent->alignment = TextAnchor::UpperLeft;
      second->inputField->textComponent->fontSize = 28;
    }
    Node* send = MakeKeyedButton(s, frame, "Send Button", "rate.send", {130, -180}, {240, 84}, ButtonKind::Primary, 32);
    Node* cancel = MakeKeyedButton(s, frame, "Cancel Button", "common.cancel", {-130, -180}, {240, 84}, ButtonKind::Quiet,
                                   30, true);
    OnClick(send, [second] { second->DialogPositive2(); });
    OnClick(cancel, [second] { second->Dialognegative2(); });
    second->dialog2 = d;
  }
  {  // Thanks.
    Node* d = Step(s, canvas, "Rate Thanks", {520, 300});
    Node* frame = d->Find("Frame");
    Text* t = MakeKeyedText(s, frame, "Message", "rate.thanks", {0, 50}, {460, 100}, 38, Felt);
    t->bold = true;
    Node* ok = MakeKeyedButton(s, frame, "Ok Button", "common.ok", {0, -80}, {220, 80}, ButtonKind::Primary, 32);
    OnClick(ok, [second] { second->DialogPositive3(); });
    second->dialog3 = d;
  }
  {  // Rate, later, refuse.
    Node* d = Step(s, canvas, "Rate Dialog", {620, 560});
    Node* frame = d->Find("Frame");
    auto* rate = d->AddComponent<RateDialog>();
    rate->rateDialog = d;
    Text* star = MakeText(s, frame, "Stars", "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", {0, 215},
                          {400, 60}, 44, Accent);  // five U+2605
    star->wrap = false;
    // Left empty like the message and the button labels, because OnShow fills them at each
    // opening. The server's wording can be of any length, so title and message may shrink down to
    // their minimum sizes.
    rate->titleText = MakeText(s, frame, "Title", "", {0, 140}, {540, 64}, 38, Felt);
    rate->titleText->bold = true;
    rate->titleText->bestFit = true;
    rate->titleText->minFontSize = 22;
    rate->messageText = MakeText(s, frame, "Message", "", {0, 40}, {540, 130}, 28, Ink);
    rate->messageText->bestFit = true;
    rate->messageText->minFontSize = 18;
    Node* yes = MakePlainButton(s, frame, "Rate Button", {0, -80}, {440, 84}, ButtonKind::Primary, 32);
    Node* later = MakePlainButton(s, frame, "Later Button", {0, -170}, {440, 72}, ButtonKind::Secondary, 28);
    Node* refuse = MakePlainButton(s, frame, "Refuse Button", {0, -245}, {440, 60}, ButtonKind::Quiet, 24, true);
    rate->rateButtonText = ButtonLabel(yes);
    rate->laterButtonText = ButtonLabel(later);
    rate->refuseButtonText = ButtonLabel(refuse);
    OnClick(yes, [rate] { rate->RatePositive(); });
    OnClick(later, [rate] { rate->RateNeutral(); });
    OnClick(refuse, [rate] { rate->RateNegative(); });
    second->rateDialog = rate;
  }
  return second;
}
