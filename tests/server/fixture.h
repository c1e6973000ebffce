/*
 * Gives each server test its own database and a running server, and turns HTTP answers into a
 * Reply that is easy to check. SetUp builds in order of dependence: the database with its
 * connection pool, the storage on that pool, then the server on that storage, running in a second
 * thread. TearDown takes them apart in reverse. Requests go over a real local connection, while
 * tests may also look into the same database directly through storage_ and db_.
 */
#pragma once
// The real server in a thread of the test, on SQLite in a fresh folder or on a fresh database of
// the throw-away PostgreSQL cluster, and a client that speaks to it as the game does (form posts).
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/crypto.h"
#include "server/game_server.h"
#include "server/sql.h"
#include "server/storage.h"
#include "server/pg_cluster.h"

namespace servertest {

enum class Engine { Sqlite, Postgres };

// GoogleTest appends this to the test's name, where only letters, digits and underscores are
// allowed.
inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// A status of 0 means that no answer came at all. error() gives "?" when there is no error field,
// which keeps that case apart from an error field that is empty.
struct Reply {
  int status = 0;
  nlohmann::json json;
  std::string body;
  std::string error() const { return json.is_object() && json.contains("error") ? json["error"].get<std::string>() : "?"; }
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Replaces the value of a key already in the list; a key that is absent is not added. The list is
// a copy, so one base form can serve many variations.
inline Fields With(Fields f, const std::string& key, const std::string& value) {
  for (auto& [k, v] : f)
    if (k == key) v = value;
  return f;
}

inline Fields Without(Fields f, const std::string& key) {
  std::erase_if(f, [&](auto& p) { return p.first == key; });
  return f;
}

// A fresh database: a folder for SQLite, a new database of the shared cluster for PostgreSQL.
class TestDatabase {
 public:
  // Empty `skip` when it could be made.
  explicit TestDatabase(Engine engine) {
    // The process id keeps test programs running side by side apart, the serial keeps databases
    // within one program apart: process 4711 makes t4711_0, then t4711_1.
    static std::atomic<int> serial{0};
    const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(serial++);
    if (engine == Engine::Postgres) {
      PgCluster& pg = PgCluster::Shared();
      if (!pg.ok()) {
        skip = "PostgreSQL is not available here: " + pg.why();
        return;
      }
      // CREATE DATABASE needs a connection to a database that exists already; initdb always makes
      // the one called postgres.
      server::OpenPostgres(pg.Url("postgres"))->Exec("CREATE DATABASE " + name);
      url = pg.Url(name);
      // The pool keeps the lambda to open connections with, so it captures a copy of the address
      // and does not depend on this object.
      const std::string u = url;
      pool = std::make_unique<server::SqlPool>([u] { return server::OpenPostgres(u); }, server::SqlEngine::Postgres);
    } else {
      dir = std::filesystem::temp_directory_path() / ("tavelon_server_" + name);
      // A folder left by an earlier process with the same id would otherwise bring its old data
      // along.
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      const std::string path = (dir / "tavelon-server.sqlite3").string();
      pool = std::make_unique<server::SqlPool>([path] { return server::OpenSqlite(path); }, server::SqlEngine::Sqlite);
    }
  }
  ~TestDatabase() {
    // The pool goes first, so that its connections are gone before the SQLite file is deleted. A
    // PostgreSQL database stays until its whole cluster is removed.
    pool.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string skip, url;
  std::filesystem::path dir;
  std::unique_ptr<server::SqlPool> pool;
};

class ServerTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server::CryptoInit());
    db_ = std::make_unique<TestDatabase>(GetParam());
    // Skipping returns from SetUp, but TearDown still runs; Stop therefore has to cope with an
    // http_ that was never made.
    if (!db_->skip.empty()) GTEST_SKIP() << db_->skip;
    storage_ = std::make_unique<server::Storage>(*db_->pool);
    storage_->Migrate();
    Start(options_);
  }
  void TearDown() override {
    Stop();
    storage_.reset();
    db_.reset();
  }
  void Start(server::ServerOptions o) {
    // Port 0 lets the system choose a free port, so parallel tests do not collide; Client asks the
    // server which one it got.
    o.port = 0;
    http_ = std::make_unique<server::GameServer>(*storage_, o);
    ASSERT_TRUE(http_->Bind());
    thread_ = std::thread([this] { http_->Run(); });
    // Run starts in the other thread at some later moment. This waits up to 5000 times 2 ms, about
    // ten seconds, before the test fails.
    for (int i = 0; i < 5000 && !http_->Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(http_->Running());
  }
  void Stop() {
    if (!http_) return;
    http_->Stop();
    // The thread uses http_, so it must have ended before the server is destroyed.
    if (thread_.joinable()) thread_.join();
    http_.reset();
  }
  // Database and storage stay, so a test can see what outlives a server. The port may change.
  void Restart(server::ServerOptions o) {
    Stop();
    Start(o);
  }

  httplib::Client Client() {
    httplib::Client c("127.0.0.1", http_->Port());
    c.set_read_timeout(60, 0);
    return c;
  }
  static Reply Read(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    // With exceptions off, a body that is not JSON, such as a page or a PGN, gives a discarded
    // value instead of ending the test.
    out.json = nlohmann::json::parse(r->body, nullptr, false);
    return out;
  }
  Reply Post(const std::string& path, const Fields& fields, const httplib::Headers& headers = {}) {
    httplib::Params p;
    for (auto& [k, v] : fields) p.emplace(k, v);
    return Read(Client().Post(path.c_str(), headers, p));
  }
  // Sends the body exactly as given, for forms that a list of fields cannot express.
  Reply PostBody(const std::string& path, const std::string& body) {
    return Read(Client().Post(path.c_str(), body, "application/x-www-form-urlencoded"));
  }
  Reply Get(const std::string& path, const httplib::Headers& headers = {}) {
    return Read(Client().Get(path.c_str(), headers));
  }

  // A registered install: its identity.
  std::string Register() {
    Reply r = Post("/User/Register", {{"language", "English"}, {"appVer", "1.2.0"}, {"model", "Test Phone"}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json["user"]["generateId"].get<std::string>();
  }
  int64_t Count(const std::string& table) { return storage_->Count(table); }
  // For queries with a single number as their result, such as COUNT(*): reads the first column of
  // the first row.
  int64_t Rows(const std::string& sql) {
    auto c = db_->pool->Get();
    return c->Query(sql).at(0).Int(0);
  }

  server::ServerOptions options_ = [] {
    server::ServerOptions o;
    o.ratePerSecond = 0;
    o.threads = 8;
    return o;
  }();
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<server::Storage> storage_;
  std::unique_ptr<server::GameServer> http_;
  std::thread thread_;
};

// The names are written out in full so that the macro also works outside this namespace.
#define SERVER_INSTANTIATE(suite)                                                                    \
  INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                          \
                           ::testing::Values(servertest::Engine::Sqlite, servertest::Engine::Postgres), \
                           servertest::EngineName)

}  // namespace servertest
