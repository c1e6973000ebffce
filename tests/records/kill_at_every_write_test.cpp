// A kill at any write of a logical operation must leave the store as it was before the operation
// or as it is after it, never in between. Each operation runs in a child process on the real
// SQLite store; the child stops dead (no unwinding, no close) at its N-th write, for every N, and
// the parent compares what the file then holds with the states between operations.
//
// A full disk must leave the store as it was and be said: the same operations on the real store
// with every file write refused, and what the player was told.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/game_fixture.h"
#include "notation/pgn.h"
#include "platform/temp_dir.h"
#include "records/kept_game.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"
#include "support/full_disk.h"

namespace {

constexpr int kKilledExit = 77;

// Passes everything on to the real store and ends the process at its N-th write (a commit counts:
// that is where a transaction's writes reach the disk).
class KillAtWrite final : public platform::KeyValueStore {
 public:
  KillAtWrite(platform::KeyValueStore& inner, int killAt) : inner_(inner), killAt_(killAt) {}
  int writes() const { return writes_; }

  int32_t GetInt(std::string_view k, int32_t d) override { return inner_.GetInt(k, d); }
  void SetInt(std::string_view k, int32_t v) override { Point(), inner_.SetInt(k, v); }
  float GetFloat(std::string_view k, float d) override { return inner_.GetFloat(k, d); }
  void SetFloat(std::string_view k, float v) override { Point(), inner_.SetFloat(k, v); }
  std::string GetString(std::string_view k, std::string_view d) override { return inner_.GetString(k, d); }
  void SetString(std::string_view k, std::string_view v) override { Point(), inner_.SetString(k, v); }
  bool HasKey(std::string_view k) override { return inner_.HasKey(k); }
  void DeleteKey(std::string_view k) override { Point(), inner_.DeleteKey(k); }
  void DeleteAll() override { Point(), inner_.DeleteAll(); }
  void Flush() override { inner_.Flush(); }
  void BeginTransaction() override { inner_.BeginTransaction(); }
  bool CommitTransaction() override { return Point(), inner_.CommitTransaction(); }
  void RollbackTransaction() override { inner_.RollbackTransaction(); }

