/*
 * Runs the HTTP server: its limits, its handlers around each request, its JSON replies, log lines
 * and metrics. The constructor sets up the server and registers the routes, then Bind must succeed
 * before Run, which blocks until Stop. A request passes the rate limiter first, then its route;
 * the error handler fills in a body where a failure left none, and the post-routing handler counts
 * and logs the result. Request threads share the metrics, the limiter and the log, each behind its
 * own mutex.
 */
#include "server/game_server.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>
#include <iostream>
#include <set>

#include "server/clock.h"

namespace server {
namespace {

// Upper bounds in seconds, in ascending order. Observe and Text index Entry::buckets by this
// array's size, so another bound needs room there too.
constexpr double kBuckets[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};

// Thread-local because the library handles a request on one thread from the pre-routing handler to
// the post-routing one. tTimed marks a start that belongs to the current request; without it, a
// request refused before pre-routing would be timed from an older one.
thread_local std::chrono::steady_clock::time_point tRequestStart;
thread_local bool tTimed = false;

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

// The library listens with a backlog of 5, fixed when it was built: a burst of new connections
// beyond the request threads then has its handshakes dropped and retried a second later. The
// listening socket of this port is found among our descriptors and given the system's bound.
void WidenBacklog(int port) {
  // Descriptors 0 to 2 are the standard streams. Numbers that are closed or no sockets fail
  // getsockopt and are skipped, and so are sockets that do not listen. Calling listen again on a
  // listening socket changes its backlog and keeps it open.
  for (int fd = 3; fd < 4096; ++fd) {
    int listening = 0;
    socklen_t len = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
    sockaddr_storage addr{};
    socklen_t alen = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
    int p = 0;
    if (addr.ss_family == AF_INET) p = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    else if (addr.ss_family == AF_INET6) p = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    if (p == port) ::listen(fd, SOMAXCONN);
  }
}

}  // namespace

// The paths that may appear by name in metrics and logs. The set has no lock and request threads
// read it, so paths have to be added before the server runs.
std::set<std::string>& KnownPaths() {
  static std::set<std::string> paths;
  return paths;
}

// Writes one JSON object per line; `ts`, `level` and `msg` replace fields of the same name. Bytes
// that are not UTF-8 are replaced in the output, since dump would otherwise throw. The line is
// built before the lock is taken, so threads wait only for the writing.
void LogEvent(const std::string& level, const std::string& message, nlohmann::json fields) {
  fields["ts"] = NowText();
  fields["level"] = level;
  fields["msg"] = message;
  const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(LogMutex());
  std::cerr << line << '\n' << std::flush;
}

void ReplyOk(httplib::Response& r, nlohmann::json body) {
  body["eof"] = true;
  body["error"] = "";
  body["serverDateTime"] = NowText();
  r.status = 200;
  r.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// The body is never empty, so the error handler leaves a reply made here as it is.
void ReplyError(httplib::Response& r, int status, const std::string& error) {
  nlohmann::json body = {{"eof", true}, {"error", error}, {"serverDateTime", NowText()}};
  r.status = status;
  r.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// The buckets are cumulative, as Prometheus expects: 0.03 s raises the seven from 0.05 up to 10
// and leaves the five below. A request of 12 s raises none of them and shows only in `count`,
// which Text also writes as the +Inf bucket.
void Metrics::Observe(const std::string& endpoint, int status, double seconds) {
  std::lock_guard lock(mutex_);
  Entry& e = entries_[endpoint];
  ++e.byStatus[status];
  ++e.count;
  e.sum += seconds;
  for (size_t i = 0; i < std::size(kBuckets); ++i)
    if (seconds <= kBuckets[i]) ++e.buckets[i];
}

std::string Metrics::Text() {
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP tavelon_requests_total Requests answered, by endpoint and status.\n";
  out += "# TYPE tavelon_requests_total counter\n";
  for (auto& [ep, e] : entries_)
    for (auto& [status, n] : e.byStatus)
      out += fmt::format("tavelon_requests_total{{endpoint=\"{}\",status=\"{}\"}} {}\n", ep, status, n);
  out += "# HELP tavelon_request_errors_total Requests answered with a status of 400 or more, by endpoint.\n";
  out += "# TYPE tavelon_request_errors_total counter\n";
  for (auto& [ep, e] : entries_) {
    uint64_t errors = 0;
    for (auto& [status, n] : e.byStatus)
      if (status >= 400) errors += n;
    out += fmt::format("tavelon_request_errors_total{{endpoint=\"{}\"}} {}\n", ep, errors);
  }
  out += "# HELP tavelon_request_seconds Time from the request's head to its reply.\n";
  out += "# TYPE tavelon_request_seconds histogram\n";
  for (auto& [ep, e] : entries_) {
    for (size_t i = 0; i < std::size(kBuckets); ++i)
      out += fmt::format("tavelon_request_seconds_bucket{{endpoint=\"{}\",le=\"{}\"}} {}\n", ep, kBuckets[i],
                         e.buckets[i]);
    out += fmt::format("tavelon_request_seconds_bucket{{endpoint=\"{}\",le=\"+Inf\"}} {}\n", ep, e.count);
    out += fmt::format("tavelon_request_seconds_sum{{endpoint=\"{}\"}} {}\n", ep, e.sum);
    out += fmt::format("tavelon_request_seconds_count{{endpoint=\"{}\"}} {}\n", ep, e.count);
  }
  return out;
}

// A token bucket per address: it starts full with four seconds' worth, refills at `rate_` per
// second and pays one token per request. At a rate of 5, a new address may send 20 requests at
// once and then 5 a second. A rate of 0 or less turns the limit off.
bool RateLimiter::Allow(const std::string& address) {
  if (rate_ <= 0) return true;
  const auto now = std::chrono::steady_clock::now();
  const double burst = rate_ * 4;
  std::lock_guard lock(mutex_);
  // Forget quiet addresses now and then, so that the table stays small.
  if (buckets_.size() > 10000) {
    // A bucket refills completely in four seconds at any rate, so one left alone for over 60 is
    // full again, and dropping it changes nothing for its address.
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = std::chrono::duration<double>(now - it->second.at).count() > 60 ? buckets_.erase(it) : std::next(it);
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst, now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst, b.tokens + std::chrono::duration<double>(now - b.at).count() * rate_);
    b.at = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// The limiter reads the member `options_`, since the parameter has been moved from; `options_`
// must therefore be declared before `limiter_` in the class.
GameServer::GameServer(Storage& storage, ServerOptions options, Storage* reports)
    : storage_(storage), reports_(reports ? *reports : storage), options_(std::move(options)), limiter_(options_.ratePerSecond) {
  const int threads = options_.threads;
  // The library owns and deletes the pool it gets here. A connection keeps its pool thread while
  // it stays open, so the timeouts below bound how long a slow or idle client can hold one.
  http_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http_.set_payload_max_length(options_.maxBody);
  http_.set_read_timeout(10, 0);
  http_.set_write_timeout(10, 0);
  http_.set_keep_alive_timeout(5);
  Routes();
}

GameServer::~GameServer() { Stop(); }

bool GameServer::Bind() {
  // Port 0 lets the system choose, and port_ then holds the real number. A port_ of 0 afterwards
  // means that nothing was bound.
  if (options_.port == 0) {
    port_ = http_.bind_to_any_port(options_.host);
    if (port_ <= 0) port_ = 0;
  } else if (http_.bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  }
  if (port_ == 0) {
    LogEvent("error", "cannot listen", {{"host", options_.host}, {"port", options_.port}});
    return false;
  }
  WidenBacklog(port_);
  return true;
}

void GameServer::Run() { http_.listen_after_bind(); }

void GameServer::Stop() { http_.stop(); }

void GameServer::Routes() {
  http_.set_pre_routing_handler([this](const httplib::Request& q, httplib::Response& r) {
    tRequestStart = std::chrono::steady_clock::now();
    tTimed = true;
    // Handled ends the request here with the 429, before any route runs; it still reaches the
    // post-routing handler and is counted.
    if (!limiter_.Allow(q.remote_addr)) {
      r.set_header("Retry-After", "1");
      ReplyError(r, 429, "too many requests from this address; try again in a moment");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_.set_error_handler([](const httplib::Request&, httplib::Response& r) {
    if (!r.body.empty()) return;
    if (r.status == 413) ReplyError(r, 413, "the request is larger than this server takes");
    else if (r.status == 404) ReplyError(r, 404, "no such endpoint");
    else ReplyError(r, r.status, fmt::format("the request was refused ({})", r.status));
  });
  http_.set_exception_handler([](const httplib::Request& q, httplib::Response& r, std::exception_ptr ep) {
    // Stays "unknown" when what was thrown is not a std::exception. The text goes only to the log;
    // the client gets a fixed sentence.
    std::string what = "unknown";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    // The statement's error, never the values bound to it.
    LogEvent("error", "request failed", {{"path", KnownPaths().count(q.path) ? q.path : "other"}, {"why", what}});
    ReplyError(r, 500, "the server could not store or read this; nothing was kept");
  });
  // Counted before the response goes out (the logger runs after it is written), so a client that
  // has its answer always finds it in the next scrape of /metrics.
  http_.set_post_routing_handler([this](const httplib::Request& q, httplib::Response& r) {
    const double seconds =
        tTimed ? std::chrono::duration<double>(std::chrono::steady_clock::now() - tRequestStart).count() : 0.0;
    tTimed = false;
    // Clients can ask for any path; folding unknown ones into "other" keeps the metrics table from
    // growing with them.
    const std::string endpoint = KnownPaths().count(q.path) ? q.path : "other";
    metrics_.Observe(endpoint, r.status, seconds);
    // The variable only has to be set, even to nothing, for successful requests to be logged too.
    if (r.status >= 400 || std::getenv("TAVELON_SERVER_LOG_ALL"))
      LogEvent(r.status >= 500 ? "error" : "info", "request",
               {{"method", q.method}, {"path", endpoint}, {"status", r.status}, {"ms", std::lround(seconds * 1000)}});
  });

  KnownPaths().insert({"/healthz", "/metrics"});
  http_.Get("/healthz", [this](const httplib::Request&, httplib::Response& r) {
    nlohmann::json j = {{"status", "ok"}, {"schema", storage_.SchemaVersion()}};
    r.set_content(j.dump(), "application/json");
  });
  http_.Get("/metrics", [this](const httplib::Request&, httplib::Response& r) {
    r.set_content(metrics_.Text(), "text/plain; version=0.0.4");
  });
  // These run within the constructor, before this server takes requests, while KnownPaths can
  // still be added to.
  ApiRoutes();
  ConsoleRoutes();
}

}  // namespace server
