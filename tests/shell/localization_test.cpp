/*
 * Checks the text table and the label registry behind Localization: lookup, language fallback,
 * damaged input and the re-texting of labels. Localization keeps its state in static functions, so
 * the fixture resets it before and after a test, or one test's table and labels would show up in
 * the next. A test loads either the shipped table through EnsureLoaded or a small tab-separated
 * string through LoadFromText. It then reads the outcome through GetText, a log capture or a
 * FakeLabel registered by weak reference.
 */
#include "common/localization.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/resources.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {

// A label as the screens have one: alive while its owner holds it.
struct FakeLabel {
  platform::Lifetime<FakeLabel> life{this};
  std::string text = "(unset)";
  // Counts setter calls, which tells a label left alone from one rewritten with the same text.
  int writes = 0;

  // The setter captures this, so it must not run once the label is destroyed; the weak reference
  // passed with it is what reveals that. Two calls on one label share the same life, so they can
  // be recognised as the same label.
  LocalizedLabelRef Ref() {
    return LocalizedLabelRef::Weak(life.Ref(), [this](const std::string& t) {
      text = t;
      ++writes;
    });
  }
};

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override { Localization::Reset(); }
  void TearDown() override { Localization::Reset(); }
  platform::ScopedDebugBuild debug{true};
};

TEST_F(LocalizationTest, ShippedTableHasEveryKeyTheGameAsksForInBothLanguages) {
  ASSERT_FALSE(FindResourceFile("Localization.tsv").empty());
  ASSERT_TRUE(Localization::EnsureLoaded());
  // The order matters as well as the names: the first column is the one an unknown language falls
  // back to.
  EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"Japanese", "English"}));
  std::vector<std::string> keys = {"t10", "t11", "t12", "t13", "t14", "t31", "t32", "t34", "t41", "t42", "t43",
                                   "t46", "t48", "t77", "t78", "t81", "t89", "t91", "t92", "t93", "t95", "t121",
                                   "t103", "t104", "t105", "t106", "t125", "t126", "t127", "t128",
                                   "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k18", "k19", "k20", "k21",
                                   "k22", "k23", "k24", "k25", "exit.message", "exit.quit", "exit.cancel",
                                   "title.game", "title.pieceMove", "title.kifu", "title.setting"};
  // Both ends of these ranges are included, so t56 to t61 and t63 to t71 are checked and t62 is
  // not.
  for (int i = 56; i <= 61; ++i) keys.push_back("t" + std::to_string(i));
  for (int i = 63; i <= 71; ++i) keys.push_back("t" + std::to_string(i));
  for (int i = 97; i <= 100; ++i) keys.push_back("t" + std::to_string(i));
  // The setup panel's odds list has eight entries, d0 to d7, and its handicap list has three,
  // hand0 to hand2.
  for (int i = 0; i <= 7; ++i) keys.push_back("d" + std::to_string(i));
  for (int i = 0; i <= 2; ++i) keys.push_back("hand" + std::to_string(i));
  // GetText gives an empty string for a missing key as well as for an empty cell, so one check per
  // language catches both.
  for (const std::string& key : keys) {
    EXPECT_FALSE(Localization::GetText(key, "Japanese").empty()) << key;
    EXPECT_FALSE(Localization::GetText(key, "English").empty()) << key;
  }
  // Counter suffixes exist but read naturally empty in English ("Moves left: 8").
  EXPECT_TRUE(Localization::HasKey("k27"));
  EXPECT_TRUE(Localization::HasKey("k28"));
  // The space before the number has to come from the k18 text itself, since nothing is added while
  // joining: "Moves left: " + "8" + "".
  EXPECT_EQ(Localization::GetText("k18", "English") + "8" + Localization::GetText("k27", "English"), "Moves left: 8");
  EXPECT_EQ(Localization::GetText("k18", "Japanese") + "8" + Localization::GetText("k27", "Japanese"), "あと8手");
  EXPECT_EQ(Localization::GetText("t10", "English") + "2", "Level 2");
}

TEST_F(LocalizationTest, LookupFollowsTheCurrentLanguageAndFallsBackToTheFirstColumn) {
  // The rows cover one edge each: "short" has no English value, "multi" holds a backslash and an n
  // that must become a line break, and "a" appears twice.
  ASSERT_TRUE(Localization::LoadFromText("key\tJapanese\tEnglish\n"
                                         "a\tあ\tA\n"
                                         "short\tだけ\n"
                                         "multi\t一行目\\n二行目\tfirst\\nsecond\n"
                                         "a\t二つ目\tsecond a\n",
                                         "test"));
  EXPECT_EQ(Localization::MainLanguage(), "Japanese");
  EXPECT_EQ(Localization::GetText("a"), "あ");
  Localization::Initialize("English");
  EXPECT_EQ(Localization::GetText("a"), "A");  // the first entry of a key wins
  EXPECT_EQ(Localization::GetText("multi"), "first\nsecond");
  EXPECT_EQ(Localization::GetText("short"), "");  // an entry with fewer values
  EXPECT_EQ(Localization::GetText("missing"), "");
  EXPECT_EQ(Localization::GetText(""), "");
  EXPECT_EQ(Localization::GetText("A"), "");  // keys are exact
  // An unknown language gets index 0 and so reads the Japanese column. That differs from "short"
  // above, where a known language without a value gives an empty text and no fallback.
  Localization::Initialize("French");
  EXPECT_EQ(Localization::GetLanguageIndex("French"), 0);
  EXPECT_EQ(Localization::GetLanguageIndex("English"), 1);
  EXPECT_EQ(Localization::GetText("a"), "あ");
}

