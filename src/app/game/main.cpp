// tavelon: the game in a window. `--script FILE` drives it frame by frame with a fixed frame time
// (same pictures every run); `--stats` reports frame times, time to the first frame and peak memory.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/game/check_screens.h"
#include "app/wiring/wiring.h"
#include "notation/pgn.h"
#include "platform/audio.h"
#include "platform/charconv.h"
#include "platform/clipboard.h"
#include "platform/data_lock.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/routine.h"
#include "platform/scene/scene.h"
#include "platform/scene/script.h"
#include "platform/sdl/audio_sdl.h"
#include "platform/sdl/clipboard_sdl.h"
#include "platform/sdl/sdl_app.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/ui/layout_check.h"
#include "platform/window.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "records/save_data.h"
#include "review/review_request.h"
#include "shell/already_open.h"
#include "shell/screens.h"
#include "shell/window_settings.h"
#include "view/game_screen.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
// Set before main starts, so the time to the first frame includes reading the arguments and
// opening the store and the window.
const SteadyClock::time_point kProcessStart = SteadyClock::now();

double SecondsSince(SteadyClock::time_point t) {
  return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

struct Stats {
  std::vector<double> frameMs;
  double firstFrameSeconds = -1;
  // Frames before the first screen is up (start-up, the boot screen, the first fade): their cost is
  // the start's, so the slowest frame after them shows a freeze in play.
  size_t startFrames = 0;
  bool started = false;
  void Print(std::ostream& out, const platform::FrameStats& last) const {
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : sorted) sum += v;
    const double avg = sorted.empty() ? 0 : sum / static_cast<double>(sorted.size());
    auto pct = [&](double p) {
      if (sorted.empty()) return 0.0;
      return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
    };
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    out << "frames: " << sorted.size() << "\n"
        << "frame ms: avg " << avg << " median " << pct(0.5) << " p95 " << pct(0.95) << " max "
        << (sorted.empty() ? 0 : sorted.back()) << "\n"
        << "first frame s: " << firstFrameSeconds << "\n"
        << "slowest frame ms after start: " << SlowestAfterStart() << " (" << frameMs.size() - std::min(startFrames, frameMs.size()) << " frames)\n"
        << "peak memory MB: " << static_cast<double>(ru.ru_maxrss) / 1024.0 << "\n"
        << "last frame: draw calls " << last.drawCalls << ", meshes " << last.meshes << ", sprites "
        << last.sprites << ", ui quads " << last.uiQuads << "\n";
  }
  double SlowestAfterStart() const;
};

double Stats::SlowestAfterStart() const {
  double slowest = 0;
  for (size_t i = startFrames; i < frameMs.size(); ++i) slowest = std::max(slowest, frameMs[i]);
  return slowest;
}

