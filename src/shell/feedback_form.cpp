/*
 * Runs the contact form from its layout to the finished mail link. BuildFeedBackForm creates the
 * controls, hands them to a FeedBackManager and connects the buttons. OnShow refills the texts and
 * the category list, which OpenMailer later searches for the chosen category's description.
 * OpenMailer completes the typed account, gathers the diagnostic facts and passes one link to the
 * system's link handler. An account that cannot be completed ends in a short-lived error label
 * instead.
 */
#include "shell/feedback_form.h"

#include "common/dialog.h"
#include "common/localization.h"
#include "common/shell_style.h"
#include "mg/feedback_mail.h"
#include "mg/user.h"
#include "platform/device.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"
#include "shell/panel_kit.h"

using namespace platform;
using namespace shell_style;

// Leaves out gmailErrorTimer and routines_, so a copy starts with no running timer of the
// original's. The copied pointers still name the original's nodes until Remap replaces them.
FeedBackManager::FeedBackManager(const FeedBackManager& o)
    : ComponentOf<FeedBackManager>(o),
      mailObject(o.mailObject),
      dropdown(o.dropdown),
      gmailInputField(o.gmailInputField),
      defaultLabel(o.defaultLabel),
      errorLabel(o.errorLabel),
      popUpList(o.popUpList),
      descriptionList(o.descriptionList),
      dropDownIndex(o.dropDownIndex),
      nowSelectToggleIndex(o.nowSelectToggleIndex) {}

std::string FeedBackManager::MailAddress() {
  KeyValueStore& store = Service<KeyValueStore>::Get();
  if (!store.HasKey(MailAddressKey)) return DefaultMailAddress;
  return store.GetString(MailAddressKey, DefaultMailAddress);
}

// Nothing is put between the two parts: a space or line break before the example has to come from
// the text itself.
std::string FeedBackManager::HintText() const { return Localization::GetText("t91") + ExampleAccount; }

void FeedBackManager::OnShow() {
  // The two lists run in parallel: the description at a position belongs to the category at the
  // same position. Add or reorder entries in both.
  popUpList = {Localization::GetText("t77"), Localization::GetText("t78")};
  descriptionList = {Localization::GetText("t93"), Localization::GetText("t95")};
  if (defaultLabel) defaultLabel->text = HintText();
  gmailErrorTimer.Stop();
  if (errorLabel) errorLabel->SetActive(false);
  if (dropdown) {
    dropdown->ClearOptions();
    dropdown->AddOptions(popUpList);
    // Refilling the list must not lose the player's category, so the remembered index is selected
    // again, without running DropDownChange.
    dropdown->SetValueWithoutNotify(dropDownIndex);
    dropdown->RefreshShownValue();
  }
}

void FeedBackManager::DropDownChange() {
  if (dropdown) dropDownIndex = dropdown->Value();
}

// Each failure restarts the countdown. With 2 seconds to show, a second failure 1.5 seconds after
// the first keeps the label up until 3.5 seconds, where the first timer would have hidden it at 2.
void FeedBackManager::ShowError() {
  if (errorLabel) errorLabel->SetActive(true);
  gmailErrorTimer.Stop();
  gmailErrorTimer = routines_.Start(HideErrorLater());
}

Routine FeedBackManager::HideErrorLater() {
  co_await WaitForSeconds{ErrorShowSeconds};
  if (errorLabel) errorLabel->SetActive(false);
}

