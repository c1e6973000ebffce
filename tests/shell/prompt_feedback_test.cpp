// The contact form on the title: the mail link handed to the link handler, the completed account,
// the error line's two seconds, and the category in subject and body.
#include <gtest/gtest.h>

#include "mg/feedback_mail.h"
#include "prompt_fixture.h"
#include "records/save_data.h"
#include "shell/feedback_form.h"

namespace {

using prompt_test::PromptTest;

class FeedBackFormTest : public PromptTest {
 protected:
  // Gives the device and the generated id fixed values that the expected mail body repeats, then
  // opens the form from the title. The ASSERTs stop a test whose form is absent before it uses the
  // null pointer.
  void SetUp() override {
    device.model = "Pixel 8";
    device.operatingSystem = "Android OS 14";
    device.language = "English";
    store->SetString("MG.User.UserManager.GenerateIdKey", "gen-7");
    Open("Title");
    Click("Contact Button");
    world.Step(1);
    form = scene().FindFirst<FeedBackManager>(true);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Shown("Contact Form"));
  }
  void Type(const std::string& text) { form->gmailInputField->SetText(text); }
  void Send() { ClickIn("Contact Form", "Frame/Send Button"); }
  bool ErrorShown() { return form->errorLabel->ActiveSelf(); }
  // Turns percent escapes back into bytes, so "%40" becomes "@". A "%" without two characters
  // after it is copied as it stands; two that do not start with a hex digit would make stoi throw.
  std::string Decoded(const std::string& link) {
    std::string out;
    for (size_t i = 0; i < link.size(); ++i) {
      if (link[i] == '%' && i + 2 < link.size()) {
        out.push_back(static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(link[i]);
      }
    }
    return out;
  }

  FeedBackManager* form = nullptr;
};

TEST_F(FeedBackFormTest, MailLinkCarriesTheCategoryAccountAndDiagnostics) {
  SaveData::SetPublicId("PUB-1");
  Type("player.one@yahoo.co.jp");
  Send();
  // The typed domain is replaced, not extended, and the completed address is written back into the
  // field. That is why a second send starts from an address that already ends in gmail.com.
  EXPECT_EQ(form->gmailInputField->GetText(), "player.one@gmail.com");
  ASSERT_EQ(links.opened.size(), 1u);
  const std::string subject = "Tavelon Chess 【" + Localization::GetText("t77") + "】";
  const std::string body = Localization::GetText("t93") + "\n\n---------" + Localization::GetText("t92") +
                           "---------\n\n"
                           "Gmail    : player.one@gmail.com\n"
                           "ID       : PUB-1\n"
                           "UserID   : gen-7\n"
                           "Ver      : 1.4.0\n"
                           "OS       : Android OS 14\n"
                           "Device   : Pixel 8\n"
                           "Language : English\n";
  // Subject and body are escaped separately, so the "?", "&" and "=" that structure the link stay
  // the only unescaped ones.
  EXPECT_EQ(links.opened[0], "mailto:support@marrowgate.com?subject=" + MG::FeedBack::EscapeDataString(subject) +
                                 "&body=" + MG::FeedBack::EscapeDataString(body));

  // Sent again, the domain is not doubled.
  Send();
  ASSERT_EQ(links.opened.size(), 2u);
  EXPECT_EQ(links.opened[1], links.opened[0]);
}

TEST_F(FeedBackFormTest, SecondCategoryAndNoPublicIdAndAStoredAddress) {
  store->SetString("ContactManager.MailAddressKey", "help@example.org");
  form->dropdown->SetValue(1);
  // Setting the dropdown's value must reach the form's own index, from which the category texts
  // t78 and t95 follow instead of t77 and t93.
  EXPECT_EQ(form->dropDownIndex, 1);
  Type("someone");
  Send();
  ASSERT_EQ(links.opened.size(), 1u);
  const std::string link = links.opened[0];
  EXPECT_EQ(link.rfind("mailto:help@example.org?subject=", 0), 0u) << link;
  const std::string text = Decoded(link);
  EXPECT_NE(text.find("【" + Localization::GetText("t78") + "】&body=" + Localization::GetText("t95") + "\n\n"),
            std::string::npos)
      << text;
  // With no public id the line reads "null" followed by a space, and that space is part of the
  // expected text.
  EXPECT_NE(text.find("\nID       : null \n"), std::string::npos) << text;
}

TEST_F(FeedBackFormTest, TypedTextCannotAddRecipientsOrHeaders) {
  Type("x&cc=boss@corp.com\r\nBcc: all@corp.com");
  Send();
  ASSERT_EQ(links.opened.size(), 1u);
  const std::string& link = links.opened[0];
  // One "?" and one "&" of the link's own, no line break and no further "@" outside the address.
  EXPECT_EQ(std::count(link.begin(), link.end(), '?'), 1);
  EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1);
  EXPECT_EQ(std::count(link.begin(), link.end(), '@'), 1);
  EXPECT_EQ(link.find_first_of("\r\n "), std::string::npos);
  // The input is cut at its first "@", which drops the line break and the second address. The
  // "&cc=" before it survives, but only as escaped text in the body.
  EXPECT_NE(Decoded(link).find("Gmail    : x&cc=boss@gmail.com\n"), std::string::npos);
}

TEST_F(FeedBackFormTest, MissingAccountShowsTheErrorForTwoSecondsAndSendsNothing) {
  EXPECT_FALSE(ErrorShown());
  // Three inputs that hold no account: nothing at all, a domain with no name before it, and the
  // field's own hint.
  for (const std::string& bad : {std::string(""), std::string("@gmail.com"), form->HintText()}) {
    SCOPED_TRACE(bad);
    Type(bad);
    Send();
    EXPECT_TRUE(ErrorShown());
  }
  EXPECT_TRUE(links.opened.empty());
  // Pressed again after 1.5 s, the line stays for two seconds from then.
  world.Step(90);
  // At 60 steps a second, the 90 steps on either side of this press make 3 s since the last bad
  // input. The line is still shown then only because this press restarted its two seconds.
  Send();
  world.Step(90);
  EXPECT_TRUE(ErrorShown());
  // 90 and 35 steps make 125, just over the 120 that two seconds take.
  world.Step(35);
  EXPECT_FALSE(ErrorShown());
}

}  // namespace
