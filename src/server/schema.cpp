/*
 * Builds and upgrades the database's tables from an ordered list of SQL scripts, one text serving
 * both SQLite and PostgreSQL. Migrate() opens one transaction, makes sure the schema_migrations
 * table exists, reads the highest version recorded there and runs each newer script: ForEngine()
 * fills in the key columns, Statements() cuts the text up, and the pieces run one by one. Each
 * script's version is recorded in that same transaction, so a failure anywhere undoes the tables
 * and the records of the whole run.
 */
#include "server/schema.h"

#include <string_view>

#include "server/clock.h"

namespace server {

// The versions must rise from entry to entry, because Migrate() takes the list as it stands and
// skips whatever is not above the recorded maximum. A schema change goes in as a new entry at the
// end: a database that has recorded version 1 does not run the text of version 1 again.
const std::vector<Migration>& Migrations() {
  // Tables with {ID} get their ids from the database; general, offers and ad_entries have a plain
  // key whose value the writer must supply.
  static const std::vector<Migration> all = {
      {1, "installs, uploads, settings, offers, feedback, console", R"SQL(
CREATE TABLE users (
  id {ID},
  generate_id TEXT NOT NULL UNIQUE,
  public_id TEXT NOT NULL UNIQUE,
  language TEXT NOT NULL,
  app_ver TEXT NOT NULL,
  model TEXT NOT NULL,
  tutorial BIGINT NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  created_day TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE activity (
  user_id BIGINT NOT NULL REFERENCES users(id),
  day TEXT NOT NULL,
  app_ver TEXT NOT NULL,
  PRIMARY KEY (user_id, day)
);
CREATE TABLE games (
  id {ID},
  user_id BIGINT REFERENCES users(id),
  received_at TEXT NOT NULL,
  day TEXT NOT NULL,
  status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  kifu TEXT,
  count50 TEXT,
  drop_type BIGINT,
  handicap BIGINT,
  cpu_level BIGINT,
  result BIGINT,
  play_time BIGINT,
  play_count BIGINT,
  play_order BIGINT,
  play_unique BIGINT,
  app_ver BIGINT,
  body TEXT
);
CREATE INDEX games_day ON games (day);
CREATE INDEX games_user ON games (user_id);
CREATE TABLE tutorials (
  id {ID},
  user_id BIGINT REFERENCES users(id),
  tutorial BIGINT NOT NULL,
  app_ver BIGINT NOT NULL,
  received_at TEXT NOT NULL,
  day TEXT NOT NULL
);
CREATE INDEX tutorials_user ON tutorials (user_id);
CREATE TABLE general (
  id BIGINT PRIMARY KEY,
  active BIGINT NOT NULL DEFAULT 1,
  int1 BIGINT NOT NULL DEFAULT 0,
  int2 BIGINT NOT NULL DEFAULT 0,
  int3 BIGINT NOT NULL DEFAULT 0,
  int4 BIGINT NOT NULL DEFAULT 0,
  int5 BIGINT NOT NULL DEFAULT 0,
  string1 TEXT NOT NULL DEFAULT '',
  string2 TEXT NOT NULL DEFAULT '',
  string3 TEXT NOT NULL DEFAULT '',
  string4 TEXT NOT NULL DEFAULT '',
  string5 TEXT NOT NULL DEFAULT '',
  common TEXT NOT NULL DEFAULT '',
  start_at TEXT NOT NULL DEFAULT '',
  end_at TEXT NOT NULL DEFAULT ''
);
CREATE TABLE offers (
  id BIGINT PRIMARY KEY,
  spot BIGINT NOT NULL DEFAULT 0,
  active BIGINT NOT NULL DEFAULT 1,
  language TEXT NOT NULL DEFAULT '',
  first_view BIGINT NOT NULL DEFAULT 0,
  last_only BIGINT NOT NULL DEFAULT 0,
  interval_n BIGINT NOT NULL DEFAULT 0,
  incentive_type BIGINT NOT NULL DEFAULT 0,
  incentive_volume BIGINT NOT NULL DEFAULT 0,
  title TEXT NOT NULL DEFAULT '',
  message TEXT NOT NULL DEFAULT '',
  text_ok TEXT NOT NULL DEFAULT '',
  text_ng TEXT NOT NULL DEFAULT '',
  image_name TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL DEFAULT '',
  app_ver TEXT NOT NULL DEFAULT '',
  start_at TEXT NOT NULL DEFAULT '',
  end_at TEXT NOT NULL DEFAULT ''
);
CREATE TABLE ad_entries (
  id BIGINT PRIMARY KEY,
  spot BIGINT NOT NULL DEFAULT 0,
  type BIGINT NOT NULL DEFAULT 0,
  active BIGINT NOT NULL DEFAULT 1,
  percent BIGINT NOT NULL DEFAULT 100,
  reward BIGINT NOT NULL DEFAULT 0,
  language TEXT NOT NULL DEFAULT ''
);
CREATE TABLE feedback (
  id {ID},
  user_id BIGINT REFERENCES users(id),
  type BIGINT NOT NULL,
  comment TEXT NOT NULL,
  app_ver TEXT NOT NULL,
  received_at TEXT NOT NULL,
  day TEXT NOT NULL
);
CREATE TABLE referrers (
  id {ID},
  user_id BIGINT NOT NULL REFERENCES users(id),
  referrer TEXT NOT NULL,
  click BIGINT NOT NULL,
  begin_at BIGINT NOT NULL,
  received_at TEXT NOT NULL
);
CREATE TABLE advertising_ids (
  id {ID},
  advertising_id TEXT NOT NULL UNIQUE,
  received_at TEXT NOT NULL
);
CREATE TABLE accounts (
  id {ID},
  name TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  user_id BIGINT REFERENCES users(id),
  created_at TEXT NOT NULL
);
CREATE TABLE console_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE console_sessions (
  token_hash TEXT PRIMARY KEY,
  expires_at BIGINT NOT NULL
)
)SQL"},
  };
  return all;
}

namespace {

std::string ForEngine(std::string_view sql, SqlEngine e) {
  // SQLite takes AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, and PostgreSQL
  // refuses an explicit value for a GENERATED ALWAYS column, so inserts into these tables leave
  // the id out and read it back with RETURNING.
  const std::string_view id = e == SqlEngine::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                     : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
  std::string out;
  for (size_t i = 0; i < sql.size();) {
    // `id {ID},` becomes `id INTEGER PRIMARY KEY AUTOINCREMENT,` on SQLite; everything else is
    // copied character by character.
    if (sql.substr(i, 4) == "{ID}") {
      out += id;
      i += 4;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

// Needed because a connection runs one statement per call. "A;\nB;\n" gives A and B, the blank
// rest is dropped, and the last statement needs no semicolon. The search knows nothing of SQL
// quoting, so a literal or comment in a script must not hold a semicolon right before a line
// break.
std::vector<std::string> Statements(const std::string& sql) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = sql.find(";\n", start);
    std::string s = sql.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (s.find_first_not_of(" \n\t") != std::string::npos) out.push_back(std::move(s));
    if (at == std::string::npos) return out;
    start = at + 2;
  }
}

// Stands outside the numbered migrations, since the record must exist before the first version can
// be looked up.
void EnsureTable(SqlConnection& c) {
  c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, name TEXT NOT NULL, "
         "applied_at TEXT NOT NULL)");
}

}  // namespace

int SchemaVersion(SqlConnection& c) {
  // MAX over an empty table is NULL, which COALESCE turns into 0, so on a fresh database every
  // migration counts as missing.
  SqlRows r = c.Query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return r.empty() ? 0 : static_cast<int>(r[0].Int(0));
}

std::vector<int> Migrate(SqlConnection& c) {
  std::vector<int> applied;
  const bool pg = c.Engine() == SqlEngine::Postgres;
  InTransaction(c, [&] {
    // One migrating server at a time; the others wait here and then find nothing left to do.
    if (pg) c.Exec("SELECT pg_advisory_xact_lock(8470)");
    EnsureTable(c);
    // Read only once the lock is held: a server that had to wait sees the versions the other one
    // committed and skips them. On SQLite the write lock taken by Begin() has the same effect.
    const int have = SchemaVersion(c);
    for (const Migration& m : Migrations()) {
      if (m.version <= have) continue;
      for (const std::string& s : Statements(ForEngine(m.sql, c.Engine()))) c.Exec(s);
      c.Exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
             {m.version, m.name, NowText()});
      applied.push_back(m.version);
    }
  });
  return applied;
}

}  // namespace server
