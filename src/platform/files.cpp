#include "platform/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Reason(int err) { return std::strerror(err); }

TextFileRead ReadFailure(FileError e, const std::string& path, const std::string& why) {
  TextFileRead r;
  r.error = e;
  r.message = fmt::format("{}: {}", path, why);
  return r;
}

FileWriteResult WriteFailure(FileError e, const std::string& what, const std::string& why) {
  return {e, fmt::format("{}: {}", what, why)};
}

}  // namespace

namespace {

// Opens `path` and reads all of it, refusing more than `maxBytes`; `accept` says which kinds of
// file (st_mode) are read. With `checkFirst` the kind is checked before the open too, and the open
// never waits: a FIFO or a device named where a file is expected would block it for ever.
template <class Accept>
TextFileRead ReadWhole(const std::string& path, std::size_t maxBytes, Accept accept, const char* refused,
                       bool checkFirst) {
  if (checkFirst) {
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !accept(before.st_mode))
      return ReadFailure(FileError::NotAFile, path, refused);
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (checkFirst ? O_NONBLOCK | O_NOCTTY : 0));
  if (fd < 0) {
    int err = errno;
    return ReadFailure(err == ENOENT ? FileError::NotFound : FileError::Read, path, Reason(err));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !accept(st.st_mode)) {
    ::close(fd);
    return ReadFailure(FileError::NotAFile, path, refused);
  }
  // A regular file reads the same either way; blocking reads keep the loop below simple.
  if (checkFirst)
    if (const int flags = fcntl(fd, F_GETFL); flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const auto tooLarge = [&] {
    ::close(fd);
    return ReadFailure(FileError::TooLarge, path, fmt::format("larger than {} bytes", maxBytes));
  };
  // A pipe or a device tells no size: the cap below still holds while it is read.
  if (S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return tooLarge();
  TextFileRead r;
  if (S_ISREG(st.st_mode) && st.st_size > 0) r.text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      // The file may grow while it is read.
      if (static_cast<size_t>(n) > maxBytes - r.text.size()) return tooLarge();
      r.text.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      int err = errno;
      ::close(fd);
      return ReadFailure(FileError::Read, path, Reason(err));
    }
  }
  ::close(fd);
  return r;
}

}  // namespace

TextFileRead ReadTextFile(const std::string& path, std::size_t maxBytes) {
  return ReadWhole(path, maxBytes, [](mode_t m) { return S_ISREG(m); }, "not a regular file", true);
}

TextFileRead ReadTextStream(const std::string& path, std::size_t maxBytes) {
  // A script may come from a pipe: it is waited for, up to the cap.
  return ReadWhole(path, maxBytes, [](mode_t m) { return !S_ISDIR(m); }, "a folder, not a file", false);
}

FileWriteResult WriteTextFile(const std::string& path, std::string_view text) {
  fs::path target(path);
  if (target.filename().empty()) return WriteFailure(FileError::NotAFile, path, "no file name");
  std::error_code ec;
  fs::path folder = target.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return WriteFailure(FileError::CreateFolder, folder.string(), ec.message());
  }
  struct stat old {};
  bool hadOld = ::stat(path.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode))
    return WriteFailure(FileError::NotAFile, path, "not a regular file");

  // Made beside the target because rename cannot cross file systems; mkostemp fills in the X
  // letters in place.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return WriteFailure(FileError::Create, temp, Reason(errno));
  auto abandon = [&](FileError e, int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return WriteFailure(e, path, Reason(err));
  };
  // mkostemp makes the file private; keep the old file's mode, else the usual one for new files.
  mode_t mode = hadOld ? (old.st_mode & 07777) : 0644;
  if (fchmod(fd, mode) != 0) return abandon(FileError::Create, errno);
  size_t done = 0;
  // write may take only part of the data, so each round goes on from what has been stored.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(FileError::Write, errno);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return abandon(FileError::Write, errno);
  // abandon is not used from here on, as it would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return WriteFailure(FileError::Write, path, Reason(err));
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return WriteFailure(FileError::Replace, path, Reason(err));
  }
  // Make the rename itself durable.
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so failing to open the folder does not fail the write.
  if (dirFd >= 0) {
    fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace platform
