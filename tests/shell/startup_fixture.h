#pragma once
// Start-up against a loopback game server: the shell's headless world, a data folder of the test
// (the identity file lands there) and an address table pointing at the server.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "mg/analytics.h"
#include "mg/file_extensions.h"
#include "mg/mg_fixture.h"
#include "mg/url.h"
#include "mg/user.h"
#include "platform/http.h"
#include "platform/input.h"
#include "shell/main_manager.h"
#include "shell/shell_fixture.h"

namespace startup_test {

constexpr const char* RegisterPath = "/User/Register";
constexpr const char* LoginPath = "/User/Login";
constexpr const char* TutorialPath = "/Tavelon/History/UpdateTutorial";
constexpr const char* ReferrerPath = "/InstallReferrer/Register";
constexpr const char* Ok = R"({"eof":true,"error":""})";

inline std::string UserReply(const std::string& generateId, const std::string& publicId) {
  return R"({"eof":true,"error":"","user":{"generateId":")" + generateId +
         R"(","publicId":")" + publicId + R"("}})";
}

class StartupTest : public shell_test::ShellTest {
 protected:
  StartupTest() {
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tavelon-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dataDir_);
    setenv("TAVELON_DATA_DIR", dataDir_.c_str(), 1);
    MG::FileExtensions::ResetBasePath();
    MG::Url url;
    url._default._android._production = server_.Base();
    url._gameServer = server_.Base();
    MG::Url::SetInstance(url);
    MG::GoogleAnalyticsSettings::SetInstance(MG::GoogleAnalyticsSettings{});
    server_.Reply(TutorialPath, Ok);
    server_.Reply(ReferrerPath, Ok);
  }
  ~StartupTest() override {
    scene().Reset();  // the controller goes with its object and hands back the services
    server_.Stop();
    MG::Url::SetInstance(std::nullopt);
    MG::GoogleAnalyticsSettings::SetInstance(std::nullopt);
    unsetenv("TAVELON_DATA_DIR");
    MG::FileExtensions::ResetBasePath();
    std::filesystem::remove_all(dataDir_);
  }

  // Starts the program as main does: the boot screen, then on to the title.
  void Boot() {
    ResetStartupRouting(false);
    ASSERT_TRUE(scene().LoadScreenNow(BootScreenName));
  }

  // Steps frames (real time passes for the server thread) until `done`. It gives up only when
  // both bounds are spent: the frames the game needs (a few dozen) whatever each one costs on a
  // busy machine, and the seconds the loopback server and the transfers need.
  bool StepUntil(const std::function<bool()>& done) {
    return mgtest::StepUntil(done, [this] { world.Step(1); });
  }
  // Until no transfer runs and the title is up.
  bool Settle() {
    const bool settled = StepUntil([this] {
      return platform::CurrentHttp().RunningCount() == 0 && scene().ScreenName() == "Title" &&
             StepUntilIdle(1);
    });
    // A request's reply is handled by its routine on the frame after the transfer ends.
    world.Step(2);
    return settled;
  }

  std::vector<mgtest::Received> RequestsTo(const std::string& path) {
    std::vector<mgtest::Received> out;
    for (auto& r : server_.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  static std::string Field(const mgtest::Received& r, const std::string& key) {
    for (auto& [k, v] : r.form)
      if (k == key) return v;
    return "<absent>";
  }
  std::string IdFile() {
    std::ifstream in(dataDir_ / MG::User::GenerateIdFilePath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool IdFileExists() { return std::filesystem::exists(dataDir_ / MG::User::GenerateIdFilePath); }

  mgtest::LoopbackServer server_;
  MG::DesktopMobileAnalytics sdk_;
  platform::ScopedService<MG::MobileAnalytics> sdkService_{&sdk_};
  std::filesystem::path dataDir_;
  static inline int counter_ = 0;
};

}  // namespace startup_test
