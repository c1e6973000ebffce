#pragma once
// One program at a time writes a data folder: the game's window and the command line's writing
// tools take an operating-system lock on a file in it. The lock belongs to the open file, so it
// ends with the process however that ends (quit, crash, kill): no stale lock is ever left.
#include <memory>
#include <string>

namespace platform {

class DataDirLock {
 public:
  enum class State {
    Held,         // this process holds the folder
    HeldElsewhere,  // another process holds it now
    Unavailable,  // no lock file can be had (a read-only folder): nobody can hold it
  };
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  State state() const { return state_; }
  bool Held() const { return state_ == State::Held; }
  // What went wrong, for the log; empty when held.
  const std::string& message() const { return message_; }

  // Tries once, without waiting.
  static std::unique_ptr<DataDirLock> Take(const std::string& dataDir);
  static inline constexpr const char* FileName = "tavelon.lock";

 private:
  DataDirLock() = default;
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string message_;
};

}  // namespace platform
