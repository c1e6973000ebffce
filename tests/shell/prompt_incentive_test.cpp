// The server's offer on the title: shown when its spot's rules choose it, its link opened when
// accepted, and the acceptance stored.
#include <gtest/gtest.h>

#include "mg/incentive.h"
#include "prompt_fixture.h"
#include "shell/incentive_manager.h"

namespace {

using prompt_test::PromptTest;

// The offer list is shared by the whole process, so it is emptied before and after each test.
// Otherwise a list set by one test would count as already arrived in the next.
class OfferDialogTest : public PromptTest {
 protected:
  OfferDialogTest() { MG::Incentive::ResetDefaultIncentive(); }
  ~OfferDialogTest() override { MG::Incentive::ResetDefaultIncentive(); }

  // Builds an active offer that differs from others only in id, spot and the last mark, so a test
  // can build an equal one again to look up its key.
  static MG::IncentiveDto Offer(int id, int spot, bool last) {
    MG::IncentiveDto d;
    d.id = id;
    d.spot = spot;
    d.active = true;
    d.last = last;
    d.title = "<b>Puzzle week</b>";
    d.message = "Ten new puzzles";
    d.textOk = "Show me";
    d.textNg = "No thanks";
    d.url = "https://example.com/puzzles";
    return d;
  }
  bool DialogShown() { return Shown("Incentive Dialog"); }
  // The title also asks for the app settings; these are the requests for the offer list.
  std::vector<platform::HttpRequest> OfferRequests() {
    std::vector<platform::HttpRequest> out;
    for (const auto& r : http.requests)
      if (r.url == "http://127.0.0.1:9/Incentive/GetIncentiveList") out.push_back(r);
    return out;
  }
};

TEST_F(OfferDialogTest, TitleAsksForTheListWhenNoneHasArrived) {
  Open("Title");
  const auto asked = OfferRequests();
  // With no reply body set, the recording client refuses the request. One request is made, and
  // without a list no dialog opens.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].post);
  EXPECT_FALSE(DialogShown());
}

TEST_F(OfferDialogTest, ListArrivingAfterTheTitleOpensShowsTheOfferAndIsFetchedAgainOnEveryVisit) {
  // The reply has to be set before the title opens, because the recording client answers as soon
  // as a request starts. Both offers fit the spot, and the one with id 3 is expected.
  http.replyBody = R"({"eof":true,"error":"","incentiveList":[
      {"id":2,"spot":1,"active":true,"interval":0,"title":"Old","url":"https://example.com/old"},
      {"id":3,"spot":1,"active":true,"interval":0,"title":"New","textOk":"Go","url":"https://example.com/new"}]})";
  Open("Title");
  world.Step(2);
  // Requests pile up in the recorder and are not cleared between visits, so the totals 1, 2 and 3
  // mean one request for each visit.
  ASSERT_EQ(OfferRequests().size(), 1u);
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(TextIn("Incentive Dialog", "Frame/Ribbon/Title"), "New");
  // The next visit asks again and judges what the server says now.
  http.replyBody = R"({"eof":true,"error":"","incentiveList":[
      {"id":4,"spot":1,"active":true,"interval":0,"title":"Newer","url":"https://example.com/newer"}]})";
  Open("Title");
  world.Step(2);
  EXPECT_EQ(OfferRequests().size(), 2u);
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(TextIn("Incentive Dialog", "Frame/Ribbon/Title"), "Newer");
  // A withdrawn offer is no longer shown.
  http.replyBody = R"({"eof":true,"error":"","incentiveList":[]})";
  Open("Title");
  world.Step(2);
  EXPECT_EQ(OfferRequests().size(), 3u);
  EXPECT_FALSE(DialogShown());
}

TEST_F(OfferDialogTest, ChosenOfferIsShownAsPlainTextAndAcceptedOnce) {
  // Offer 6 belongs to spot 9, so the title has to pass over it even though it is active.
  MG::Incentive::DefaultIncentive().SetList({Offer(5, IncentiveManager2::TitleSpot, true), Offer(6, 9, true)});
  Open("Title");
  auto* dialog = scene().FindFirst<IncentiveManager2>(true);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->JudgeAndShow());
  world.Step(1);
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(dialog->GetIncentiveDto()->id, 5);
  // The tags must appear literally: text from the server is displayed, not read as markup.
  EXPECT_EQ(TextIn("Incentive Dialog", "Frame/Ribbon/Title"), "<b>Puzzle week</b>");
  EXPECT_EQ(TextIn("Incentive Dialog", "Frame/Message"), "Ten new puzzles");
  EXPECT_EQ(TextIn("Incentive Dialog", "Frame/Yes Button"), "Show me");
  EXPECT_EQ(TextIn("Incentive Dialog", "Frame/No Button"), "No thanks");
  ClickIn("Incentive Dialog", "Frame/Yes Button");
  Settle();
  EXPECT_FALSE(DialogShown());
  EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.com/puzzles"}));
  // The key is worked out from an equal offer built afresh, which shows that it depends on the
  // offer's values and not on the object shown.
  EXPECT_EQ(store->GetInt(MG::Incentive::GetKey(Offer(5, 1, true), "lastKey")), 1);
  // Accepted and marked last: never again.
  EXPECT_FALSE(dialog->JudgeAndShow());
}

TEST_F(OfferDialogTest, DeclineClosesAndALinkTheSystemRefusesOpensNothing) {
  // Not marked last and with no waiting interval, so declining it must leave it free to be shown
  // again.
  MG::IncentiveDto d = Offer(8, IncentiveManager2::TitleSpot, false);
  d.url = "file:///etc/passwd";
  MG::Incentive::DefaultIncentive().SetList({d});
  Open("Title");
  auto* dialog = scene().FindFirst<IncentiveManager2>(true);
  ASSERT_TRUE(dialog->JudgeAndShow());
  ClickIn("Incentive Dialog", "Frame/No Button");
  Settle();
  EXPECT_FALSE(DialogShown());
  // Declining stores no acceptance, which is why the next JudgeAndShow still chooses the same
  // offer.
  EXPECT_FALSE(store->HasKey(MG::Incentive::GetKey(d, "lastKey")));
  ASSERT_TRUE(dialog->JudgeAndShow());
  ClickIn("Incentive Dialog", "Frame/Yes Button");
  // Pressing Yes does pass the link on, but the handler turns it down: it lands in refused, and
  // opened stays empty.
  EXPECT_TRUE(links.opened.empty());
  EXPECT_EQ(links.refused, (std::vector<std::string>{"file:///etc/passwd"}));
}

}  // namespace
