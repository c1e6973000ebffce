/*
 * Maps short names to text files under a cached base folder and reads or writes them whole. Both
 * file operations go through FullPath, which takes the folder from BasePath. Failures end here as
 * a log line and a plain return value, so callers get no error code.
 */
#include "mg/file_extensions.h"

#include <optional>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace MG {
namespace {
std::optional<std::string>& Base() {
  static std::optional<std::string> base;
  return base;
}
constexpr const char* kPermissionHint = "ストレージの書き込み権限がないかもしれません";
}  // namespace

// The reference points into the cached value; do not hold it across ResetBasePath.
const std::string& FileExtensions::BasePath() {
  auto& base = Base();
  // No shared storage on the desktop: the game's own data folder serves.
  if (!base) base = platform::DataDir();
  return *base;
}

void FileExtensions::ResetBasePath() { Base().reset(); }

std::string FileExtensions::FullPath(std::string_view path) {
  std::string full = BasePath() + "/" + std::string(path);
  // "memo" becomes "memo.txt" and "memo.txt" stays; the search covers the whole path, not just its
  // end.
  if (path.find(".txt") == std::string_view::npos) full += ".txt";
  return full;
}

std::string FileExtensions::ReadTextFile(std::string_view path) {
  const std::string full = FullPath(path);
  platform::TextFileRead r = platform::ReadTextFile(full);
  if (r.ok()) return r.text;
  // A missing file is an ordinary case and stays out of the log; the caller cannot tell it from an
  // empty one.
  if (r.error != platform::FileError::NotFound)
    platform::Log("ファイル読み込み失敗 {} : {}", full, r.message);
  return {};
}

bool FileExtensions::WriteTextFile(std::string_view path, std::string_view text) {
  const std::string full = FullPath(path);
  platform::FileWriteResult r = platform::WriteTextFile(full, text);
  if (r.ok()) return true;
  const char* what = "ファイル作成失敗";
  if (r.error == platform::FileError::CreateFolder) what = "フォルダ作成失敗";
  // Both errors mean that what already stands at the path could not be replaced.
  if (r.error == platform::FileError::Replace || r.error == platform::FileError::NotAFile)
    what = "ファイル削除失敗";
  platform::Log("{} {} : {} ({})", what, full, r.message, kPermissionHint);
  return false;
}

}  // namespace MG
