// The end of an ordinary game on the SQLite store: the mating move, with the log entry, the
// lifetime counters and the prompt counters it stores, against a log of 0 and 100,000 games.
// Also the delete of the first of 10 and of 100 saved games. The file lives in
// $TAVELON_BENCH_DIR if set (a tmpfs makes every sync free), else in the temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/piece_manager.h"
#include "game/recording_presenter.h"
#include "mg/server_calls.h"
#include "platform/clock.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"

namespace {

namespace fs = std::filesystem;

// Owns a folder of its own for the length of a benchmark, so runs side by side do not share a
// store file. mkdtemp() writes the final name into tmpl, and the folder goes with the object.
class BenchFolder {
 public:
  BenchFolder() {
    const char* env = std::getenv("TAVELON_BENCH_DIR");
    fs::path base = env && *env ? fs::path(env) : fs::temp_directory_path();
    std::string tmpl = (base / "tavelon-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~BenchFolder() {
    // With an error code remove_all() reports a failed removal instead of throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string File() const { return (path_ / "prefs.sqlite3").string(); }

 private:
  fs::path path_;
};

class NoServer : public MG::GameServerCalls {
 public:
  void UpdateTutorial(int) override {}
  void InsertKifu(const MG::FinishedGame&) override {}
};

// Never answers with a move, so both sides are played by Touch() and no search time gets into the
// figures.
class NoEngine : public EngineBridge {
 public:
  void CreateEngines(PieceManager&) override {}
  void MakeMove(PieceManager&, bool) override {}
};

// Builds the same log for the same count. The remainders keep the fields in range, and days stop
// at 28 so that they exist in every month: entry 30 is dated 3 July, 06:30:30. A separator follows
// each entry, the last one too.
std::string MakeLog(int games) {
  std::string log;
  for (int i = 0; i < games; ++i) {
    TaikyokuLogData e({2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60}, static_cast<PlayerType>(1 + i % 3),
                      i % 2, 20 + i % 100, i % 3, i % 8, i % 3, "");
    log += e.GetToString();
    log.push_back(TaikyokuLogManager::arraySplit);
  }
  return log;
}

// Plays a move as two presses, first the piece and then the marker on its target. For "f2f3" the
// piece is at (5, 1) and the marker at [2][5]: the marker table takes the rank first. Returns
// false when there is no piece or the target is not offered.
bool Touch(PieceManager& pm, const char* m) {
  Piece* piece = pm.GetPieceFromXY(m[0] - 'a', m[1] - '1');
  if (!piece) return false;
  pm.PressBoard(piece, nullptr);
  const MoveEffect& marker = pm.moveEffectList[m[3] - '1'][m[2] - 'a'];
  if (!pm.moveOK || !marker.active) return false;
  pm.PressBoard(nullptr, &marker);
  return true;
}

// Members are destroyed from the last to the first, so each service scope ends before the object
// it points to, and the folder is removed after the store has closed.
struct World {
  BenchFolder dir;
  platform::StoreOpenResult opened = platform::OpenSqliteStore(dir.File());
  platform::ScopedService<platform::KeyValueStore> store{opened.store.get()};
  platform::FixedClock clock{{2024, 5, 1, 13, 45, 7}};
  platform::ScopedService<platform::Clock> clockScope{&clock};
  NoServer server;
  platform::ScopedService<MG::GameServerCalls> serverScope{&server};
  RecordingBoardPresenter view;
  NoEngine engine;
};

void BM_GameEnd(benchmark::State& state) {
  World w;
  if (!w.opened.message.empty()) {
    state.SkipWithError(w.opened.message.c_str());
    return;
  }
  GameHandoff::ChooseLiveGame();
  SaveData::SetCPU(false);
  SaveData::SetChessAnime(false);
  const std::string base = MakeLog(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Puts the log back to its starting size, or each finished game would make the next
    // iteration's log longer.
    w.opened.store->SetString(TaikyokuLogManager::logDataKey, base);
    platform::FrameLoop::Main().Reset();
    auto pm = std::make_unique<PieceManager>(&w.view);
    // Set before Start(), so the game has the silent engine from its first turn.
    pm->engineBridge = &w.engine;
    pm->Start();
    // The three moves that lead up to the mate are played with the clock stopped; only the mating
    // move is timed.
    bool ok = Touch(*pm, "f2f3") && Touch(*pm, "e7e5") && Touch(*pm, "g2g4");
    state.ResumeTiming();
    ok = ok && Touch(*pm, "d8h4");  // mate: the game ends here
    state.PauseTiming();
    if (!ok || !pm->gameSet) state.SkipWithError("the game did not end");
    pm.reset();
    state.ResumeTiming();
  }
}
// Real time is used because waiting for the disk costs no processor time.
BENCHMARK(BM_GameEnd)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeleteFirstSlot(benchmark::State& state) {
  World w;
  const int slots = static_cast<int>(state.range(0));
  SaveData::SetKifuExtention(slots - SaveData::UserKifuMaxFix);
  const std::string log = TaikyokuLogData({2024, 5, 1, 13, 45, 7}, PlayerType::Cpu2, 0, 40, 0, 0, 0, "kept").GetToString();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration deletes one game, so all slots are filled again off the clock and the next
    // delete meets the same number.
    for (int s = 1; s <= slots; ++s) SaveData::UserKifuRecord(s, "e2e4 e7e5 slot " + std::to_string(s), log);
    state.ResumeTiming();
    KifuSlots::Delete(1);
  }
}
BENCHMARK(BM_DeleteFirstSlot)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
