// Includes between the folders of src/ run one way (DESIGN.md, "Layers"): a folder includes its
// own headers and those of lower levels, never a folder of its own level or above. The window and
// browser backends are reached only from platform/ and app/. A new folder gets its level here
// (and in DESIGN.md) before anything may include it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top; folders on one level do not include each other.
const std::vector<std::vector<std::string>> kLevels = {
    {"platform"}, {"chess"},    {"rules"}, {"engine", "mg"}, {"records"}, {"game"},
    {"notation", "lessons"},    {"review"}, {"puzzles"}, {"common", "server"},       {"view"},    {"shell"}, {"app"},
};
const std::vector<std::string> kBackends = {"platform/sdl/", "platform/web/", "platform/headless/"};
// Lower folders a folder still may not include: the rules of chess name only the shared chess
// types, and notation works on rules::Position, never on the game screen's controller.
struct Narrower {
  std::string from;
  std::vector<std::string> allowed;  // when not empty: the only other folders it may include
  std::vector<std::string> refused;
};
const std::vector<Narrower> kNarrower = {
    {"rules", {"chess"}, {}},
    {"notation", {}, {"game"}},
};

int LevelOf(std::string_view folder) {
  for (size_t i = 0; i < kLevels.size(); ++i)
    if (std::find(kLevels[i].begin(), kLevels[i].end(), folder) != kLevels[i].end()) return static_cast<int>(i);
  return -1;
}

struct WrongInclude {
  int line = 0;
  std::string target;  // the included path
  std::string why;
};

// The includes of one file of folder `from` (text as read) that break the order.
std::vector<WrongInclude> WrongIncludes(const std::string& from, const std::string& text) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"(([^"/]+)/[^"]*)\")");
  std::vector<WrongInclude> wrong;
  const int fromLevel = LevelOf(from);
  std::istringstream in(text);
  std::string row;
  for (int n = 1; std::getline(in, row); ++n) {
    if (row.find("include") == std::string::npos) continue;
    std::smatch m;
    if (!std::regex_search(row, m, kInclude)) continue;
    const std::string path = m[1], folder = m[2];
    const bool backend = std::any_of(kBackends.begin(), kBackends.end(),
                                     [&](const std::string& b) { return path.starts_with(b); });
    if (fromLevel < 0) {
      wrong.push_back({n, path, "the folder " + from + " has no level"});
    } else if (backend && from != "platform" && from != "app") {
      wrong.push_back({n, path, "a backend, reached only from platform/ and app/"});
    } else if (folder == from) {
      continue;
    } else if (const auto narrow = std::find_if(kNarrower.begin(), kNarrower.end(),
                                                [&](const Narrower& r) { return r.from == from; });
               narrow != kNarrower.end() &&
               ((!narrow->allowed.empty() &&
                 std::find(narrow->allowed.begin(), narrow->allowed.end(), folder) == narrow->allowed.end()) ||
                std::find(narrow->refused.begin(), narrow->refused.end(), folder) != narrow->refused.end())) {
      wrong.push_back({n, path, from + "/ does not include " + folder + "/"});
    } else if (LevelOf(folder) < 0) {
      wrong.push_back({n, path, "the folder " + folder + " has no level"});
    } else if (LevelOf(folder) >= fromLevel) {
      wrong.push_back({n, path, LevelOf(folder) == fromLevel ? "a folder of the same level" : "upward"});
    }
  }
  return wrong;
}

// Files that stay clear of a header their folder may include: the board view draws a state and
// reports touches, so it never reaches the game's controller.
struct FileRule {
  std::string prefix;  // of the path under src/
  std::string refused;
};
const std::vector<FileRule> kFileRules = {
    {"view/board_view", "game/piece_manager.h"},
};

