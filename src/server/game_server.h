#pragma once
// tavelon-server's HTTP side: the game's endpoints, the console under /console/, /healthz and
// /metrics, on cpp-httplib. Every reply the game reads is a JSON object with `eof` true and an
// `error` that is empty on success; a refusal says why in `error`.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "server/storage.h"

namespace server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8470;  // 0: any free port (tests)
  size_t maxBody = 256 * 1024;
  // Requests per second per address, with a burst of four seconds' worth; 0 turns it off.
  double ratePerSecond = 50;
  int threads = 64;
  // Session lifetime of the console.
  int64_t sessionSeconds = 12 * 3600;
  // Marks the session cookie Secure (the console is reached through a TLS proxy).
  bool secureCookie = false;
};

// Requests, errors and latencies by endpoint, in Prometheus' text format.
class Metrics {
 public:
  void Observe(const std::string& endpoint, int status, double seconds);
  std::string Text();

 private:
  struct Entry {
    std::map<int, uint64_t> byStatus;
    std::array<uint64_t, 12> buckets{};
    uint64_t count = 0;
    double sum = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// A token bucket per client address.
class RateLimiter {
 public:
  explicit RateLimiter(double perSecond) : rate_(perSecond) {}
  bool Allow(const std::string& address);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  double rate_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

// One structured log line (JSON) on standard error; callers never pass identities or secrets.
void LogEvent(const std::string& level, const std::string& message, nlohmann::json fields = nlohmann::json::object());

class GameServer {
 public:
  // `reports`, when given, serves the console's reads (a read replica); the rest goes to `storage`.
  GameServer(Storage& storage, ServerOptions options, Storage* reports = nullptr);
  ~GameServer();

  // Binds the address; false (and logged) when it cannot.
  bool Bind();
  int Port() const { return port_; }
  // Serves until Stop(); the requests in flight are finished first.
  void Run();
  void Stop();
  bool Running() { return http_.is_running(); }

 private:
  void Routes();
  void ApiRoutes();
  void ConsoleRoutes();

  // Console sessions: the cookie's token, checked against its stored hash.
  bool SignedIn(const httplib::Request& q);

  Storage& storage_;
  Storage& reports_;
  ServerOptions options_;
  httplib::Server http_;
  Metrics metrics_;
  RateLimiter limiter_;
  int port_ = 0;
};

// The endpoints are labelled by their route in the metrics and logs; any other path is "other",
// so that a scan of random paths cannot grow the metrics without bound.
std::set<std::string>& KnownPaths();

// Reply helpers: the game's JSON head around `body`.
void ReplyOk(httplib::Response& r, nlohmann::json body = nlohmann::json::object());
void ReplyError(httplib::Response& r, int status, const std::string& error);

}  // namespace server
