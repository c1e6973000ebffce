// The offers' rules with a fixed clock and the real store counters: dates, language, views before
// the first showing, interval, stop after acceptance, and a spot choosing among its offers.
#include <gtest/gtest.h>

#include <limits>

#include "mg/incentive.h"
#include "mg_fixture.h"
#include "platform/scene/testing.h"

namespace {

using MG::Incentive;
using MG::IncentiveDto;

// Sets only what an offer needs to be eligible, so that a test changes just the field whose rule
// it checks.
IncentiveDto Offer(int id, int spot = 1) {
  IncentiveDto d;
  d.id = id;
  d.spot = spot;
  d.active = true;
  d.url = "https://example.com/offer/" + std::to_string(id);
  return d;
}

class IncentiveRulesTest : public mgtest::MgTest {
 protected:
  IncentiveRulesTest() { clock_.SetNow({2024, 5, 10, 12, 0, 0}); }
  // "x" for a judgement that shows, "." for one that does not.
  std::string Pattern(const IncentiveDto& d, int judgements) {
    std::string out;
    // Each judgement also moves the offer's counters in the store, so a second Pattern on the same
    // offer goes on where the first stopped.
    for (int i = 0; i < judgements; ++i) out += Incentive::Judge(d) ? 'x' : '.';
    return out;
  }
};

TEST_F(IncentiveRulesTest, ViewsBeforeTheFirstShowingAndIntervals) {
  struct Case {
    const char* name;
    int firstView, interval;
    const char* expected;
  };
  const Case cases[] = {
      {"every judgement", 0, 0, "xxxxx"},
      {"two views first", 2, 0, "..xxx"},
      {"interval two", 0, 2, "x..x..x.."},
      {"interval one after a view", 1, 1, ".x.x.x"},
      {"once ever", 0, -1, "x......"},
      {"once after two views", 2, -1, "..x...."},
  };
  // Counters are stored under id and spot, so each case needs an id of its own. With a shared one
  // it would start from the previous case's counts.
  int id = 1;
  for (const Case& c : cases) {
    IncentiveDto d = Offer(id++);
    d.firstView = c.firstView;
    d.interval = c.interval;
    // An interval of N hides N judgements between two showings, and -1 allows a single showing.
    // With firstView 1 and interval 1, judgement 1 is used up as a view, 2 shows, 3 is hidden and
    // 4 shows: ".x.x".
    EXPECT_EQ(Pattern(d, static_cast<int>(std::string(c.expected).size())), c.expected) << c.name;
  }
}

TEST_F(IncentiveRulesTest, CountersLiveInTheStoreUnderTheOffersKeys) {
  IncentiveDto d = Offer(7, 3);
  d.firstView = 1;
  d.interval = 2;
  // Judgement 1 only raises firstViewKey to 1. Judgement 2 shows and leaves intervalKey and
  // lastIntervalKey both at 1. Judgement 3 is hidden and raises intervalKey to 2.
  Pattern(d, 3);
  const std::string base = "MG.Incentive.IncentiveDto.Judge.,id:7,spot:3.";
  EXPECT_EQ(Incentive::GetKey(d, "intervalKey"), base + "intervalKey");
  EXPECT_EQ(Store().GetInt(base + "firstViewKey"), 1);
  EXPECT_EQ(Store().GetInt(base + "lastIntervalKey"), 1);
  EXPECT_EQ(Store().GetInt(base + "intervalKey"), 2);
  // Another run of the app reads the same counters: the next showing is still two judgements on.
  EXPECT_EQ(Pattern(d, 2), ".x");
}

// Counters a damaged store holds: at their limit, or further apart than the interval. The offer
// is then due and its counting starts again, instead of wrapping round.
TEST_F(IncentiveRulesTest, StoredCountersAtTheirLimitStartAgain) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t count, last;
    const char* expected;
  };
  // With interval 2 the third case would normally give "..x", but its count reaches the limit one
  // judgement on, so the offer is due at the second. In the last case 40 is 37 past 3, far more
  // than the interval, so the offer shows at once. After the restart the usual two hidden
  // judgements follow.
  const Case cases[] = {{kMax, -1, "x..x"}, {kMax, kMax - 1, "x..x"}, {kMax - 1, kMax - 1, ".x..x"}, {40, 3, "x..x"}};
  int id = 20;
  for (const Case& c : cases) {
    IncentiveDto d = Offer(id++);
    d.interval = 2;
    Store().SetInt(Incentive::GetKey(d, "intervalKey"), c.count);
    Store().SetInt(Incentive::GetKey(d, "lastIntervalKey"), c.last);
    EXPECT_EQ(Pattern(d, static_cast<int>(std::string(c.expected).size())), c.expected) << c.count << " " << c.last;
  }
}

TEST_F(IncentiveRulesTest, AcceptingStopsOnlyAnOfferMarkedLast) {
  for (bool last : {true, false}) {
    SCOPED_TRACE(last ? "last" : "not last");
    IncentiveDto d = Offer(last ? 20 : 21);
    d.last = last;
    d.interval = 1;
    MG::IncentiveController c;
    c._spot = 1;
    Incentive list;
    list.SetList({d});
    c._incentive = &list;
    ASSERT_TRUE(c.Judge());
    // lastKey is written for both offers, but only the one marked last heeds it. The other keeps
    // its interval of 1: shown by the Judge above, then hidden, shown, hidden, shown.
    c.Last();
    EXPECT_EQ(Store().GetInt(Incentive::GetKey(d, "lastKey")), 1);
    EXPECT_EQ(Pattern(d, 4), last ? "...." : ".x.x");
  }
}

