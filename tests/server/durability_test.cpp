// An upload answered as received survives a SIGKILL of the server: uploads run from several
// threads while the server is killed and started again; afterwards every acknowledged one is in
// the database.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "server/fixture.h"
#include "server/server_process.h"

namespace servertest {
namespace {

class DurabilityTest : public ::testing::TestWithParam<Engine> {};

TEST_P(DurabilityTest, AcknowledgedUploadsOutliveASigkill) {
  if (!std::filesystem::exists(BuiltProgram("tavelon-server"))) GTEST_SKIP() << "tavelon-server was not built next to the tests";
  TestDatabase db(GetParam());
  if (!db.skip.empty()) GTEST_SKIP() << db.skip;
  ServerProcess server(GetParam() == Engine::Sqlite ? std::vector<std::string>{"--data", db.dir.string()}
                                                    : std::vector<std::string>{"--database", db.url});
  // The schema is made by the migrate command alone; serving finds nothing left to do.
  ASSERT_EQ(server.RunCommand("migrate", ""), 0);
  EXPECT_EQ(db.pool->Get()->Query("SELECT COUNT(*) FROM schema_migrations").at(0).Int(0), 1);
  ASSERT_TRUE(server.Start()) << server.log;
  const int port = server.port;

  std::mutex mutex;
  std::vector<int64_t> acked;
  std::atomic<bool> stop{false};
  auto uploader = [&] {
    while (!stop) {
      httplib::Client c("127.0.0.1", port);
      c.set_read_timeout(30, 0);
      httplib::Params game{{"generate_id", ""}, {"kifu", "Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4"}, {"count50", "0 0 0 0 1"},
                           {"drop_type", "0"}, {"handicap", "0"}, {"cpu_level", "-1"}, {"result", "1"}, {"play_time", "9"},
                           {"play_count", "4"}, {"play_order", "0"}, {"play_unique", "0"}, {"app_ver", "14"}};
      httplib::Result r = c.Post("/Tavelon/History/InsertKifu", game);
      if (!r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      ASSERT_NE(r->status / 100, 5) << r->body;
      const nlohmann::json j = nlohmann::json::parse(r->body, nullptr, false);
      if (r->status == 200 && j.is_object() && j.value("error", "?").empty()) {
        std::lock_guard lock(mutex);
        acked.push_back(j["id"].get<int64_t>());
      }
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back(uploader);
  auto ackedCount = [&] {
    std::lock_guard lock(mutex);
    return acked.size();
  };
  // Three kills, each after more uploads were answered; bounded by counts and a generous wall time.
  for (int kill = 1; kill <= 3; ++kill) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ackedCount() < static_cast<size_t>(kill * 40) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Kill(SIGKILL);
    ASSERT_TRUE(server.Start({}, port)) << server.log;
  }
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(server.Stop(), 0);

  ASSERT_GE(acked.size(), 120u);
  std::vector<int64_t> stored;
  {
    auto c = db.pool->Get();
    for (const server::SqlRow& r : c->Query("SELECT id FROM games WHERE status = 'accepted'")) stored.push_back(r.Int(0));
  }
  std::sort(stored.begin(), stored.end());
  size_t missing = 0;
  for (int64_t id : acked) missing += !std::binary_search(stored.begin(), stored.end(), id);
  EXPECT_EQ(missing, 0u) << "of " << acked.size() << " acknowledged uploads";
}

INSTANTIATE_TEST_SUITE_P(Engines, DurabilityTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace servertest
