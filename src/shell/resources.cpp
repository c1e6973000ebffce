/*
 * Looks up shipped files by trying a fixed series of folders, put together afresh on each call,
 * and returns the first path that is a regular file; a folder that does not exist is simply passed
 * over.
 */
#include "shell/resources.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string ExecutableDir() {
  std::error_code ec;
  // On Linux this link names the running binary. Where it cannot be read, the three folders
  // relative to the executable are left out.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
}

}  // namespace

std::vector<std::string> ResourceSearchDirs() {
  std::vector<std::string> dirs;
  if (const char* d = std::getenv("TAVELON_RESOURCE_DIR"); d && *d) dirs.emplace_back(d);
  if (std::string exe = ExecutableDir(); !exe.empty()) {
    dirs.push_back(exe + "/resources");
    dirs.push_back(exe + "/../resources");
    dirs.push_back(exe + "/../share/tavelon/resources");
  }
  if (const char* d = std::getenv("TAVELON_SOURCE_DIR"); d && *d) dirs.push_back(std::string(d) + "/resources");
#ifdef TAVELON_SOURCE_DIR
  dirs.push_back(std::string(TAVELON_SOURCE_DIR) + "/resources");
#endif
  return dirs;
}

std::string FindResourceFile(std::string_view fileName) {
  for (const std::string& dir : ResourceSearchDirs()) {
    std::error_code ec;
    fs::path p = fs::path(dir) / fileName;
    if (fs::is_regular_file(p, ec)) return p.lexically_normal().string();
  }
  return {};
}
