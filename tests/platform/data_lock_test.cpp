// The data folder's lock: one holder at a time, and none left once the holder is gone, also when
// it was killed.
#include "platform/data_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/temp_dir.h"

namespace {

using platform::DataDirLock;

TEST(DataDirLock, OneHolderAtATime) {
  platform_test::TempDir dir;
  auto first = DataDirLock::Take(dir.path().string());
  ASSERT_TRUE(first->Held()) << first->message();
  // Taken in the same process, so the lock has to keep out a second holder here as well as one in
  // another process.
  auto second = DataDirLock::Take(dir.path().string());
  EXPECT_EQ(second->state(), DataDirLock::State::HeldElsewhere);
  EXPECT_NE(second->message().find(dir.path().string()), std::string::npos) << second->message();
  first.reset();
  EXPECT_TRUE(DataDirLock::Take(dir.path().string())->Held());
  // No folder to hold: nobody holds it.
  EXPECT_EQ(DataDirLock::Take((dir.path() / "missing").string())->state(), DataDirLock::State::Unavailable);
}

TEST(DataDirLock, AKilledHolderLeavesNoLockBehind) {
  platform_test::TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = DataDirLock::Take(dir.path().string());
    const char c = lock->Held() ? 'y' : 'n';
    // Sent only after Take has returned, so the parent's blocking read cannot finish before the
    // child has tried for the lock.
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // Keeps the child alive with its lock until SIGKILL, which runs no destructor: the release
    // cannot depend on the holder's own cleanup.
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(DataDirLock::Take(dir.path().string())->state(), DataDirLock::State::HeldElsewhere);
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child has really ended; without this the next Take could still meet its lock.
  waitpid(child, &status, 0);
  EXPECT_TRUE(DataDirLock::Take(dir.path().string())->Held());
  // The file outlasts its holder, so its presence alone does not mean the folder is held.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / DataDirLock::FileName));
}

}  // namespace
