#pragma once
// The contact form: the player picks a category and types the mail account; the form composes a
// mail to the support address with the diagnostic lines and hands it to the mail app.
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class FeedBackManager : public platform::ComponentOf<FeedBackManager> {
 public:
  static constexpr std::string_view MailAddressKey = "ContactManager.MailAddressKey";
  static constexpr double ErrorShowSeconds = 2.0;
  // Settings of the form: where mail goes while the store names no address, the mail service's
  // domain added to the account, and the example shown in the hint.
  static inline std::string DefaultMailAddress = "support@marrowgate.com";
  static inline std::string MailDomain = "gmail.com";
  static inline std::string ExampleAccount = "tavelon.chess@gmail.com";

  platform::Node* mailObject = nullptr;
  platform::Dropdown* dropdown = nullptr;
  platform::InputField* gmailInputField = nullptr;
  platform::Text* defaultLabel = nullptr;
  platform::Node* errorLabel = nullptr;
  platform::RoutineHandle gmailErrorTimer;

  std::vector<std::string> popUpList;
  std::vector<std::string> descriptionList;
  int dropDownIndex = 0;
  int nowSelectToggleIndex = 0;

  // The support address: the stored one, else DefaultMailAddress.
  static std::string MailAddress();

  FeedBackManager() = default;
  FeedBackManager(const FeedBackManager& o);

  // Texted again each time the form opens, so a language change reaches it.
  void OnShow() override;
  void OpenMailer();
  void DropDownChange();
  void OnValueChengeToggle(int index) { nowSelectToggleIndex = index; }
  void OnValueChangedDropDown(int) {}
  void OnValueChangedInputField(const std::string&) {}
  void Remap(const platform::CopyContext& ctx) override;

  // The hint text of the input.
  std::string HintText() const;

 private:
  void ShowError();
  platform::Routine HideErrorLater();
  platform::RoutineScope routines_;
};

// Builds the contact form (hidden) and a small "contact us" button that opens it.
struct ContactForm {
  FeedBackManager* form;
  platform::Node* button;
  platform::Node* frame;  // the form's card
};
ContactForm BuildFeedBackForm(platform::Scene& s, platform::Node* canvas);
