/*
 * Works out where the player's data and the shipped resource files are, from environment
 * variables, the home folder and the executable's place. Nothing is cached: each call reads the
 * environment again, and DataDir may create the folder. Resource lookups walk the list from
 * ResourceSearchDirs in order, and the first regular file found wins.
 */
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

// An unset and an empty HOME are treated alike; both fall back to the user database.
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
  // With no home folder at all, the data goes into a hidden folder under the working directory.
  if (home.empty()) {
    std::error_code ec;
    return std::filesystem::current_path(ec) / ".tavelon";
  }
  return std::filesystem::path(home) / ".local" / "share" / "tavelon";
}

std::string ExecutableDir() {
  std::error_code ec;
  // On Linux this link names the running binary. If it cannot be read, the result is empty and the
  // folders relative to the executable are left out of the search.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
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

std::vector<std::string> ResourceSearchDirs() {
  std::vector<std::string> dirs;
  const std::string exe = ExecutableDir();
  // An installed game reads its own files first, whatever a developer's environment says.
  if (!exe.empty()) dirs.push_back(exe + "/../share/tavelon");
  if (std::string d = Env("TAVELON_RESOURCE_DIR"); !d.empty()) dirs.push_back(d);
  if (!exe.empty()) {
    dirs.push_back(exe + "/resources");
    dirs.push_back(exe + "/../resources");
  }
  if (std::string d = Env("TAVELON_SOURCE_DIR"); !d.empty()) dirs.push_back(d + "/resources");
#if defined(TAVELON_FIND_SOURCE_TREE) && defined(TAVELON_SOURCE_DIR)
  // This is the macro's value fixed at build time, unlike the environment variable of the same
  // name above.
  dirs.push_back(std::string(TAVELON_SOURCE_DIR) + "/resources");
#endif
  return dirs;
}

std::string FindResourceFile(std::string_view fileName) {
  for (const std::string& dir : ResourceSearchDirs()) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(dir) / fileName;
    // The error code overload makes an unreadable folder count as a miss instead of throwing.
    // Normalizing turns "/opt/bin/../share/tavelon/a" into "/opt/share/tavelon/a".
    if (std::filesystem::is_regular_file(p, ec)) return p.lexically_normal().string();
  }
  return {};
}

TextFileRead ReadResourceFile(std::string_view fileName) {
  const std::string path = FindResourceFile(fileName);
  if (path.empty())
    return {FileError::NotFound, {}, std::string(fileName) + " (" + ResourceSearchText() + ")"};
  return ReadTextFile(path);
}

std::string ResourceSearchText() {
  std::string where;
  for (const std::string& d : ResourceSearchDirs()) {
    if (!where.empty()) where += ", ";
    where += std::filesystem::path(d).lexically_normal().string();
  }
  return where;
}

}  // namespace platform