std::vector<WrongInclude> FileRuleBreaks(const std::string& path, const std::string& text) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]*)\")");
  std::vector<WrongInclude> wrong;
  std::istringstream in(text);
  std::string row;
  for (int n = 1; std::getline(in, row); ++n) {
    std::smatch m;
    if (!std::regex_search(row, m, kInclude)) continue;
    for (const FileRule& r : kFileRules)
      if (path.starts_with(r.prefix) && m[1] == r.refused) wrong.push_back({n, m[1], path + " does not include it"});
  }
  return wrong;
}

struct Case {
  const char* from;
  const char* text;
  size_t wrong;
};

TEST(IncludeDirectionTest, OnlyIncludesOfLowerLevelsPass) {
  const Case cases[] = {
      {"engine", "#include \"platform/log.h\"\n#include \"chess/chess_types.h\"\n", 0},
      {"engine", "#include \"game/piece_manager.h\"\n", 1},
      {"records", "#include \"game/piece_manager.h\"\n", 1},
      {"view", "#include \"shell/title.h\"\n", 1},
      {"shell", "#include \"view/game_hud.h\"\n#include \"common/localization.h\"\n", 0},
      {"engine", "#include \"mg/url.h\"\n", 1},         // same level
      {"lessons", "#include \"notation/san.h\"\n", 1},  // same level
      {"game", "#include \"game/piece.h\"\n#include <vector>\n", 0},
      {"game", "  #  include \"view/board_view.h\"  // spaced\n", 1},
      {"game", "// #include \"view/board_view.h\"\n", 0},
      {"view", "#include \"platform/sdl/sdl_app.h\"\n", 1},
      {"app", "#include \"platform/sdl/sdl_app.h\"\n#include \"shell/screens.h\"\n", 0},
      {"platform", "#include \"platform/web/web_app.h\"\n", 0},
      {"platform", "#include \"records/save_data.h\"\n", 1},
      {"records", "#include \"newfolder/thing.h\"\n", 1},
      {"newfolder", "#include \"platform/log.h\"\n", 1},
      {"rules", "#include \"chess/chess_types.h\"\n#include \"rules/position.h\"\n#include <array>\n", 0},
      {"rules", "#include \"platform/log.h\"\n", 1},
      {"notation", "#include \"rules/position.h\"\n#include \"records/kifu_slots.h\"\n", 0},
      {"notation", "#include \"game/piece_manager.h\"\n", 1},
      {"notation", "#include \"game/rule_moves.h\"\n", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrongIncludes(c.from, c.text).size(), c.wrong) << c.from << ": " << c.text;
  }
  const std::vector<WrongInclude> two = WrongIncludes("view", "#include <string>\n\n#include \"shell/title.h\"\n");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].line, 3);
  EXPECT_EQ(two[0].target, "shell/title.h");
}

TEST(IncludeDirectionTest, TheBoardViewDoesNotIncludeTheController) {
  EXPECT_EQ(FileRuleBreaks("view/board_view.cpp", "#include \"game/piece_manager.h\"\n").size(), 1u);
  EXPECT_EQ(FileRuleBreaks("view/board_view.h", "#include \"view/state_board.h\"\n").size(), 0u);
  EXPECT_EQ(FileRuleBreaks("view/game_screen.cpp", "#include \"game/piece_manager.h\"\n").size(), 0u);
}

TEST(IncludeDirectionTest, TheSourceTreeHasNoArrowUpward) {
  const fs::path src = fs::path(TAVELON_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  size_t files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path rel = fs::relative(e.path(), src);
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++files;
    for (const WrongInclude& w : WrongIncludes(rel.begin()->string(), text.str()))
      ADD_FAILURE() << "src/" << rel.string() << ":" << w.line << " includes " << w.target << ": " << w.why;
    for (const WrongInclude& w : FileRuleBreaks(rel.generic_string(), text.str()))
      ADD_FAILURE() << "src/" << rel.string() << ":" << w.line << " includes " << w.target << ": " << w.why;
  }
  EXPECT_GT(files, 100u) << "the source tree was not found whole";
}

}  // namespace