void FeedBackManager::OpenMailer() {
  if (!gmailInputField) {
    ShowError();
    return;
  }
  auto account = MG::FeedBack::CompleteAccount(gmailInputField->GetText(), HintText(), MailDomain);
  if (!account) {
    // Without a usable account the form stops here: no link is built and the typed text stays as
    // it was.
    ShowError();
    return;
  }
  // The player sees the address the mail will name.
  gmailInputField->SetTextWithoutNotify(*account);

  std::string subject = CurrentDevice().ProductName();
  std::string caption;
  if (dropdown) {
    // The category is read as the text on display, which then serves both the subject and the
    // search for its description. With a product name of "Chess" and the category "Bug" the
    // subject is "Chess 【Bug】".
    caption = dropdown->captionText ? dropdown->captionText->text : "";
    subject += " 【" + caption + "】";
  }
  std::string description;
  // The first category equal to the caption wins, and the search ends with the shorter list.
  // Without a match the description stays empty and the mail is still composed.
  for (size_t i = 0; i < popUpList.size() && i < descriptionList.size(); ++i) {
    if (popUpList[i] == caption) {
      description = descriptionList[i];
      break;
    }
  }
  MG::FeedBack::MailFacts facts;
  facts.description = description;
  facts.cautionText = Localization::GetText("t92");
  facts.account = *account;
  facts.publicId = SaveData::PublicId();
  facts.generateId = MG::User{}.GenerateId();
  Device& device = CurrentDevice();
  facts.appVersion = device.AppVersion();
  facts.operatingSystem = device.OperatingSystem();
  facts.deviceModel = device.DeviceModel();
  facts.language = device.SystemLanguage();
  const std::string link = MG::FeedBack::MailLink(MailAddress(), subject, MG::FeedBack::ComposeBody(facts));
  // A refused link is only logged; the form stays open with its contents.
  if (!CurrentLinkHandler().OpenLink(link)) Log("FeedBackManager: no mail app took the feedback mail");
}

// Turns the copied pointers into those of the copy's own controls. A new pointer to a node or
// component needs a line here and in the copy constructor.
void FeedBackManager::Remap(const CopyContext& ctx) {
  mailObject = ctx.Map(mailObject);
  dropdown = ctx.Map(dropdown);
  gmailInputField = ctx.Map(gmailInputField);
  defaultLabel = ctx.Map(defaultLabel);
  errorLabel = ctx.Map(errorLabel);
}

ContactForm BuildFeedBackForm(Scene& s, Node* canvas) {
  // The way in: a quiet link at the foot of the screen, under the form when that is open.
  Node* open = MakeKeyedButton(s, canvas, "Contact Button", "title.contact", {250, -590}, {180, 88}, ButtonKind::Quiet, 24);
  const DialogNodes nodes = MakeDialogNodes(s, canvas, "Contact Form", {660, 720});
  Node* dialog = nodes.root;
  Node* frame = nodes.frame;
  auto* form = dialog->AddComponent<FeedBackManager>();
  form->mailObject = dialog;
  Text* heading = MakeKeyedText(s, frame, "Heading", "feedback.title", {0, 300}, {560, 64}, 42, Felt);
  heading->bold = true;
  MakeKeyedText(s, frame, "Category Label", "feedback.category", {0, 215}, {580, 44}, 28, InkSoft);
  form->dropdown = panel_kit::MakeChoiceList(s, frame, "Category Dropdown", {0, 150}, {580, 88});
  form->dropdown->onValueChanged.AddListener([form](int) { form->DropDownChange(); });
  MakeKeyedText(s, frame, "Account Label", "feedback.account", {0, 65}, {580, 44}, 28, InkSoft);
  Node* box = MakePanel(s, frame, "Account Box", {0, 0}, {580, 92}, Paper, 16);
  box->GetComponent<Image>()->raycastTarget = false;
  form->gmailInputField = MakeInputField(s, frame, "Gmail Input", "", {0, 0}, {560, 88});
  form->gmailInputField->characterLimit = 64;
  // The hint is the field's own placeholder, so OnShow can write the example account straight into
  // the empty input.
  form->defaultLabel = form->gmailInputField->placeholder;
  Text* error = MakeKeyedText(s, frame, "Error Label", "feedback.error", {0, -70}, {580, 44}, 26, Color::Rgb(190, 60, 50));
  form->errorLabel = &error->GetNode();
  MakeKeyedText(s, frame, "Note", "feedback.note", {0, -150}, {580, 100}, 24, InkSoft);
  Node* send = MakeKeyedButton(s, frame, "Send Button", "feedback.send", {130, -280}, {260, 88}, ButtonKind::Primary, 32);
  Node* close = MakeKeyedButton(s, frame, "Close Button", "common.close", {-150, -280}, {220, 88}, ButtonKind::Quiet, 30,
                                true);
  send->GetComponent<Button>()->onClick.AddListener([form] { form->OpenMailer(); });
  auto* d = dialog->GetComponent<DialogOpenClose>();
  close->GetComponent<Button>()->onClick.AddListener([d] { d->Close(); });

  open->GetComponent<Button>()->onClick.AddListener([d] { d->Open(); });
  // The dialog's root is not returned separately; it is reachable as the form's mailObject.
  return {form, open, frame};
}
