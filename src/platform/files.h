#pragma once
// Whole text files: read one, or write one (missing folders created, an existing file replaced).
// Failures are reported with their reason, never thrown.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class FileError {
  None = 0,
  NotFound,      // no such file (reading)
  NotAFile,      // the path names a folder or something else that is not a file
  Read,          // the file is there but cannot be read
  CreateFolder,  // a missing folder on the way cannot be made
  Create,        // the new file cannot be made in its folder
  Write,         // writing or syncing the new file failed (disk full, ...)
  Replace,       // the new file cannot take the place of the old one
  TooLarge,      // the file holds more than the reader takes
};

struct TextFileRead {
  FileError error = FileError::None;
  std::string text;     // the whole file, bytes as they are
  std::string message;  // the path and the reason; empty when all was well
  bool ok() const { return error == FileError::None; }
};

struct FileWriteResult {
  FileError error = FileError::None;
  std::string message;
  bool ok() const { return error == FileError::None; }
};

// Refuses (TooLarge) a file longer than `maxBytes`, without reading more than that.
TextFileRead ReadTextFile(const std::string& path, std::size_t maxBytes = static_cast<std::size_t>(-1));

// The same for anything that can be read to its end and is no folder: a regular file, a pipe
// (/dev/stdin, <(...)), a device. Up to `maxBytes`: a stream longer than that is refused (TooLarge).
TextFileRead ReadTextStream(const std::string& path, std::size_t maxBytes);

// Writes `text` to `path`. The new content goes to a temporary file beside it that then replaces
// the old file in one step, so a failure part way never leaves a half-written or missing file.
FileWriteResult WriteTextFile(const std::string& path, std::string_view text);

// Hands a file to the player where the app's own folders are beyond their reach (a browser: a
// download, or the system's share sheet). Installed as Service<FileOffer> where needed; the
// desktop writes into the documents folder instead.
class FileOffer {
 public:
  virtual ~FileOffer() = default;
  // False with the reason when nothing could be offered.
  virtual bool Offer(std::string_view name, std::string_view text, std::string_view mimeType, std::string* why) = 0;
};

}  // namespace platform
