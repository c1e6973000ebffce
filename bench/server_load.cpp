// Load on the game server, on 127.0.0.1 only: simulated installs register, then upload finished
// games and fetch the app settings for a bounded time; every upload the server acknowledged is
// then looked up in the database. Prints requests per second, p50/p99 latency, the 5xx count and
// the acknowledged uploads that are missing (there must be none).
//   bench_server_load [--engine sqlite|postgres] [--servers N] [--clients N] [--seconds S]
//                     [--kill-every S]   (SIGKILL the server at random moments and start it again)
// PostgreSQL runs in a throw-away cluster of its own, as the tests start it.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/fixture.h"
#include "server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using servertest::Engine;

// What runs when no option is given. A killEvery of 0 means that no server is killed.
struct Options {
  Engine engine = Engine::Sqlite;
  int servers = 1, clients = 200, seconds = 60;
  double killEvery = 0;
};

// The client threads add their results under the mutex. main() reads the fields without it, which
// is right only after all the threads have been joined.
struct Totals {
  std::mutex mutex;
  std::vector<double> latencies;  // seconds
  std::vector<int64_t> acked;     // game ids the server answered as stored
  int64_t requests = 0, fiveHundreds = 0, failures = 0, acknowledged = 0;
};

// Moves and their counts, which must be edited together. The counts have one number more than the
// moves, for the position before the first. In the second game they rise from 0 to 4 over four
// moves without a pawn move or capture, and the capture on f7 sets them back to 0.
const std::pair<const char*, const char*> kGames[] = {
    {"Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4", "0 0 0 0 1"},
    {"Pe2_Pe4 Pe7_Pe5 Qd1_Qh5 Nb8_Nc6 Bf1_Bc4 Ng8_Nf6 Qh5_Qf7_Pf7", "0 0 0 1 2 3 4 0"},
};

// The life of one simulated install, on its own thread. It keeps its figures in local variables
// and merges them once at the end, so the threads do not wait for each other's lock during the
// run. Seeding with n gives each install its own repeatable choice of games.
void Install(int n, const std::vector<int>& ports, Clock::time_point until, Totals& totals) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::vector<double> lat;
  std::vector<int64_t> acked;
  int64_t requests = 0, five = 0, failed = 0;
  std::string id;
  // Sends one request, a POST if there is a form and a GET if not. It returns the JSON only for a
  // 200 reply whose error field is an empty string, so whatever it returns counts as acknowledged.
  auto call = [&](const char* path, const httplib::Params* form) -> std::optional<nlohmann::json> {
    // Each request goes to the next server in turn: with two servers, install 3 begins at index 1,
    // then takes 0, then 1. A new client each time means that no connection to a killed server is
    // used again.
    httplib::Client c("127.0.0.1", ports[static_cast<size_t>(n + requests) % ports.size()]);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(30, 0);
    const auto t0 = Clock::now();
    httplib::Result r = form ? c.Post(path, *form) : c.Get(path);
    ++requests;
    if (!r) {
      ++failed;  // no answer (a killed server): nothing was acknowledged
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return std::nullopt;
    }
    // Only answered requests get here, so the percentiles leave out those that failed or timed
    // out.
    lat.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    if (r->status >= 500) ++five;
    if (r->status != 200) return std::nullopt;
    // The last argument turns exceptions off: a body that is not JSON comes back as a discarded
    // value, tested below. A reply without an error field reads as "?" and is refused too.
    nlohmann::json j = nlohmann::json::parse(r->body, nullptr, false);
    if (j.is_discarded() || j.value("error", "?") != "") return std::nullopt;
    return j;
  };
  // Registration is tried again until it succeeds or the time is up. In the second case the loop
  // below does not run either, so no game is sent with an empty id.
  while (Clock::now() < until && id.empty()) {
    httplib::Params reg{{"language", n % 3 ? "English" : "Japanese"}, {"appVer", n % 4 ? "1.4.0" : "1.3.0"}, {"model", "Load"}};
    if (auto j = call("/User/Register", &reg)) id = (*j)["user"]["generateId"];
  }
  // The time is checked between rounds only, so a round already begun is finished after the
  // deadline.
  while (Clock::now() < until) {
    const auto& g = kGames[rng() % 2];
    httplib::Params game{{"generate_id", id}, {"kifu", g.first}, {"count50", g.second}, {"drop_type", "0"},
                         {"handicap", "0"},   {"cpu_level", std::to_string(1 + rng() % 3)}, {"result", std::to_string(rng() % 3)},
                         {"play_time", "60"}, {"play_count", "4"}, {"play_order", "0"}, {"play_unique", "0"},
                         {"app_ver", "14"}};
    // An id is kept only if the server confirmed it. An upload that was stored but whose reply got
    // lost is not in the list, and so cannot be reported missing.
    if (auto j = call("/Tavelon/History/InsertKifu", &game)) acked.push_back((*j)["id"].get<int64_t>());
    call("/General/GetGeneralList", nullptr);
  }
  std::lock_guard lock(totals.mutex);
  totals.latencies.insert(totals.latencies.end(), lat.begin(), lat.end());
  totals.acked.insert(totals.acked.end(), acked.begin(), acked.end());
  totals.requests += requests;
  totals.fiveHundreds += five;
  totals.failures += failed;
}

}  // namespace