TEST_F(LocalizationTest, DamagedLinesAreLoggedWithTheirLineAndSkipped) {
  struct Case {
    std::string line;
    std::string reason;
  };
  // With two languages in the header, "wide" has one value too many. In "bad", the byte E3 opens a
  // three-byte UTF-8 sequence but a tab follows the second byte.
  const std::vector<Case> cases = {
      {"notab", "no tab-separated text"},
      {"\tno key\tno key", "empty key"},
      {"wide\tx\ty\tz", "more columns than languages"},
      {"bad\t\xE3\x81\tbroken", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    platform::LogCapture log;
    ASSERT_TRUE(Localization::LoadFromText("key\tJapanese\tEnglish\r\nbefore\tまえ\tbefore\r\n" + c.line +
                                               "\r\n# a comment\r\n\r\nafter\tあと\tafter\r\n",
                                           "Localization.tsv"));
    EXPECT_TRUE(log.Contains("Localization.tsv:3: damaged line skipped (" + c.reason + ")"));
    EXPECT_EQ(Localization::GetText("before"), "まえ");
    EXPECT_EQ(Localization::GetText("after"), "あと");  // the line after the damage still loads
  }
}

TEST_F(LocalizationTest, MissingOrEmptyTableKeepsTextsEmptyAndSaysWhy) {
  platform::LogCapture log;
  // The second argument is just a name for the log, which is how a table without a file can still
  // be told apart there.
  EXPECT_FALSE(Localization::LoadFromText("", "empty.tsv"));
  EXPECT_TRUE(log.Contains("empty.tsv: the text table is empty"));
  EXPECT_FALSE(Localization::LoadFromFile("/nonexistent/Localization.tsv"));
  EXPECT_TRUE(log.Contains("cannot open the text table /nonexistent/Localization.tsv"));
}

TEST_F(LocalizationTest, LanguageChangeRetextsEveryRegisteredLabelAtOnce) {
  ASSERT_TRUE(Localization::LoadFromText("key\tJapanese\tEnglish\nplay\t対局\tPlay\nquit\t終了\tQuit\n", "t"));
  FakeLabel shown, hiddenPanel, moved;
  Localization::SetLocalizationText("play", shown.Ref());
  Localization::SetLocalizationText("quit", hiddenPanel.Ref());  // shown once, then its panel hid
  Localization::SetLocalizationText("play", moved.Ref());
  Localization::SetLocalizationText("quit", moved.Ref());  // the same label takes a new key
  EXPECT_EQ(shown.text, "対局");
  EXPECT_EQ(moved.text, "終了");
  // Four registrations but three labels: the second one for moved replaced its first instead of
  // adding to it.
  EXPECT_EQ(Localization::RegisteredLabelCount(), 3);

  {
    // Goes out of scope while still registered, so the language change below must skip it; its
    // setter would write into a destroyed object.
    FakeLabel closedScreen;
    Localization::SetLocalizationText("play", closedScreen.Ref());
  }
  Localization::Initialize("English");
  EXPECT_EQ(shown.text, "Play");
  EXPECT_EQ(hiddenPanel.text, "Quit");
  EXPECT_EQ(moved.text, "Quit");
  EXPECT_EQ(Localization::RegisteredLabelCount(), 3);  // the closed screen's label is gone

  // A label registered in a given language shows that language, whatever the current one is.
  FakeLabel fixed;
  Localization::SetLocalizationText("play", fixed.Ref(), "Japanese");
  EXPECT_EQ(fixed.text, "対局");
  FakeLabel unknown;
  Localization::SetLocalizationText("nothing", unknown.Ref());
  EXPECT_EQ(unknown.text, "");
  Localization::SetLocalizationText("", unknown.Ref());  // an empty key leaves the label alone
  // The text is empty in either case, so the count decides: the unknown key wrote once and the
  // empty key must not add a second write.
  EXPECT_EQ(unknown.writes, 1);
}

TEST_F(LocalizationTest, SaveDataLanguageSettingLoadsTheChosenTable) {
  auto store = platform::MakeMemoryStore();
  // Declared after the store so that it is destroyed first, while the store it points to still
  // exists.
  platform::ScopedService<platform::KeyValueStore> storeService(store.get());
  platform::ScopedService<LanguageLoader> loader(&Localization::Loader());
  ASSERT_TRUE(Localization::EnsureLoaded());
  FakeLabel label;
  Localization::SetLocalizationText("exit.quit", label.Ref());

  SaveData::SetJapanese(false);
  // SetLanguage takes no argument and goes by the stored flag, so SetJapanese has to come first.
  SaveData::SetLanguage();
  EXPECT_EQ(Localization::MainLanguage(), "English");
  EXPECT_EQ(label.text, "Quit");
  SaveData::SetJapanese(true);
  SaveData::SetLanguage();
  EXPECT_EQ(label.text, "終了する");
}

}  // namespace
