#include "platform/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

namespace platform {

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<DataDirLock> DataDirLock::Take(const std::string& dataDir) {
  std::unique_ptr<DataDirLock> lock(new DataDirLock());
  const std::string path = (std::filesystem::path(dataDir) / FileName).string();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder that cannot be written may still hold the file another run made: a lock on a file
  // opened for reading is the same lock.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    lock->message_ = fmt::format("lock file {} cannot be opened: {}", path, std::strerror(errno));
    return lock;
  }
  lock->fd_ = fd;
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    lock->state_ = State::Held;
    return lock;
  }
  if (errno == EWOULDBLOCK) {
    lock->state_ = State::HeldElsewhere;
    lock->message_ = fmt::format("data folder {} is in use by another Tavelon Chess", dataDir);
  } else {
    lock->message_ = fmt::format("lock file {} cannot be locked: {}", path, std::strerror(errno));
  }
  close(fd);
  lock->fd_ = -1;
  return lock;
}

}  // namespace platform