 private:
  void Point() {
    if (++writes_ == killAt_) _exit(kKilledExit);
  }
  platform::KeyValueStore& inner_;
  int killAt_;
  int writes_ = 0;
};

// Every stored value, in key order, as one text.
std::string Dump(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, kind, value FROM kv ORDER BY name", -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < 3; ++c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        out.append(t ? t : "<null>", t ? static_cast<size_t>(sqlite3_column_bytes(s, c)) : 6);
        out.push_back(c < 2 ? '\x1f' : '\n');
      }
    }
  } else {
    out = std::string("cannot read: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The services an operation needs, around the store it is given.
struct World {
  explicit World(platform::KeyValueStore* store) : storeScope(store) {
    testsupport::FreshRun();
  }
  platform::ScopedService<platform::KeyValueStore> storeScope;
  platform::FixedClock clock{{2024, 5, 1, 13, 45, 7}};
  platform::ScopedService<platform::Clock> clockScope{&clock};
  testsupport::ServerCallRecorder server;
  platform::ScopedService<MG::GameServerCalls> serverScope{&server};
  RecordingBoardPresenter view;
  RecordingEngine engine;
};

using Boundary = std::function<void()>;

constexpr const char* kThreeGames =
    "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 1/2-1/2\n\n[White \"C\"]\n[Black \"D\"]\n"
    "[Date \"2019.02.03\"]\n\n1. e4 e5 1-0\n\n1. c4 c5 0-1\n";

struct Scenario {
  const char* name;
  void (*seed)();
  void (*run)(World& world, const Boundary& between);  // calls `between` after each operation
};

void SeedPlayer() {
  SaveData::SetCPU(false);
  SaveData::SetChessAnime(false);
  SaveData::SetWhite(true);
  SaveData::SetPlayCount(3);
  SaveData::SetWinCount(1);
  SaveData::AddPieceDead(PieceType::Pawn, 4);
  TaikyokuLogManager::SetKyokumenLogData(
      TaikyokuLogData({2024, 4, 1, 9, 0, 0}, PlayerType::Cpu1, 0, 30, TaikyokuLogData::LOSE, 0, 0, ""), true);
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string log = TaikyokuLogData({2024, 4, slot, 10, 0, 0}, PlayerType::Cpu2, slot % 2, 10 + slot,
                                            TaikyokuLogData::WIN, 0, 0, "game " + std::to_string(slot))
                                .GetToString();
    SaveData::UserKifuRecord(slot, "moves of " + std::to_string(slot), log);
  }
  SaveData::SetBeginner(1 | 2 | 4 | 8 | 16);  // every lesson but the stalemate puzzles
}

const Scenario kScenarios[] = {
    {"PlayAndSave", SeedPlayer,
     [](World& w, const Boundary& between) {
       // Black loses a pawn and the human wins: log entry, play and win counts, prompt counters.
       auto pm = std::make_unique<PieceManager>(&w.view);
       pm->engineBridge = &w.engine;
       pm->Start();
       between();
       for (const char* m : {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}) {
         if (!testsupport::TouchMove(*pm, m)) _exit(3);
         between();
       }
       if (!pm->gameSet) _exit(4);
       if (KifuSlots::KifuSave(pm->kifu, pm->log, "scholar").result != KifuSaveResult::Saved) _exit(5);
       between();
     }},
    {"KeptGames",
     [] {
       SeedPlayer();
       // The one game an earlier version kept.
       KeptGame old;
       old.kifu = "Pe2_Pe4 Pe7_Pe5";
       platform::Service<platform::KeyValueStore>::Get().SetString(KeptGame::Key, old.ToText());
     },
     [](World& w, const Boundary& between) {
       // Moved into the list, a second game kept beside it, then that one resigned.
       if (KeptGame::List().size() != 1) _exit(3);
       between();
       auto pm = std::make_unique<PieceManager>(&w.view);
       pm->engineBridge = &w.engine;
       pm->Start();
       between();
       for (const char* m : {"d2d4", "d7d5"}) {
         if (!testsupport::TouchMove(*pm, m)) _exit(4);
         between();
       }
       pm->Resign();
       if (KeptGame::List().size() != 1) _exit(5);
       between();
     }},
    {"Delete",
     SeedPlayer,
     [](World&, const Boundary& between) {
       KifuSlots::Delete(2);
       between();
     }},
    {"Retitle", SeedPlayer,
     [](World&, const Boundary& between) {
       if (!KifuSlots::Retitle(3, "renamed")) _exit(5);
       between();
     }},
    {"Import", SeedPlayer,
     [](World&, const Boundary& between) {
       // Three games into the five free slots, each stored game its own operation.
       PgnImport import(kThreeGames);
       while (import.Step(1)) between();
       if (import.Result().imported != 3) _exit(5);
     }},
    {"LastLesson", SeedPlayer,
     [](World&, const Boundary& between) {
       SaveData::SaveBeginner(BeginnerType::Stalemate);  // all six done: the date is written too
       between();
     }},
};

class KillAtEveryWriteTest : public testing::TestWithParam<Scenario> {
 protected:
  // A fresh store holding the scenario's starting state.
  std::string Seeded(const platform_test::TempDir& dir) {
    const std::string path = dir.File("prefs.sqlite3");
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    EXPECT_TRUE(r.message.empty()) << r.message;
    World world(r.store.get());
    GetParam().seed();
    return path;
  }

  // Runs the scenario in a child that dies at write `killAt`; returns its exit code. With
  // `snapshots`, the child writes the state after each operation, and its write count, there.
  int RunChild(const std::string& path, int killAt, const std::string& snapshots = "") {
    pid_t pid = fork();
    if (pid == 0) {
      platform::StoreOpenResult r = platform::OpenSqliteStore(path);
      if (!r.message.empty()) _exit(2);
      KillAtWrite store(*r.store, killAt);
      World world(&store);
      int n = 0;
      GetParam().run(world, [&] {
        if (!snapshots.empty()) platform_test::WriteBytes(snapshots + std::to_string(n++), Dump(path));
      });
      if (!snapshots.empty()) platform_test::WriteBytes(snapshots + "writes", std::to_string(store.writes()));
      _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

TEST_P(KillAtEveryWriteTest, EveryKillLeavesTheStateBeforeOrAfterAnOperation) {
  // The states between operations, from a run that is not killed.
  platform_test::TempDir refDir;
  const std::string refPath = Seeded(refDir);
  std::vector<std::string> states = {Dump(refPath)};
  const std::string snapshots = refDir.File("state-");
  ASSERT_EQ(RunChild(refPath, INT_MAX, snapshots), 0);
  for (int n = 0; std::filesystem::exists(snapshots + std::to_string(n)); ++n)
    states.push_back(platform_test::ReadBytes(snapshots + std::to_string(n)));
  const int writes = std::stoi(platform_test::ReadBytes(snapshots + "writes"));
  ASSERT_GE(states.size(), 2u);
  ASSERT_NE(states.front(), states.back()) << "the scenario changes nothing";
  ASSERT_GT(writes, 0);

  std::set<size_t> seen;
  for (int killAt = 1; killAt <= writes; ++killAt) {
    SCOPED_TRACE("killed at write " + std::to_string(killAt) + " of " + std::to_string(writes));
    platform_test::TempDir dir;
    const std::string path = Seeded(dir);
    ASSERT_EQ(RunChild(path, killAt), kKilledExit);
    const std::string found = Dump(path);
    size_t match = states.size();
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i] == found) match = i;
    EXPECT_LT(match, states.size()) << "a state between operations:\n" << found;
    seen.insert(match);
  }
  // The first kill finds the start; the last commit is the last write, so its kill finds the state
  // before the last operation, and the unkilled run gives the end.
  EXPECT_TRUE(seen.count(0));
}

TEST(SlotDeleteTest, WritesOnlyTheValuesThatChangeInOneCommit) {
  // Ten slots, five games: deleting the fourth moves the fifth down and empties slot 5. Slots 1 to
  // 3 and 6 to 10 are not touched.
  std::unique_ptr<platform::KeyValueStore> memory = platform::MakeMemoryStore();
  KillAtWrite counted(*memory, INT_MAX);
  World world(&counted);
  SeedPlayer();
  const int before = counted.writes();
  KifuSlots::Delete(4);
  EXPECT_EQ(counted.writes() - before, 5);  // record and log of slots 4 and 5, one commit
  EXPECT_EQ(SaveData::UserKifuLoad(4), "moves of 5");
  EXPECT_EQ(SaveData::UserKifuLoad(5), "");
  EXPECT_EQ(SaveData::UserLogLoad(5), "");
  EXPECT_EQ(SaveData::UserKifuLoad(3), "moves of 3");
}

// A full disk at a move, at the game end, at the save and at an import: nothing of it is stored,
// and the player is told each time. Once there is room again the game can still be saved.
TEST(FullDiskTest, NothingIsStoredAndThePlayerIsToldEachTime) {
  platform_test::TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  platform::StoreOpenResult opened = platform::OpenSqliteStore(path);
  ASSERT_TRUE(opened.message.empty()) << opened.message;
  World w(opened.store.get());
  SeedPlayer();
  auto pm = std::make_unique<PieceManager>(&w.view);
  pm->engineBridge = &w.engine;
  pm->Start();
  for (const char* m : {"e2e4", "e7e5", "d1h5", "b8c6"}) ASSERT_TRUE(testsupport::TouchMove(*pm, m)) << m;

  // A move: the kept game stays as it was before it, and the player hears of it.
  std::string before = Dump(path);
  {
    testsupport::FullDisk full;
    ASSERT_TRUE(testsupport::TouchMove(*pm, "f1c4"));
  }
  EXPECT_EQ(Dump(path), before);
  EXPECT_EQ(w.view.storeFailures, std::vector<std::string>{std::string(StoreFullKey)});
  ASSERT_TRUE(testsupport::TouchMove(*pm, "g8f6"));
  EXPECT_EQ(w.view.storeFailures.size(), 1u) << "a move with room is kept without a word";

  // The game end: no log entry, no counters, the kept game still the unfinished one.
  before = Dump(path);
  {
    testsupport::FullDisk full;
    ASSERT_TRUE(testsupport::TouchMove(*pm, "h5f7"));
  }
  ASSERT_TRUE(pm->gameSet);
  EXPECT_EQ(Dump(path), before);
  EXPECT_EQ(w.view.storeFailures.size(), 2u);
  EXPECT_EQ(SaveData::PlayCount(), 3);
  EXPECT_TRUE(KeptGame::Exists());

  // The save: not "Game saved" but the disk is full, and the slot stays free.
  {
    testsupport::FullDisk full;
    EXPECT_EQ(KifuSlots::KifuSave(pm->kifu, pm->log, "scholar").result, KifuSaveResult::DiskFull);
  }
  EXPECT_EQ(Dump(path), before);
  EXPECT_FALSE(KifuSlots::Occupied(6));

  // The import: only what was stored is counted; the rest is counted as not stored for the disk
  // (the command line and the window say it, see their tests).
  {
    testsupport::FullDisk full;
    const PgnImportResult r = ImportPgnText(kThreeGames);
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(r.diskFull, 3);
  }
  EXPECT_EQ(Dump(path), before);

  // Room again: the same game saves into the first free slot.
  const KifuSaveOutcome saved = KifuSlots::KifuSave(pm->kifu, pm->log, "scholar");
  EXPECT_EQ(saved.result, KifuSaveResult::Saved);
  EXPECT_EQ(saved.slot, 6);
}

INSTANTIATE_TEST_SUITE_P(Operations, KillAtEveryWriteTest, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
