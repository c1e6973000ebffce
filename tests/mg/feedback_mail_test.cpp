// The feedback mail: the account completed with the service's domain, the body's lines, and a
// link in which no typed text can add a header, a recipient or a line.
#include "mg/feedback_mail.h"

#include <gtest/gtest.h>

namespace {

using namespace MG::FeedBack;

TEST(FeedBackMail, EscapesEverythingButUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Az09-._~", "Az09-._~"},
      {"a b", "a%20b"},
      {"x&cc=evil@example.com", "x%26cc%3Devil%40example.com"},
      {"line\r\nBcc: y", "line%0D%0ABcc%3A%20y"},
      {"?#%+/", "%3F%23%25%2B%2F"},
      {"不具合", "%E4%B8%8D%E5%85%B7%E5%90%88"},
      {"【】", "%E3%80%90%E3%80%91"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeDataString(c.in), c.out) << c.in;
}

TEST(FeedBackMail, AccountKeepsThePartBeforeTheAtAndGetsTheDomain) {
  const std::string hint = "Your Gmail account, e.g. someone@gmail.com";
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"player", "player@gmail.com"},
      {"player@yahoo.co.jp", "player@gmail.com"},
      {"player@gmail.com", "player@gmail.com"},  // completing twice does not double the domain
      {"a@b@c", "a@gmail.com"},
      {"@gmail.com", std::nullopt},
      {"", std::nullopt},
      {hint, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteAccount(c.in, hint, "gmail.com"), c.out) << c.in;
}

TEST(FeedBackMail, BodyListsTheCategoryAndTheDiagnostics) {
  MailFacts f{"What happened?", "Leave these lines", "p@gmail.com", "", "gen-1", "1.4.0", "Linux 6.1", "Pixel", "English"};
  EXPECT_EQ(ComposeBody(f),
            "What happened?\n\n"
            "---------Leave these lines---------\n\n"
            "Gmail    : p@gmail.com\n"
            "ID       : null \n"
            "UserID   : gen-1\n"
            "Ver      : 1.4.0\n"
            "OS       : Linux 6.1\n"
            "Device   : Pixel\n"
            "Language : English\n");
  f.publicId = "PUB9";
  EXPECT_NE(ComposeBody(f).find("\nID       : PUB9\n"), std::string::npos);
}

TEST(FeedBackMail, LinkEncodesEachPart) {
  EXPECT_EQ(MailLink("support@marrowgate.com", "Tavelon Chess 【x】", "a&b\nc"),
            "mailto:support@marrowgate.com?subject=Tavelon%20Chess%20%E3%80%90x%E3%80%91&body=a%26b%0Ac");
  // A stored address with link syntax in it stays one recipient.
  EXPECT_EQ(MailLink("a?cc=b@c.com", "s", "b"), "mailto:a%3Fcc%3Db@c.com?subject=s&body=b");
}

}  // namespace
