// The saved-games screen with 0, 10 and 100 saved games: one frame (updates, pointer routing over
// the list, the draw list) and opening the screen (build, first frame, first draw list). Texts are
// measured and drawn with the window's own fonts when fontconfig finds them, so the costs of
// laying out and drawing lines are the real ones; only the GL upload is left out. The window's
// whole frame and the time to the first frame come from `tavelon --stats` (bench/kifu_window.sh).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>

#include "app/wiring/wiring.h"
#include "common/localization.h"
#include "common/sound_manager.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/scene/testing.h"
#include "platform/sdl/sdl_text.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/ui/ui.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"
#include "shell/screens.h"

using namespace platform;

namespace {

constexpr float WindowScale = 450.0f / 720.0f;  // the default 450 x 800 window

struct KifuWorld {
  std::unique_ptr<KeyValueStore> store = MakeMemoryStore();
  ScopedService<KeyValueStore> storeService{store.get()};
  FakeDevice device;
  ScopedService<Device> deviceService{&device};
  FixedClock clock{{2024, 3, 9, 10, 20, 30}};
  ScopedService<Clock> clockService{&clock};
  SdlTextEngine fonts;
  std::unique_ptr<ScopedService<TextEngine>> fontService;
  ScopedHeadlessScene world;

  explicit KifuWorld(int slots) {
    if (fonts.Ready()) fontService = std::make_unique<ScopedService<TextEngine>>(&fonts);
    ClearScreens();
    Localization::Reset();
    WireTheGame();
    ResetStartupRouting(true);
    store->SetInt("SaveData.LanguageKey", 1);
    SaveData::SetLanguage();
    SaveData::SetKifuExtention(SaveData::KifuExtentionMax);
    for (int i = 1; i <= slots; ++i) {
      const TaikyokuLogData log({2024, 5, 1 + i % 28, 13, 45, i % 60}, static_cast<PlayerType>(1 + i % 3), i % 2,
                                20 + i, i % 3, 0, 0, "");
      KifuSlots::KifuSaveDirect("e4 e5 Nf3 Nc6 Bc4 Bc5", log.GetToString() + fmt::format("Saved game {}", i), i);
    }
  }
  ~KifuWorld() {
    SoundManager::Shutdown();
    Scene::Main().Reset();
    ClearScreens();
    ResetStartupRouting();
    Localization::Reset();
  }
  void Open() {
    Scene::Main().LoadScreenNow("Kifu");
    world.Step(1);
  }
};

void BM_KifuScreenFrame(benchmark::State& state) {
  KifuWorld w(static_cast<int>(state.range(0)));
  w.Open();
  w.world.Step(30);  // past the opening animations
  size_t quads = 0;
  for (auto _ : state) {
    Input::QueuePointerMove({360, 700});  // over the list
    w.world.Step(1);
    quads = BuildUiDrawList(Scene::Main(), WindowScale).size();
    benchmark::DoNotOptimize(quads);
  }
  state.counters["quads"] = static_cast<double>(quads);
  state.counters["fonts"] = w.fonts.Ready() ? 1 : 0;
}
BENCHMARK(BM_KifuScreenFrame)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_KifuScreenOpen(benchmark::State& state) {
  KifuWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.Open();
    benchmark::DoNotOptimize(BuildUiDrawList(Scene::Main(), WindowScale).size());
    state.PauseTiming();
    Scene::Main().Reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KifuScreenOpen)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
