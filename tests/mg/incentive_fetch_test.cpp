// The offer list fetched from a loopback server: sorted when it arrives, and a strange reply
// leaving the list and the stored counters as they were.
#include <gtest/gtest.h>

#include "mg/incentive.h"
#include "mg_fixture.h"

namespace {

using MG::Incentive;

constexpr const char* Path = "/Incentive/GetIncentiveList";

class IncentiveFetchTest : public mgtest::MgTest {
 protected:
  // The default offer list is shared by the whole process, so it is emptied before and after each
  // test. A list left behind would make HasDefaultIncentive true before anything is fetched.
  IncentiveFetchTest() { Incentive::ResetDefaultIncentive(); }
  ~IncentiveFetchTest() override { Incentive::ResetDefaultIncentive(); }

  // Fetches and steps until it ended; "success", "failure" or "none".
  std::string Fetch() {
    // Both actions write to this local by reference, so "none" comes back only when neither has
    // run by the time StepUntil returns.
    std::string outcome = "none";
    Incentive::SetDefaultIncentive([&] { outcome = "success"; }, [&] { outcome = "failure"; });
    StepUntil([&] { return outcome != "none"; });
    return outcome;
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (auto& d : Incentive::DefaultIncentive().IncentiveDtoList) ids.push_back(d.id);
    return ids;
  }
};

TEST_F(IncentiveFetchTest, ListArrivesSortedByIdFromHighest) {
  // The ids arrive as 4, 11, 7 and must come out as 11, 7, 4, so below list[0] is offer 11,
  // list[1] offer 7 and list[2] offer 4.
  server_.Reply(Path, R"({"eof":true,"error":"","incentiveList":[
      {"id":4,"spot":1,"active":true,"title":"Puzzle pack","textOk":"Open","url":"https://example.com/p"},
      {"id":11,"spot":2,"active":true,"language":"!japanese","interval":-1,"start":"2024-01-01 00:00:00"},
      {"id":7,"spot":1,"active":false,"firstView":3,"last":true}]})");
  EXPECT_FALSE(Incentive::HasDefaultIncentive());
  ASSERT_EQ(Fetch(), "success");
  EXPECT_TRUE(Incentive::HasDefaultIncentive());
  EXPECT_EQ(Ids(), (std::vector<int>{11, 7, 4}));
  const auto& list = Incentive::DefaultIncentive().IncentiveDtoList;
  EXPECT_EQ(list[0].language, "!japanese");
  EXPECT_EQ(list[0].interval, -1);
  EXPECT_EQ(list[1].firstView, 3);
  EXPECT_TRUE(list[1].last);
  EXPECT_EQ(list[2].url, "https://example.com/p");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Path);
}

TEST_F(IncentiveFetchTest, StrangeRepliesKeepTheListAndTheCounters) {
  server_.Reply(Path, R"({"eof":true,"error":"","incentiveList":[{"id":5,"spot":1,"active":true,"interval":2}]})");
  ASSERT_EQ(Fetch(), "success");
  MG::IncentiveController spot;
  spot._spot = 1;
  // The spot is given no list and judges the default one. The first judgement of a fresh offer
  // with interval 2 shows it and puts its counter at 1, the value the failed replies must leave
  // alone.
  ASSERT_TRUE(spot.Judge());
  const std::string counter = Incentive::GetKey(Incentive::DefaultIncentive().IncentiveDtoList[0], "intervalKey");
  ASSERT_EQ(Store().GetInt(counter), 1);

  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"not found page", 404, "<html>Not Found</html>"},
      {"server error", 500, R"({"eof":true,"error":""})"},
      {"not finished", 200, R"({"eof":false,"incentiveList":[]})"},
      {"error reported", 200, R"({"eof":true,"error":"maintenance","incentiveList":[]})"},
      {"cut short", 200, R"({"eof":true,"error":"","incentiveList":[{"id":9,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Reply(Path, c.body, c.status);
    EXPECT_EQ(Fetch(), "failure");
    EXPECT_EQ(Ids(), (std::vector<int>{5}));
    EXPECT_EQ(Store().GetInt(counter), 1);
    // Offer 9 stands only in the reply that is cut short. A key under its id would mean that part
    // of that list had been taken in and judged.
    EXPECT_FALSE(Store().HasKey("MG.Incentive.IncentiveDto.Judge.,id:9,spot:1.intervalKey"));
  }
  EXPECT_TRUE(Incentive::HasDefaultIncentive());

  // The reader skips fields of the wrong type, as it does for every reply: what arrives is an
  // offer that is not active, or no offer, and the spot shows nothing and counts nothing.
  for (const char* body : {R"({"eof":true,"error":"","incentiveList":[{"id":"nine","spot":[1],"active":"yes"}]})",
                           R"({"eof":true,"error":"","incentiveList":"none"})"}) {
    SCOPED_TRACE(body);
    server_.Reply(Path, body);
    EXPECT_EQ(Fetch(), "success");
    // The false result alone would not prove that offer 5 is gone, since with interval 2 its
    // second judgement shows nothing either. That judgement would raise the counter to 2, however,
    // so the 1 below shows that the old offer was not judged.
    EXPECT_FALSE(spot.Judge());
    EXPECT_EQ(Store().GetInt(counter), 1);
  }
}

TEST_F(IncentiveFetchTest, UnansweredRequestEndsInFailureAfterItsTimeLimit) {
  server_.Set(Path, mgtest::LoopbackServer::Route{200, R"({"eof":true,"incentiveList":[]})", true});
  std::string outcome = "none";
  Incentive::SetDefaultIncentive([&] { outcome = "success"; }, [&] { outcome = "failure"; });
  ASSERT_TRUE(WaitArrived(1));
  // The clock jumps only once the request has reached the server, so the limit runs out on a
  // request that is truly waiting for its reply.
  clock_.Advance(31.0);
  StepUntil([&] { return outcome != "none"; });
  EXPECT_EQ(outcome, "failure");
  EXPECT_FALSE(Incentive::HasDefaultIncentive());
  server_.Release();
}

}  // namespace
