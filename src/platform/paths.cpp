#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::filesystem::path ChooseDataDir() {
  if (std::string own = Env("TAVELON_DATA_DIR"); !own.empty()) return own;
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return std::filesystem::path(xdg) / "tavelon";
  std::string home = HomeDir();
  if (home.empty()) {
    std::error_code ec;
    return std::filesystem::current_path(ec) / ".tavelon";
  }
  return std::filesystem::path(home) / ".local" / "share" / "tavelon";
}

}  // namespace

std::string DataDir() {
  std::filesystem::path dir = ChooseDataDir();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) Log("data folder {} cannot be created: {}", dir.string(), ec.message());
  }
  return dir.string();
}

std::string SettingsStorePath() { return (std::filesystem::path(DataDir()) / "prefs.sqlite3").string(); }

}  // namespace platform
