// Which entry serves a placement: weighted chance in list order, and the language filter.
#include "mg/ad_fixture.h"

namespace adtest {
namespace {

using MG::Ad::AdManager;
using MG::Ad::AdParameter;

struct WeightCase {
  std::vector<int> percents;
  // Expected share of draws per entry, then of no entry, in percent.
  std::vector<double> expected;
};

class WeightTest : public AdTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(WeightTest, EntriesAreChosenWithTheirChanceOfTheRemainingShare) {
  const WeightCase& c = GetParam();
  std::vector<AdParameter> list;
  // Ids run from 1 in list order, so id - 1 is the index of the counter. The extra counter at the
  // end takes the draws that chose nothing.
  for (size_t i = 0; i < c.percents.size(); ++i) list.push_back(Entry(static_cast<int>(i + 1), 7, 0, c.percents[i]));
  UseConfiguration(list);
  // With 20000 draws a share near 31 percent has a standard error of about 0.33 points, so the
  // tolerance of 1.5 leaves ample room.
  constexpr int Draws = 20000;
  std::vector<int> counts(c.percents.size() + 1, 0);
  for (int i = 0; i < Draws; ++i) {
    auto chosen = AdManager::Judge(7);
    ++counts[chosen ? static_cast<size_t>(chosen->id - 1) : c.percents.size()];
  }
  for (size_t i = 0; i < counts.size(); ++i)
    EXPECT_NEAR(100.0 * counts[i] / Draws, c.expected[i], 1.5) << "outcome " << i;
}

// r is drawn from [0, share) and an entry wins when r <= percent, so a weight of 30 of 100 wins
// 31 draws in 100.
INSTANTIATE_TEST_SUITE_P(Shares, WeightTest,
                         ::testing::Values(WeightCase{{30, 70}, {31.0, 69.0, 0.0}},
                                           WeightCase{{30, 50}, {31.0, 69.0 * 51.0 / 70.0, 69.0 * 19.0 / 70.0}},
                                           WeightCase{{100}, {100.0, 0.0}}));

TEST_F(AdTest, SelectionSkipsInactiveOtherSpotsAndOtherLanguagesAndRepeatsWithTheSameSeed) {
  device_.language = "Japanese";
  // The first three entries each fail for one reason: inactive, another spot, another language.
  // The fourth matches although its filter is in lower case and the device says "Japanese".
  UseConfiguration({Entry(1, 3, 0, 100, "", false), Entry(2, 4, 0, 100), Entry(3, 3, 0, 100, "english"),
                    Entry(4, 3, 1, 100, "japanese")});
  for (int i = 0; i < 50; ++i) {
    auto chosen = AdManager::Judge(3);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, 4);
  }
  EXPECT_FALSE(AdManager::Judge(5));

  // The weights add up to 80, so some draws choose nothing and the sequence holds zeros as well as
  // both ids.
  UseConfiguration({Entry(1, 1, 0, 40), Entry(2, 1, 1, 40)});
  auto draw = [] {
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(AdManager::Judge(1) ? AdManager::Judge(1)->id : 0);
    return ids;
  };
  // Judge draws from the random service, which is this object, so seeding it fixes the whole
  // sequence.
  random_.Seed(99);
  const auto first = draw();
  random_.Seed(99);
  EXPECT_EQ(draw(), first);
}

TEST_F(AdTest, NoConfigurationOrAnEmptyListChoosesNothing) {
  // The fixture has just reset the module, so there is no configuration at all here. The second
  // check has one with nothing in it.
  EXPECT_FALSE(AdManager::Judge(1));
  UseConfiguration({});
  EXPECT_FALSE(AdManager::Judge(1));
}

TEST_F(AdTest, WeightsOverAHundredAreLogged) {
  UseConfiguration({Entry(1, 1, 0, 50), Entry(2, 1, 0, 50)});
  // Exactly 100 is still within bounds. Many draws are made because the entries are tried in
  // order: with 60 and 60 the second is reached only when the first loses, about 39 draws in 100.
  for (int i = 0; i < 200; ++i) AdManager::Judge(1);
  EXPECT_FALSE(log_.Contains("percent が 0..100 に収まっていません"));
  UseConfiguration({Entry(1, 1, 0, 60), Entry(2, 1, 0, 60)});
  for (int i = 0; i < 200; ++i) AdManager::Judge(1);
  EXPECT_TRUE(log_.Contains("percent が 0..100 に収まっていません"));
}

struct LanguageCase {
  const char* filter;
  const char* device;
  bool passes;
};

// Needs no ad fixture: the filter and the device language are both passed in, and the test reads
// no module state.
class LanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageTest, FilterAgainstTheDeviceLanguage) {
  const LanguageCase& c = GetParam();
  // The rows fix how plain names are read. Case and spaces around a name do not matter, one
  // matching name is enough, and a filter without any name, such as ",,", lets every language
  // pass.
  EXPECT_EQ(AdParameter::JudgeLanguage(c.filter, c.device), c.passes) << '"' << c.filter << "\" on " << c.device;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, LanguageTest,
    ::testing::Values(LanguageCase{"", "Japanese", true}, LanguageCase{"english,japanese", "Japanese", true},
                      LanguageCase{"english", "Japanese", false}, LanguageCase{"!japanese", "Japanese", true},
                      LanguageCase{"English, Japanese", "Japanese", true}, LanguageCase{",,", "English", true},
                      LanguageCase{"french,!japanese", "Japanese", false}, LanguageCase{"JAPANESE", "Japanese", true},
                      LanguageCase{"japanese", "English", false}));

TEST_F(AdTest, LanguageTestIsWorkedOutOnceAndKept) {
  device_.language = "English";
  AdParameter entry = Entry(1, 1, 0, 100, "english");
  EXPECT_TRUE(entry.JudgeLanguage());
  device_.language = "Japanese";
  // The device now speaks Japanese and the entry asks for English, yet the answer stays true
  // because the first result is kept in the entry. A test that changes the language needs a fresh
  // entry.
  EXPECT_TRUE(entry.JudgeLanguage());
  EXPECT_EQ(entry._judgeLanguage, std::optional<bool>(true));
}

}  // namespace
}  // namespace adtest
