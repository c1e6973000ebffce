#pragma once
// A loopback game server in a thread of the test, and a fixture that steps the frame loop headless
// with a clock that moves only when the test says so.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mg/url.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"

namespace mgtest {

struct Received {
  std::string method;
  std::string path;
  std::string body;
  // Form fields in the order they were sent.
  std::vector<std::pair<std::string, std::string>> form;
};

class LoopbackServer {
 public:
  struct Route {
    int status = 200;
    std::string body = R"({"eof":true,"error":""})";
    bool hold = false;          // answer only after Release()
    size_t truncateTo = 0;      // > 0: announce the whole body, send this many bytes, hang up
  };

  LoopbackServer() {
    server_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
    server_.Post(".*", [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); });
    // One request per connection, so that stopping never waits on an idle keep-alive.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() { Stop(); }

  void Stop() {
    Release();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string At(const std::string& path) const { return Base() + path; }

  void Set(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
  }
  void Reply(const std::string& path, std::string body, int status = 200) {
    Set(path, Route{status, std::move(body)});
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }

  std::vector<Received> Requests() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // Requests that have reached the handler, including held ones.
  size_t Arrived() {
    std::lock_guard lock(mutex_);
    return received_.size();
  }

 private:
  static std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    if (body.empty()) return out;
    size_t pos = 0;
    while (pos <= body.size()) {
      size_t amp = body.find('&', pos);
      if (amp == std::string::npos) amp = body.size();
      std::string part = body.substr(pos, amp - pos);
      size_t eq = part.find('=');
      std::string k = part.substr(0, eq), v = eq == std::string::npos ? "" : part.substr(eq + 1);
      out.emplace_back(httplib::detail::decode_url(k, true), httplib::detail::decode_url(v, true));
      pos = amp + 1;
    }
    return out;
  }

  void Handle(const httplib::Request& q, httplib::Response& r) {
    Route route;
    {
      std::unique_lock lock(mutex_);
      received_.push_back({q.method, q.path, q.body, ParseForm(q.body)});
      auto it = routes_.find(q.path);
      if (it == routes_.end()) {
        r.status = 404;
        r.set_content("<html><body>Not Found</body></html>", "text/html");
        return;
      }
      route = it->second;
      if (route.hold) cv_.wait(lock, [this] { return released_; });
    }
    r.status = route.status;
    if (route.truncateTo > 0) {
      auto body = std::make_shared<std::string>(route.body);
      size_t cut = route.truncateTo;
      r.set_content_provider(body->size(), "application/json",
                             [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset >= cut) return false;  // hang up part way
                               sink.write(body->data() + offset, cut - offset);
                               return true;
                             });
      return;
    }
    r.set_content(route.body, "application/json");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  std::map<std::string, Route> routes_;
  std::vector<Received> received_;
};

// Steps frames with `step` until `done`, a millisecond of real time after each for the server
// thread and the transfers. It gives up only when both bounds are spent, so that the result never
// hangs on how fast the machine is: enough frames for any routine whatever a frame costs, and
// enough seconds for a loopback reply on a busy machine.
inline bool StepUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      int frames = 6000, std::chrono::seconds seconds = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + seconds;
  for (int n = 0; !done(); ++n) {
    if (n >= frames && std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Memory store, fake device, a clock the test moves, a fresh frame loop, a temporary data folder,
// debug logging captured, and an address table pointing at the loopback server.
class MgTest : public ::testing::Test {
 protected:
  MgTest()
      : store_(platform::MakeMemoryStore()),
        storeService_(store_.get()),
        deviceService_(&device_),
        clockService_(&clock_),
        debug_(true) {
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tavelon-mg-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dataDir_);
    setenv("TAVELON_DATA_DIR", dataDir_.c_str(), 1);
    platform::FrameLoop::Main().Reset();
    MG::Url::SetInstance(ServerUrl(server_.Base()));
  }
  ~MgTest() override {
    platform::FrameLoop::Main().Reset();
    server_.Stop();
    MG::Url::SetInstance(std::nullopt);
    std::filesystem::remove_all(dataDir_);
  }

  // Every service at `base` through the default entry, the game server too.
  static MG::Url ServerUrl(const std::string& base) {
    MG::Url url;
    url._default._android._production = base;
    url._gameServer = base;
    return url;
  }

  // Steps frames (real time passes only for the server thread) until `done` (see StepUntil above).
  bool StepUntil(const std::function<bool()>& done) {
    return mgtest::StepUntil(done, [] { platform::FrameLoop::Main().Tick(1.0 / 60.0); });
  }
  // Steps until every transfer in flight has ended and its routine has seen it.
  bool Settle() {
    bool ok = StepUntil([] { return platform::CurrentHttp().RunningCount() == 0; });
    Frame();
    return ok;
  }
  void Frame() { platform::FrameLoop::Main().Tick(1.0 / 60.0); }
  // Waits (stepping frames) until the server has seen `n` requests.
  bool WaitArrived(size_t n) { return StepUntil([&] { return server_.Arrived() >= n; }); }

  platform::KeyValueStore& Store() { return *store_; }

  LoopbackServer server_;
  std::unique_ptr<platform::KeyValueStore> store_;
  platform::ScopedService<platform::KeyValueStore> storeService_;
  platform::FakeDevice device_;
  platform::ScopedService<platform::Device> deviceService_;
  platform::FixedClock clock_;
  platform::ScopedService<platform::Clock> clockService_;
  platform::ScopedDebugBuild debug_;
  platform::LogCapture log_;
  std::filesystem::path dataDir_;
  static inline int counter_ = 0;
};

}  // namespace mgtest
