// Every text key the lessons hand to the view has a Japanese and an English text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "lessons/beginner_lesson.h"

namespace {

// Reads tab-separated rows into key -> (Japanese, English). The environment variable wins over the
// compiled-in macro of the same name. A file that can't be opened yields an empty map, which the
// caller must check for.
std::map<std::string, std::pair<std::string, std::string>> ReadTable() {
  const char* dir = std::getenv("TAVELON_SOURCE_DIR");
  std::ifstream in(std::string(dir ? dir : TAVELON_SOURCE_DIR) + "/resources/Localization.tsv");
  std::map<std::string, std::pair<std::string, std::string>> table;
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('\t');
    // With no first tab, b takes npos too; searching from a + 1 would wrap round to 0 and scan
    // from the start.
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    // For "k1\tJ\tE", a is 2 and b is 4, giving "k1", "J" and "E". A repeated key keeps its last
    // row.
    table[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
  }
  return table;
}

TEST(LessonTexts, EveryKeyHasBothLanguages) {
  const auto table = ReadTable();
  ASSERT_FALSE(table.empty()) << "text table not found";
  std::vector<std::string> keys = {"k18", "k27", "k21", "k28", "t34"};
  // Why a lesson was not passed.
  for (const char* why : {"resigned", "mateNotStalemate", "notStalemate", "kingMoved", "rooksMoved", "enpassantMissed",
                          "enpassantTooLate", "enpassantGone"})
    keys.push_back(std::string("lesson.why.") + why);
  for (BeginnerType t : {BeginnerType::PieveMove, BeginnerType::NormalRule, BeginnerType::Promotion,
                         BeginnerType::Enpassant, BeginnerType::Castling, BeginnerType::Stalemate}) {
    const BeginnerLessonText* text = FindBeginnerLessonText(t);
    ASSERT_NE(text, nullptr) << static_cast<int>(t);
    // An empty key means the lesson has no such text and is skipped. A null one would crash here.
    for (const char* key : {text->ruleEffectKey, text->ruleButtonKey, text->ruleKey})
      if (*key) keys.emplace_back(key);
  }
  EXPECT_EQ(FindBeginnerLessonText(BeginnerType::None), nullptr);
  EXPECT_EQ(FindBeginnerLessonText(BeginnerType::Clear), nullptr);
  for (const std::string& key : keys) {
    const auto it = table.find(key);
    // Stops the test at the first missing key, because the lines below dereference the iterator.
    ASSERT_NE(it, table.end()) << key;
    EXPECT_FALSE(it->second.first.empty()) << key << " (Japanese)";
    // The counter's suffix may be empty in English ("Moves left: 8").
    if (key != "k27" && key != "k28") EXPECT_FALSE(it->second.second.empty()) << key << " (English)";
  }
}

}  // namespace