TEST_F(IncentiveRulesTest, DatesAreLocalDateTimes) {
  struct Case {
    const char* start;
    const char* end;
    bool shown;
  };
  // An empty date sets no limit on its side, but one that cannot be read, such as month 13 or 30
  // February, hides the offer instead of being ignored. The clock stands at 12:00:00, so one
  // second outside either end is enough to hide it.
  const Case cases[] = {
      {"", "", true},
      {"2024-05-10 12:00:00", "2024-05-10 12:00:00", true},  // both ends count
      {"2024/05/01", "2024-06-01T00:00", true},
      {"2024-05-10 12:00:01", "", false},
      {"", "2024-05-10 11:59:59", false},
      {"2025-01-01 00:00:00", "2026-01-01 00:00:00", false},
      {"not a date", "", false},
      {"", "2024-13-01 00:00:00", false},
      {"2024-02-30", "", false},
  };
  int id = 100;
  for (const Case& c : cases) {
    IncentiveDto d = Offer(id++);
    d.start = c.start;
    d.end = c.end;
    EXPECT_EQ(Incentive::Judge(d), c.shown) << "[" << c.start << "] to [" << c.end << "]";
  }
  EXPECT_TRUE(log_.Contains("unreadable"));
}

TEST_F(IncentiveRulesTest, LanguageLists) {
  struct Case {
    const char* list;
    const char* device;
    bool shown;
  };
  // Case and blanks do not matter, not even a blank inside a name. A list of exclusions alone
  // admits other languages, but once a plain name is in it the device must match one:
  // "!japanese,english" is hidden on French. A list with only commas names nothing and restricts
  // nothing.
  const Case cases[] = {
      {"", "Japanese", true},
      {"Japanese", "Japanese", true},
      {"English,Japanese", "Japanese", true},
      {"english", "Japanese", false},
      {"!Japanese", "Japanese", false},
      {"!japanese", "English", true},
      {"!japanese,english", "French", false},
      {"!english, Japanese", "Japanese", true},
      {"Chinese Simplified", "ChineseSimplified", true},
      {"\xE3\x80\x80" "japanese", "Japanese", true},  // ideographic space
      {",,", "English", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Incentive::LanguageCheck(c.list, c.device), c.shown) << "[" << c.list << "] on " << c.device;
  }
  device_.language = "Japanese";
  IncentiveDto d = Offer(300);
  d.language = "!Japanese";
  EXPECT_EQ(Pattern(d, 3), "...");
  d.language = "japanese";
  d.active = false;
  EXPECT_EQ(Pattern(d, 2), "..");
}

TEST_F(IncentiveRulesTest, SpotShowsItsHighestOfferAndAdvancesEveryEligibleOne) {
  platform::ScopedHeadlessScene world;
  IncentiveDto low = Offer(3), high = Offer(9), otherSpot = Offer(12, 2);
  low.interval = high.interval = otherSpot.interval = 2;
  Incentive list;
  // Offer 12 heads the sorted list but belongs to spot 2, so spot 1 has to pass over it to reach
  // offer 9.
  list.SetList({low, otherSpot, high});
  ASSERT_EQ(list.IncentiveDtoList.front().id, 12);
  ASSERT_EQ(list.IncentiveDtoList.back().id, 3);

  MG::IncentiveController c;
  c._spot = 1;
  c._incentive = &list;
  platform::Node* listenerNode = world.scene().CreateNode("Listener");
  auto* listener = listenerNode->AddComponent<MG::IncentiveEventBase>();
  c.AddListener(listener);

  ASSERT_TRUE(c.Judge());
  EXPECT_EQ(c.GetIncentiveDto()->id, 9);
  EXPECT_EQ(listener->controller, &c);
  EXPECT_EQ(Store().GetInt(Incentive::GetKey(low, "intervalKey")), 1);
  EXPECT_EQ(Store().GetInt(Incentive::GetKey(high, "intervalKey")), 1);
  EXPECT_FALSE(Store().HasKey(Incentive::GetKey(otherSpot, "intervalKey")));
  EXPECT_FALSE(c.Judge());
  EXPECT_FALSE(c.GetIncentiveDto().has_value());

  // Accepting through the listener marks the chosen offer only.
  c.Judge();
  // This is the fourth judgement of the spot. With interval 2 the pattern is "x..x", so the one
  // before it had to be spent to make offer 9 due again.
  ASSERT_TRUE(c.Judge());
  listener->Last();
  EXPECT_EQ(Store().GetInt(Incentive::GetKey(high, "lastKey")), 1);
  EXPECT_FALSE(Store().HasKey(Incentive::GetKey(low, "lastKey")));

  // A listener whose node is gone is dropped, and an empty list tells nobody.
  platform::Node::Destroy(listenerNode);
  world.Step(1);
  // This judgement falls inside the interval and shows nothing, yet the dead listener must be off
  // the list after it.
  c.Judge();
  EXPECT_TRUE(c._incentiveEventList.empty());
  Incentive empty;
  c._incentive = &empty;
  EXPECT_FALSE(c.Judge());
}

}  // namespace