bool ParseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  const std::optional<int> width = platform::WholeNumber<int>(std::string_view(s).substr(0, x));
  const std::optional<int> height = platform::WholeNumber<int>(std::string_view(s).substr(x + 1));
  if (!width || !height) return false;
  w = *width;
  h = *height;
  return w >= 90 && h >= 160 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Tavelon Chess"};
  std::string scriptPath, dataDir, size, screen;
  bool debug = false, stats = false;
  int frames = 0;
  cli.add_option("--script", scriptPath, "run a script of waits, taps, drags, keys, texts and shots");
  cli.add_option("--data-dir", dataDir, "folder for the settings store");
  cli.add_flag("--debug", debug, "developer log and debug panels");
  cli.add_option("--size", size, "window size WxH (without it: the last run's window, or sized from the display)");
  cli.add_flag("--stats", stats, "print frame times, time to the first frame and peak memory at exit");
  cli.add_option("--screen", screen, "start on this screen instead of the first one");
  cli.add_option("--frames", frames, "stop after this many frames (0: run until closed)");
  std::string reviewFile;
  cli.add_option("--review", reviewFile, "open the review of the first game of this PGN file");
  std::vector<std::string> pgnFiles;
  cli.add_option("files", pgnFiles, "PGN files to import into the saved games");
  CLI11_PARSE(cli, argc, argv);

  if (debug) platform::SetDebugBuild(true);
  int width = 0, height = 0;
  if (!size.empty() && !ParseSize(size, width, height)) {
    std::cerr << "tavelon: --size wants WxH (for example 450x800), got '" << size << "'\n";
    return 2;
  }

  std::vector<platform::ScriptCommand> commands;
  if (!scriptPath.empty()) {
    auto parsed = platform::LoadScript(scriptPath);
    if (!parsed.ok()) {
      std::cerr << "tavelon: " << parsed.error << "\n";
      return 2;
    }
    commands = std::move(parsed.commands);
  }

  // The data folder decides where the settings store lives; the flag wins over the environment.
  if (!dataDir.empty()) setenv("TAVELON_DATA_DIR", dataDir.c_str(), 1);
  // One window per data folder: a second one would work from a stale copy of the saved games. The
  // lock is held until the process ends, however it ends.
  const std::string folder = platform::DataDir();
  const std::unique_ptr<platform::DataDirLock> lock = platform::DataDirLock::Take(folder);
  const bool alreadyOpen = lock->state() == platform::DataDirLock::State::HeldElsewhere;
  if (!lock->Held()) {
    platform::Log("{}", lock->message());
    if (alreadyOpen) std::cerr << "tavelon: the game is already open on the data folder " << folder << "\n";
  }
  // The second window writes nothing of the folder: it reads a copy (for the player's language
  // and window), and its settings live in memory.
  auto opened = alreadyOpen ? platform::ReadSqliteStoreCopy(platform::SettingsStorePath())
                            : platform::OpenSqliteStore(platform::SettingsStorePath());
  if (alreadyOpen) opened.message.clear();
  if (!opened.message.empty()) {
    platform::Log("{}", opened.message);
    // Not only in debug builds: a run whose settings will not be kept must not pass unnoticed.
    std::cerr << "tavelon: " << opened.message << "\n";
  }
  std::unique_ptr<platform::KeyValueStore> store = std::move(opened.store);
  if (!store) {
    if (!alreadyOpen) std::cerr << "tavelon: the settings store could not be opened; settings last until exit\n";
    store = platform::MakeMemoryStore();
    opened.inMemory = true;
  }
  platform::ScopedService<platform::KeyValueStore> storeService(store.get());
  // The title tells the player about a damaged file that was moved aside.
  platform::ScopedService<platform::StoreOpenResult> openedService(&opened);

  platform::SdlApp app;
  std::string error;
  platform::WindowOptions options;
  options.width = width;
  options.height = height;
  if (size.empty()) {
    options.placement = WindowSettings::Load();
    options.sizeFromDisplay = true;
  }
  WindowSettings::SetSizedByCommandLine(!size.empty());
  // A script runs as fast as it can: its frame time is fixed, not measured.
  options.vsync = commands.empty();
  if (!app.Open(options, &error)) {
    std::cerr << "tavelon: " << error << "\n";
    return 1;
  }
  app.SetScriptMode(!scriptPath.empty());
  platform::ScopedService<platform::WindowControl> windowService(&app);
  std::unique_ptr<platform::Audio> audio = platform::OpenSdlAudio();
  platform::ScopedService<platform::Audio> audioService(audio.get());
  platform::DesktopLinkHandler links;
  platform::ScopedService<platform::LinkHandler> linkService(&links);
  platform::SdlClipboard clipboard;
  platform::ScopedService<platform::Clipboard> clipboardService(&clipboard);

  platform::FrameLoop& loop = platform::FrameLoop::Main();
  loop.SetTargetFrameRate(60);
  platform::Scene& scene = platform::Scene::Main();
  if (alreadyOpen) {
    // Only the word that the game is open elsewhere: no start-up, no server, no identity file.
    platform::Service<LanguageLoader>::Set(&Localization::Loader());
    SaveData::SetLanguage();
    RegisterAlreadyOpenScreen(folder);
  } else {
    WireTheGame();
    RegisterCheckScreens();
  }
  if (!alreadyOpen && !reviewFile.empty()) {
    std::ifstream in(reviewFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const PgnRead read = ReadPgn(text.str());
    if (read.games.empty()) {
      std::cerr << "tavelon: no game to review in " << reviewFile << "\n";
      return 2;
    }
    PendingReview() = {read.games[0].record, read.games[0].drop, read.games[0].handicap, "Title"};
    if (screen.empty()) screen = "Review";
  }
  const std::string first = alreadyOpen ? AlreadyOpenScreenName : !screen.empty() ? screen : platform::ScreenNameAt(0);
  if (!scene.LoadScreenNow(first)) {
    std::cerr << "tavelon: no screen named '" << first << "'\n";
    return 2;
  }

  // Named on the command line: imported as if dropped on the window.
  if (alreadyOpen && !pgnFiles.empty()) std::cerr << "tavelon: no PGN file is imported while the game is open elsewhere\n";
  if (!alreadyOpen)
    for (const std::string& f : pgnFiles) platform::QueueDroppedFile(f);

  Stats st;
  platform::ScriptRunner runner(std::move(commands));
  runner.OnResize([&](int w, int h) { app.Resize(w, h); });
  runner.OnCheck([&](const std::string&) {
    // The window's own pixels per canvas unit: a text under 12 px here is under 12 px on screen.
    platform::Device& d = platform::CurrentDevice();
    // A window the size of a phone (no phone is 440 CSS px across) is touched.
    return CheckShownLayout(std::min(d.ScreenWidth() / platform::CanvasWidth, d.ScreenHeight() / platform::CanvasHeight),
                            std::min(d.ScreenWidth(), d.ScreenHeight()) < 440);
  });
  const bool scripted = !scriptPath.empty();
  const double fixedDt = 1.0 / 60.0;
  auto last = SteadyClock::now();
  int frame = 0;
  while (!platform::Input::QuitRequested()) {
    const auto start = SteadyClock::now();
    if (scripted && !runner.Step()) break;
    double dt = fixedDt;
    if (!scripted) {
      dt = std::clamp(std::chrono::duration<double>(start - last).count(), 1e-4, 0.1);
      last = start;
    }
    app.PollEvents();
    loop.Tick(dt);
    if (platform::Input::GetKeyDown(platform::Key::F11)) WindowSettings::ToggleFullscreen();
    scene.SafePoint();
    app.Draw();
    if (stats) app.Finish();
    if (scripted) runner.AfterDraw([&](const std::string& path, std::string* why) { return app.Screenshot(path, why); });
    app.Present();
    if (st.firstFrameSeconds < 0) st.firstFrameSeconds = SecondsSince(kProcessStart);
    st.frameMs.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    if (!st.started) {
      st.startFrames = st.frameMs.size();
      st.started = scene.ScreenName() != BootScreenName && !scene.ScreenChangePending() && !SceneLoader::IsActive();
    }
    if (runner.Failed() || (scripted && runner.QuitAsked() && runner.Finished())) {
      // Pending shots were taken this frame.
      if (!runner.Failed()) break;
      break;
    }
    ++frame;
    if (frames > 0 && frame >= frames) break;
    if (!scripted && !options.vsync) {
      const double spent = SecondsSince(start);
      if (spent < fixedDt) std::this_thread::sleep_for(std::chrono::duration<double>(fixedDt - spent));
    }
  }
  if (stats) st.Print(std::cout, app.LastFrame());
  if (runner.Failed()) {
    std::cerr << "tavelon: " << scriptPath << ": " << runner.Error() << "\n";
    scene.Reset();
    loop.Reset();
    return 1;
  }
  // The window as it is now opens the next run (a script's window is the script's).
  if (!scripted && !alreadyOpen) WindowSettings::Save(app.Placement());
  // Screens go before the services they use.
  scene.Reset();
  loop.Reset();
  return 0;
}
