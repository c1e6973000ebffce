// An unfinished game survives a killed process: the game is killed (SIGKILL) in the middle of a
// two-player game and of a game against the computer, started again, and each game is continued
// from the title's "Continue" to its end. Skipped without a display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/service.h"
#include "platform/store.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"
#include "script_shots.h"

namespace {

using rendertest::Shot;

class KeptGameScriptTest : public rendertest::ScriptRunTest {
 protected:
  void SetUp() override {
    Prepare("kept");
    if (IsSkipped() || HasFatalFailure()) return;
  }

  template <typename F>
  void WithStore(F f) {
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    f(*opened.store);
  }

  // Starts the game on a script and kills it (SIGKILL) once the picture `marker` is written.
  void RunAndKill(const std::string& screen, const std::string& script, const std::string& marker) {
    const pid_t pid = Start(screen, script);
    // The marker comes after a fixed number of frames, however long they take; the bound only
    // ends a game that hangs (a sanitizer build on a busy machine needs minutes).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(20);
    bool seen = false;
    while (std::chrono::steady_clock::now() < deadline) {
      if (rendertest::fs::exists(dir / "shots" / marker)) {
        seen = true;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "the game ended before it was killed";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(seen) << marker << " never appeared";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
};

TEST_F(KeptGameScriptTest, ATwoPlayerGameKilledMidwayIsContinuedToMate) {
  Settings(false);
  RunAndKill("Game", "kept_pvp_1.txt", "kept_1_moved.png");
  WithStore([](platform::KeyValueStore&) {
    const std::optional<KeptGame> kept = KeptGame::Load();
    ASSERT_TRUE(kept) << "the game was not kept";
    EXPECT_EQ(kept->kifu, "Pf2_Pf3 Pe7_Pe5");
    EXPECT_EQ(TaikyokuLogManager::GetKyokumenLogData().size(), 0u);
  });

  ASSERT_EQ(RunOn("Title", "kept_pvp_2.txt"), 0);
  Shot moved = Picture("kept_1_moved.png"), continued = Picture("kept_3_continued.png"), ask = Picture("kept_4_ask.png"),
       mate = Picture("kept_5_mate.png");
  Picture("kept_2_title.png");
  // The continued board is the killed one: the same two moves stand (the selection ring aside).
  EXPECT_LT(continued.Diff(moved, 0, 0.22, 1, 0.78), 2.5);
  // The question dims the screen; the mate shows the result panel.
  EXPECT_GT(ask.Diff(continued), 5.0);
  EXPECT_GT(mate.Diff(continued, 0, 0.3, 1, 0.7), 5.0);
  WithStore([](platform::KeyValueStore&) {
    EXPECT_FALSE(KeptGame::Exists()) << "a finished game is not kept";
    const auto log = TaikyokuLogManager::GetKyokumenLogData();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].nante, 4);
    EXPECT_EQ(log[0].result, TaikyokuLogData::LOSE);
    EXPECT_EQ(SaveData::PlayCount(), 1);
  });
}

TEST_F(KeptGameScriptTest, AGameAgainstTheComputerKilledWhileItThinksIsContinued) {
  Settings(true);
  RunAndKill("Game", "kept_cpu_1.txt", "kept_cpu_1_moved.png");
  WithStore([](platform::KeyValueStore&) {
    const std::optional<KeptGame> kept = KeptGame::Load();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->cpu);
    EXPECT_EQ(kept->kifu.rfind("Pe2_Pe4", 0), 0u);
    // The player changes the settings in between: the kept game keeps its own.
    SaveData::SetCPU(false);
  });

  ASSERT_EQ(RunOn("Title", "kept_cpu_2.txt"), 0);
  Shot answered = Picture("kept_cpu_2_answered.png"), resigned = Picture("kept_cpu_3_resigned.png");
  EXPECT_GT(resigned.Diff(answered, 0, 0.3, 1, 0.7), 5.0);
  WithStore([](platform::KeyValueStore&) {
    EXPECT_FALSE(KeptGame::Exists());
    const auto log = TaikyokuLogManager::GetKyokumenLogData();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].result, TaikyokuLogData::LOSE);
    EXPECT_GE(log[0].nante, 2) << "the computer answered after the game was continued";
    EXPECT_EQ(static_cast<int>(log[0].playerType), 1) << "Continue played the kept game's own setup";
    EXPECT_FALSE(SaveData::CPU()) << "and left the player's own choice as it was";
  });
}

TEST_F(KeptGameScriptTest, SeveralKeptGamesAreListedAndTheOlderOneIsContinued) {
  Settings(false);
  int older = 0, newer = 0;
  WithStore([&](platform::KeyValueStore&) {
    KeptGame a;
    a.kifu = "Pe2_Pe4 Pe7_Pe5";
    a.date = platform::LocalDateTime{2026, 12, 30, 18, 5, 0};
    a.Save();
    KeptGame b;
    b.cpu = true;
    b.cpuLevel = 2;
    b.kifu = "Pd2_Pd4";
    b.date = platform::LocalDateTime{2027, 1, 2, 9, 41, 0};
    b.Save();
    older = a.id, newer = b.id;
  });
  ASSERT_EQ(RunOn("Title", "kept_list.txt"), 0);
  Shot title = Picture("kept_list_1_title.png"), list = Picture("kept_list_2_list.png"),
       continued = Picture("kept_list_3_continued.png"), moved = Picture("kept_list_4_moved.png");
  EXPECT_GT(list.Diff(title), 5.0) << "the list opened";
  EXPECT_GT(continued.Diff(list), 5.0);
  EXPECT_GT(moved.Diff(continued, 0, 0.22, 1, 0.78), 0.5);
  WithStore([&](platform::KeyValueStore&) {
    const std::vector<KeptGame> kept = KeptGame::List();
    ASSERT_EQ(kept.size(), 2u) << "continuing one game keeps the other";
    EXPECT_EQ(kept[0].id, older) << "the game continued from the list is the one played last now";
    EXPECT_EQ(kept[0].Nante(), 3);
    EXPECT_EQ(kept[1].id, newer);
    EXPECT_EQ(kept[1].kifu, "Pd2_Pd4");
  });
  ASSERT_EQ(RunOn("Kifu", "kept_list_kifu.txt"), 0);
  EXPECT_GT(Picture("kept_list_5_kifu.png").Diff(title), 5.0);
}

}  // namespace
