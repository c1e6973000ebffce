/*
 * Checks where the program keeps its data and where it looks for resource files. Both depend on
 * environment variables, which EnvGuard points at folders inside a TempDir, so the data folders
 * made here stay out of the user's own home. Asking for the data folder also creates it, while
 * resources are only searched for and read.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/env_guard.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::EnvGuard;
using platform_test::TempDir;

TEST(PathsTest, DataDirChoiceAndCreation) {
  TempDir dir;
  EnvGuard env;
  const std::string own = dir.File("own/data");
  const std::string xdg = dir.File("xdg");
  const std::string home = dir.File("home");

  // All three are set together, so the first answer shows which one wins. The lines below then
  // take the winner away step by step, until only HOME is left.
  env.Set("TAVELON_DATA_DIR", own.c_str());
  env.Set("XDG_DATA_HOME", xdg.c_str());
  env.Set("HOME", home.c_str());
  EXPECT_EQ(platform::DataDir(), own);
  // Nothing in the test makes this folder, so DataDir has to create it together with its parent
  // "own".
  EXPECT_TRUE(fs::is_directory(own));
  EXPECT_EQ(platform::SettingsStorePath(), own + "/prefs.sqlite3");

  env.Set("TAVELON_DATA_DIR", "");  // empty counts as unset
  EXPECT_EQ(platform::DataDir(), xdg + "/tavelon");
  EXPECT_TRUE(fs::is_directory(xdg + "/tavelon"));

  env.Set("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
  EXPECT_EQ(platform::DataDir(), home + "/.local/share/tavelon");
  env.Set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(platform::SettingsStorePath(), home + "/.local/share/tavelon/prefs.sqlite3");
  EXPECT_TRUE(fs::is_directory(home + "/.local/share/tavelon"));
}

// The installed place beside the executable is searched first, then the environment's folder; a
// file in a sub-folder is found and a missing one gives "".
TEST(PathsTest, ResourceLookupOrder) {
  TempDir dir;
  EnvGuard env;
  const std::string own = dir.File("res");
  fs::create_directories(own + "/Ad");
  { std::ofstream(own + "/Ad/Thing.json") << "{}"; }
  env.Set("TAVELON_RESOURCE_DIR", own.c_str());
  // Unset so that a value inherited from the surrounding run cannot take part in the lookup.
  env.Set("TAVELON_SOURCE_DIR", nullptr);

  const std::vector<std::string> dirs = platform::ResourceSearchDirs();
  // Ends the test before the entries 0 and 1 are read from a list that is too short.
  ASSERT_GE(dirs.size(), 2u);
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  // The first parent_path drops the program's name and the second its folder, so /opt/x/bin/app
  // leads to a share folder in /opt/x. Both sides are normalised because the same place can be
  // spelled with "..".
  EXPECT_EQ(fs::path(dirs[0]).lexically_normal(), (exe.parent_path().parent_path() / "share/tavelon").lexically_normal());
  EXPECT_EQ(dirs[1], own);
  EXPECT_EQ(platform::FindResourceFile("Ad/Thing.json"), fs::path(own + "/Ad/Thing.json").lexically_normal().string());
  EXPECT_EQ(platform::FindResourceFile("Ad/Missing.json"), "");
  EXPECT_NE(platform::ResourceSearchText().find(own), std::string::npos);

  // Read whole; a missing file's message names it and the folders looked in.
  const platform::TextFileRead found = platform::ReadResourceFile("Ad/Thing.json");
  EXPECT_TRUE(found.ok()) << found.message;
  EXPECT_EQ(found.text, "{}");
  const platform::TextFileRead missing = platform::ReadResourceFile("Ad/Missing.json");
  EXPECT_EQ(missing.error, platform::FileError::NotFound);
  EXPECT_NE(missing.message.find("Ad/Missing.json"), std::string::npos) << missing.message;
  EXPECT_NE(missing.message.find(own), std::string::npos) << missing.message;
}

}  // namespace
