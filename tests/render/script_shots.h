#pragma once
// Window tests that run the built `tavelon` on a script of tests/scripts in a data folder of their
// own and look at the pictures it takes. Skipped without a display or without the game binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <stb/stb_image.h>

#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

extern char** environ;

namespace rendertest {

namespace fs = std::filesystem;

struct Shot {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool ok() const { return w > 0 && h > 0; }
  // Mean absolute difference of the RGB channels inside a box of fractions of the picture
  // (x0, y0 the top left).
  double Diff(const Shot& o, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) const {
    if (o.w != w || o.h != h) return 255;
    double sum = 0;
    long n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c) sum += std::abs(px[i + static_cast<size_t>(c)] - o.px[i + static_cast<size_t>(c)]);
        ++n;
      }
    return n ? sum / (3.0 * static_cast<double>(n)) : 0;
  }
  // Standard deviation of the brightness: near 0 for a blank picture.
  double Spread() const {
    double s = 0, s2 = 0;
    const double n = static_cast<double>(w) * h;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const double v = (px[i] + px[i + 1] + px[i + 2]) / 3.0;
      s += v, s2 += v * v;
    }
    const double m = s / n;
    return std::sqrt(std::max(0.0, s2 / n - m * m));
  }
  // Share of clearly red pixels in a box (the check square, the banner), 0..1.
  double Redness(double x0, double y0, double x1, double y1) const {
    long red = 0, n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        const int r = px[i], g = px[i + 1], b = px[i + 2];
        if (r > 110 && r - g > 70 && r - b > 70) ++red;
        ++n;
      }
    return n ? static_cast<double>(red) / static_cast<double>(n) : 0;
  }
  // Mean brightness of a box.
  double Brightness(double x0, double y0, double x1, double y1) const {
    double sum = 0;
    long n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0;
  }
};

inline Shot Load(const fs::path& p) {
  Shot s;
  int n = 0;
  unsigned char* data = stbi_load(p.string().c_str(), &s.w, &s.h, &n, 4);
  if (!data) return {};
  s.px.assign(data, data + static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4);
  stbi_image_free(data);
  return s;
}

class ScriptRunTest : public ::testing::Test {
 protected:
  // From SetUp: skips without a display or a built game, else makes the test's folders.
  // The board's legend shows itself before a first game; scripts that are about something else
  // start with it seen (`legendSeen` false leaves the store as a first start finds it).
  void Prepare(const std::string& name, bool legendSeen = true) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (set DISPLAY, or run under xvfb-run as scripts/test does)";
    game = fs::read_symlink("/proc/self/exe").parent_path() / "tavelon";
    if (!fs::exists(game)) GTEST_SKIP() << "the game was not built next to the tests: " << game;
    const char* src = std::getenv("TAVELON_SOURCE_DIR");
    scripts = fs::path(src ? src : TAVELON_SOURCE_DIR) / "tests" / "scripts";
    dir = fs::temp_directory_path() / ("tavelon_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "shots");
    if (legendSeen) {
      auto opened = platform::OpenSqliteStore(StorePath().string());
      ASSERT_TRUE(opened.store) << opened.message;
      platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
      SaveData::SetLegendShown(true);
    }
  }
  void TearDown() override {
    if (dir.empty()) return;
    // TAVELON_VIEW_SHOTS=folder keeps the pictures for a look.
    if (const char* keep = std::getenv("TAVELON_VIEW_SHOTS")) {
      fs::create_directories(keep);
      for (auto& e : fs::directory_iterator(dir / "shots"))
        fs::copy_file(e.path(), fs::path(keep) / e.path().filename(), fs::copy_options::overwrite_existing);
    }
    fs::remove_all(dir);
  }
  fs::path StorePath() const { return dir / "data" / "prefs.sqlite3"; }
  // The settings the game scripts are written for: a 2D board with fast slides and move marks,
  // English, White for the human; against the computer at level 1 when `cpu`, else two players.
  void Settings(bool cpu) {
    WithStore([cpu] {
      SaveData::SetCPU(cpu);
      SaveData::SetCPULevel(1);
      SaveData::SetCPUFellow(false);
      SaveData::SetWhite(true);
      SaveData::SetMode2D(true);
      SaveData::SetChessAnime(true);
      SaveData::SetChessAnimeFast(true);
      SaveData::SetMark(true);
      SaveData::SetDominance(false);
      SaveData::SetJapanese(false);
    });
  }
  // Runs `f` with the game's store of this test's data folder as the service.
  template <typename F>
  void WithStore(F f) {
    auto opened = platform::OpenSqliteStore(StorePath().string());
    ASSERT_TRUE(opened.store) << opened.message;
    platform::ScopedService<platform::KeyValueStore> service(opened.store.get());
    f();
  }