// Options come as pairs of name and value. Counts outside their range are moved to its nearest
// end, so 5000 clients become 1000. The exit code is 2 for an unknown option and 1 if the run
// cannot start or its result is bad.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--engine") o.engine = v == "postgres" ? Engine::Postgres : Engine::Sqlite;
    else if (k == "--servers") o.servers = std::clamp(std::stoi(v), 1, 8);
    else if (k == "--clients") o.clients = std::clamp(std::stoi(v), 1, 1000);
    else if (k == "--seconds") o.seconds = std::clamp(std::stoi(v), 1, 600);
    else if (k == "--kill-every") o.killEvery = std::stod(v);
    else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return 2;
    }
  }
  // The cluster syncs its commits, as a real one does.
  setenv("TAVELON_PG_FSYNC", "1", 1);
  // Declared before the servers, so it is destroyed after them; its pool also serves the final
  // check once they have stopped.
  servertest::TestDatabase db(o.engine);
  if (!db.skip.empty()) {
    std::fprintf(stderr, "%s\n", db.skip.c_str());
    return 1;
  }
  const std::vector<std::string> where = o.engine == Engine::Sqlite
                                             ? std::vector<std::string>{"--data", db.dir.string()}
                                             : std::vector<std::string>{"--database", db.url};
  // Fixed ports, so that a server killed and started again is found where it was.
  std::vector<std::unique_ptr<servertest::ServerProcess>> servers;
  // Filled before the first client thread starts and not changed after that, so the threads read
  // it without a lock.
  std::vector<int> ports;
  for (int i = 0; i < o.servers; ++i) {
    servers.push_back(std::make_unique<servertest::ServerProcess>(where));
    if (!servers.back()->Start()) {
      std::fprintf(stderr, "the server did not start: %s\n", servers.back()->log.c_str());
      return 1;
    }
    ports.push_back(servers.back()->port);
  }
  // Kills server i and starts it on the same port, as the clients know no other. It tries up to
  // 100 times with a pause of 100 ms, so the pauses come to about ten seconds. If that fails the
  // run goes on with a message, and requests to that port count as unanswered.
  auto restartOn = [&](size_t i) {
    servers[i]->Kill(SIGKILL);
    for (int tries = 0; tries < 100; ++tries) {
      if (servers[i]->Start({}, ports[i]) && servers[i]->port == ports[i]) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "the server did not come back on its port\n");
  };

  Totals totals;
  const auto start = Clock::now();
  const auto until = start + std::chrono::seconds(o.seconds);
  std::vector<std::thread> installs;
  for (int n = 0; n < o.clients; ++n) installs.emplace_back(Install, n, std::cref(ports), until, std::ref(totals));
  int kills = 0;
  if (o.killEvery > 0) {
    // A fixed seed repeats the same waits and the same choice of servers. The waits average
    // killEvery: with 10 they lie between 2 and 18 seconds.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> wait(0.2 * o.killEvery, 1.8 * o.killEvery);
    for (;;) {
      const auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait(rng)));
      // A kill that would fall after the end of the run is left out, so no server is restarted for
      // nothing.
      if (at >= until) break;
      std::this_thread::sleep_until(at);
      restartOn(static_cast<size_t>(rng() % servers.size()));
      ++kills;
    }
  }
  for (auto& t : installs) t.join();
  // Taken after the joins, so it includes the last rounds that ran over the deadline, whose
  // requests are in the totals as well.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  // The servers stop before the database is read, so nothing is being written while the uploads
  // are looked up.
  for (auto& s : servers) s->Stop();

  // Every acknowledged upload must be there.
  std::sort(totals.acked.begin(), totals.acked.end());
  int64_t missing = 0;
  {
    auto c = db.pool->Get();
    std::vector<int64_t> stored;
    // The query sorts by id because binary_search() below needs an ordered list.
    for (const server::SqlRow& r : c->Query("SELECT id FROM games WHERE status = 'accepted' ORDER BY id"))
      stored.push_back(r.Int(0));
    for (int64_t id : totals.acked)
      if (!std::binary_search(stored.begin(), stored.end(), id)) ++missing;
  }
  std::sort(totals.latencies.begin(), totals.latencies.end());
  // Takes the value at p times the count from the sorted latencies, in milliseconds: with 200 of
  // them, p50 is the one at index 100. The index is held to the last entry, and without any
  // latencies the result is 0.
  auto pct = [&](double p) {
    if (totals.latencies.empty()) return 0.0;
    return totals.latencies[std::min(totals.latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(totals.latencies.size())))] * 1000;
  };
  std::printf("engine %s, %d server process(es), %d installs, %.0f s%s\n",
              o.engine == Engine::Sqlite ? "sqlite" : "postgresql", o.servers, o.clients, elapsed,
              kills ? (", " + std::to_string(kills) + " SIGKILLs").c_str() : "");
  std::printf("requests %lld, %.0f per second, p50 %.1f ms, p99 %.1f ms\n", static_cast<long long>(totals.requests),
              static_cast<double>(totals.requests) / elapsed, pct(0.50), pct(0.99));
  std::printf("uploads acknowledged %zu, missing after the run %lld, 5xx replies %lld, unanswered %lld\n",
              totals.acked.size(), static_cast<long long>(missing), static_cast<long long>(totals.fiveHundreds),
              static_cast<long long>(totals.failures));
  // Unanswered requests do not fail the run, since killing servers causes them; a lost upload or a
  // 5xx reply does.
  return missing == 0 && totals.fiveHundreds == 0 ? 0 : 1;
}
