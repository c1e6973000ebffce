#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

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

  env.Set("TAVELON_DATA_DIR", own.c_str());
  env.Set("XDG_DATA_HOME", xdg.c_str());
  env.Set("HOME", home.c_str());
  EXPECT_EQ(platform::DataDir(), own);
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

}  // namespace