  // Runs a script with the game opened on `screen`; the game's exit code.
  int RunOn(const std::string& screen, const std::string& script) {
    // On a busy machine the leak checker's own tracer can crash as the game exits ("Tracer caught
    // signal 11 ... LeakSanitizer has encountered a fatal error"): the tool failed, not the game,
    // and the exit code says nothing. Then the script runs again from the same data folder; it
    // has crashed twice running, so the last try goes without the leak check (the headless tests
    // check the same code for leaks).
    const fs::path before = dir / "data.before";
    fs::remove_all(before);
    fs::copy(dir / "data", before, fs::copy_options::recursive);
    int code = RunOnce(screen, script, true);
    for (int attempt = 1; code != 0 && SanitizerToolCrashed() && attempt <= 2; ++attempt) {
      std::cerr << "the leak checker crashed at the game's exit; running the script again\n";
      fs::remove_all(dir / "data");
      fs::copy(before, dir / "data", fs::copy_options::recursive);
      code = RunOnce(screen, script, attempt < 2);
    }
    SanitizerToolCrashed();  // shows the last run's reports
    fs::remove_all(before);
    return code;
  }
  int RunOnce(const std::string& screen, const std::string& script, bool leakCheck = true) {
    const pid_t pid = Start(screen, script, leakCheck);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The sanitizer reports of the last run, written beside the data folder (see Start), are shown
  // in the test's output and removed. True when they hold only a crash of the leak checker itself.
  bool SanitizerToolCrashed() {
    std::string all;
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().rfind("sanitizer.", 0) != 0) continue;
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      in.close();
      fs::remove(e.path());
    }
    if (all.empty()) return false;
    std::cerr << all;
    const bool toolCrash = all.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
    const bool finding = all.find("detected memory leaks") != std::string::npos ||
                         all.find("ERROR: AddressSanitizer") != std::string::npos;
    return toolCrash && !finding;
  }
  // Starts the game on a script and returns at once with its process id.
  pid_t Start(const std::string& screen, const std::string& script, bool leakCheck = true) {
    const std::string scriptPath = (scripts / script).string(), data = (dir / "data").string();
    std::vector<std::string> args = {game.string(), "--script", scriptPath, "--screen", screen, "--data-dir", data};
    if (!windowSize.empty()) args.insert(args.end(), {"--size", windowSize});
    args.insert(args.end(), files.begin(), files.end());
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe there.
    // The sanitizer's reports go to files that RunOn reads (a sanitizer-free build ignores it).
    std::string asan = "ASAN_OPTIONS=";
    if (const char* a = std::getenv("ASAN_OPTIONS"); a && *a) asan += std::string(a) + ":";
    asan += "log_path=" + (dir / "sanitizer").string();
    if (!leakCheck) asan += ":detect_leaks=0";
    // Mesa's software renderer draws on the game's own thread, and keeps no shader cache on disk
    // (a thread of its own, and files outside the test's folder): the same pictures, and fewer
    // threads for the leak checker's tracer to stop at the game's exit (it crashed there).
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", asan, "LP_NUM_THREADS=0", "MESA_SHADER_CACHE_DISABLE=true"};
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      const bool ours = v.rfind("SDL_AUDIODRIVER=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0 ||
                        v.rfind("LP_NUM_THREADS=", 0) == 0 || v.rfind("MESA_SHADER_CACHE_DISABLE=", 0) == 0;
      if (!ours) env.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      // The game goes with the test, also when the test is stopped from outside.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }
  Shot Picture(const std::string& name) {
    Shot s = Load(dir / "shots" / name);
    EXPECT_TRUE(s.ok()) << name << " was not written";
    if (s.ok()) {
      EXPECT_GT(s.Spread(), 12.0) << name << " looks blank";
    }
    return s;
  }

  fs::path game, scripts, dir;
  // The window's --size; empty: the game sizes its window itself (from the display, or as the
  // last run left it).
  std::string windowSize = "450x800";
  std::vector<std::string> files;  // named on the command line, after the options
};

}  // namespace rendertest
