// One window per data folder: while one runs, a second start says the game is already open and
// leaves the folder alone; once the first is killed (SIGKILL) the folder is free at once.
// Skipped without a display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "records/kept_game.h"
#include "records/save_data.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

class LockScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override { Prepare("lock"); }
};

TEST_F(LockScriptTest, ASecondWindowOnTheFolderIsRefusedUntilTheFirstIsGone) {
  WithStore([] {
    SaveData::SetJapanese(false);
    KeptGame g;
    g.kifu = "Pe2_Pe4";
    g.Save();
  });
  const pid_t first = Start("Title", "lock_hold.txt");
  // The first window holds the folder once it shows its first picture.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(20);
  while (!rendertest::fs::exists(dir / "shots" / "lock_1_first.png") && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    ASSERT_NE(waitpid(first, &status, WNOHANG), first) << "the first window ended early";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(rendertest::fs::exists(dir / "shots" / "lock_1_first.png"));

  EXPECT_EQ(RunOnce("Title", "lock_second.txt"), 0) << "the second window closes on its own button";
  Shot message = Picture("lock_2_message.png"), title = Picture("lock_1_first.png");
  EXPECT_GT(message.Diff(title), 5.0) << "the second window shows the notice, not the title";

  kill(first, SIGKILL);
  int status = 0;
  waitpid(first, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(RunOn("Title", "lock_after.txt"), 0);
  Shot after = Picture("lock_3_after.png");
  EXPECT_LT(after.Diff(title), 2.0) << "killed, the first window left no lock behind";
  WithStore([] { EXPECT_EQ(KeptGame::List().size(), 1u); });
}

}  // namespace
