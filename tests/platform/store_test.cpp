/*
 * Checks one set of behaviour against both the memory store and the SQLite store, then what only a
 * file can show: durability, damage, locking and lack of write permission. The shared tests get
 * their store from a StoreKind, built inside a temporary folder that belongs to the same fixture.
 * The file tests open a path with OpenSqliteStore and judge the result by its store, message and
 * movedAsideTo, which tell a plain open from a file moved aside or a fallback to memory. Where a
 * process has to die without cleaning up, or to give up root, a forked child does the store work
 * and reports through its exit status.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/service.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::KeyValueStore;
using platform_test::ReadBytes;
using platform_test::TempDir;
using platform_test::WriteBytes;

// The same behaviour is asked of the memory store and the SQLite store.
struct StoreKind {
  const char* name;
  // Returns a store that the caller owns. The folder is passed in so that a file store can live
  // there; the memory store ignores it.
  std::function<std::unique_ptr<KeyValueStore>(const TempDir&)> make;
};

// For opens that must succeed without any remark. It uses EXPECT because ASSERT cannot be used in
// a function that returns a value, so the store comes back even after a failure and may be null;
// callers that want to stop there assert on it themselves.
std::unique_ptr<KeyValueStore> OpenOrFail(const std::string& path) {
  platform::StoreOpenResult r = platform::OpenSqliteStore(path);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.movedAsideTo, "");
  // The store is a member of r, so it is not moved implicitly on return; without std::move this
  // would try to copy a unique_ptr.
  return std::move(r.store);
}

class StoreBehaviour : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Declared before the store because the store is made from it. Destruction runs the other way,
  // so the store closes its file while the folder object still exists.
  TempDir dir;
  std::unique_ptr<KeyValueStore> store = GetParam().make(dir);
};

TEST_P(StoreBehaviour, TypesDefaultsAndReplacement) {
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", -7), -7);
  EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store->GetString("missing", "dflt"), "dflt");
  EXPECT_FALSE(store->HasKey("missing"));

  // The smallest int32_t shows whether the whole range survives, sign included.
  store->SetInt("i", std::numeric_limits<int32_t>::min());
  store->SetFloat("f", 0.1f);
  store->SetString("s", "");
  EXPECT_EQ(store->GetInt("i", 5), std::numeric_limits<int32_t>::min());
  // Compared exactly on purpose: a float widened to double and narrowed again is unchanged, while
  // a store that rounded on the way would fail here.
  EXPECT_EQ(store->GetFloat("f"), 0.1f);
  EXPECT_EQ(store->GetString("s", "dflt"), "");  // an empty string is a value, not absence

  // Read as another type: the default.
  EXPECT_EQ(store->GetString("i", "x"), "x");
  // No conversion between numbers either: the integer stored under "i" does not come back as a
  // float, the caller gets 3.0f.
  EXPECT_EQ(store->GetFloat("i", 3.0f), 3.0f);
  EXPECT_EQ(store->GetInt("f", 9), 9);
  EXPECT_EQ(store->GetInt("s", 9), 9);

  // Writing with another type replaces the value.
  store->SetString("i", "now text");
  EXPECT_EQ(store->GetInt("i", 42), 42);
  EXPECT_EQ(store->GetString("i"), "now text");
  store->SetInt("i", 12);
  EXPECT_EQ(store->GetInt("i"), 12);
  EXPECT_EQ(store->GetString("i", "gone"), "gone");

  // SQLite turns a NaN bound as a REAL into NULL, so a SQLite store has to treat it specially to
  // keep it. The default of 1.0f makes a lost value visible, and isnan is needed because NaN does
  // not equal itself.
  store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
  store->SetFloat("inf", -std::numeric_limits<float>::infinity());
  EXPECT_EQ(store->GetFloat("inf"), -std::numeric_limits<float>::infinity());
}

TEST_P(StoreBehaviour, HasDeleteAndDeleteAll) {
  store->SetInt("a", 1);
  store->SetString("b", "two");
  store->SetFloat("c", 3.0f);
  EXPECT_TRUE(store->HasKey("a"));
  EXPECT_TRUE(store->HasKey("b"));
  store->DeleteKey("a");
  // Deleting a key that does not exist has to be harmless.
  store->DeleteKey("never there");
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", -1), -1);
  EXPECT_TRUE(store->HasKey("b"));
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
  store->SetInt("a", 4);  // still usable afterwards
  store->Flush();
  EXPECT_EQ(store->GetInt("a"), 4);
}

TEST_P(StoreBehaviour, KeysAndValuesAreDataNotSql) {
  // The key with the NUL is given its length, 3 + 1 + 6 = 10 bytes, since a string built from the
  // bare literal would end at "nul".
  const std::vector<std::string> keys = {
      "",
      "it's",
      "\"quoted\"",
      "a'; DROP TABLE kv; --",
      "x' OR '1'='1",
      "%_*?",
      std::string("nul\0inside", 10),
      "日本語のキー",
      "MG.User.UserManager.GenerateIdKey",
  };
  // All keys are written before the first is read, so a key that overwrote another or ran as SQL
  // shows up in the second loop. Each value holds its key and index, for example "it's|1", so a
  // mixed-up pair is noticed.
  for (size_t i = 0; i < keys.size(); ++i) store->SetString(keys[i], keys[i] + "|" + std::to_string(i));
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(store->HasKey(keys[i]));
    EXPECT_EQ(store->GetString(keys[i]), keys[i] + "|" + std::to_string(i));
  }
  // "nul" alone is another key than "nul\0inside"; a LIKE pattern matches nothing else.
  EXPECT_FALSE(store->HasKey("nul"));
  EXPECT_FALSE(store->HasKey("%"));
  store->DeleteKey("%_*?");
  EXPECT_TRUE(store->HasKey("it's"));
  EXPECT_FALSE(store->HasKey("%_*?"));
}

TEST_P(StoreBehaviour, TransactionCommitsAllAndRollbackRestoresEverything) {
  store->SetInt("kept", 1);
  store->SetString("changed", "before");
  store->SetInt("deleted", 3);
  store->SetString("retyped", "text");
  {
    // The guard opens the transaction here and undoes it at the closing brace, because Commit is
    // not called in this block. The four kinds of change inside, replace, add, delete and change
    // of type, each need their own way back.
    platform::StoreTransaction tx(*store);
    store->SetString("changed", "after");
    store->SetInt("added", 9);
    store->DeleteKey("deleted");
    store->SetInt("retyped", 4);
    store->SetString("changed", "twice");  // the first value before the transaction counts
    EXPECT_EQ(store->GetString("changed"), "twice");  // a transaction reads its own writes
    EXPECT_FALSE(store->HasKey("deleted"));
  }  // no Commit: rolled back
  EXPECT_EQ(store->GetInt("kept"), 1);
  EXPECT_EQ(store->GetString("changed"), "before");
  EXPECT_EQ(store->GetInt("deleted"), 3);
  EXPECT_FALSE(store->HasKey("added"));
  EXPECT_EQ(store->GetString("retyped"), "text");
  // The type has to return along with the value: "retyped" held the integer 4 inside the
  // transaction and is text again, so reading it as an integer gives the default.
  EXPECT_EQ(store->GetInt("retyped", -1), -1);

  {
    platform::StoreTransaction tx(*store);
    // Clearing the whole store must be undone as well, not only writes to single keys.
    store->DeleteAll();
    store->SetInt("only", 1);
    // The guard's destructor still runs after this explicit rollback and must not disturb the
    // restored values.
    tx.Rollback();
  }
  EXPECT_EQ(store->GetInt("kept"), 1);
  EXPECT_FALSE(store->HasKey("only"));

  {
    platform::StoreTransaction tx(*store);
    store->SetString("changed", "after");
    store->DeleteKey("deleted");
    tx.Commit();
  }
  EXPECT_EQ(store->GetString("changed"), "after");
  EXPECT_FALSE(store->HasKey("deleted"));
  store->SetInt("outside", 5);  // back to one write at a time
  // No transaction is open at this point, so the write of 5 just before has already landed and
  // must stay.
  store->RollbackTransaction();  // unbalanced: ignored
  EXPECT_EQ(store->GetInt("outside"), 5);
}

TEST_P(StoreBehaviour, NestedTransactionsCountAndAnInnerRollbackUndoesTheOuter) {
  store->SetInt("n", 0);
  {
    // Begins and commits are counted: the depth goes from 1 to 2 with the inner guard, back to 1
    // at its commit, and only the outer commit at depth 1 makes the writes final.
    platform::StoreTransaction outer(*store);
    store->SetInt("n", 1);
    {
      platform::StoreTransaction inner(*store);
      store->SetInt("m", 2);
      EXPECT_TRUE(inner.Commit());  // only counts down
    }
    store->Flush();  // nothing to fold while a transaction is open; must not end it
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(store->GetInt("n"), 1);
  EXPECT_EQ(store->GetInt("m"), 2);

  {
    platform::StoreTransaction outer(*store);
    store->SetInt("n", 10);
    {
      platform::StoreTransaction inner(*store);
      store->SetInt("m", 20);
    }  // inner gives up: the whole operation is undone
    // The undo happens as soon as the inner guard goes, not when the outer one ends: n already
    // reads 1 instead of 10 while outer is still open.
    EXPECT_EQ(store->GetInt("n"), 1);
    store->SetInt("late", 30);  // the rest of the failed operation is not written either
    EXPECT_FALSE(outer.Commit()) << "a commit of what was undone says that nothing was stored";
  }
  EXPECT_EQ(store->GetInt("n"), 1);
  // m still holds the 2 committed by the first block, as the 20 went with the failed operation.
  EXPECT_EQ(store->GetInt("m"), 2);
  EXPECT_FALSE(store->HasKey("late"));
  store->SetInt("late", 31);  // a new operation works again
  EXPECT_EQ(store->GetInt("late"), 31);
}

TEST_P(StoreBehaviour, ExceptionHalfWayLeavesTheStoreAsItWas) {
  store->SetInt("a", 1);
  try {
    // Stack unwinding destroys the guard before the handler is entered, so the rollback is
    // complete by the time the catch block ends and the value is read.
    platform::StoreTransaction tx(*store);
    store->SetInt("a", 2);
    throw std::runtime_error("half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store->GetInt("a"), 1);
}

// Runs each StoreBehaviour test once per store. The last lambda puts the kind's name in the test
// name in place of an index, so a filter can pick Memory or Sqlite.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreBehaviour,
    ::testing::Values(
        StoreKind{"Memory", [](const TempDir&) { return platform::MakeMemoryStore(); }},
        StoreKind{"Sqlite",
                  [](const TempDir& d) { return OpenOrFail(d.File("prefs.sqlite3")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

class SqliteStoreTest : public ::testing::Test {
 protected:
  // The order of these members matters: path is built from dir, and useClock holds a pointer to
  // clock, so it is declared after clock and destroyed before it.
  TempDir dir;
  std::string path = dir.File("data/prefs.sqlite3");  // the folder does not exist yet
  // A fixed time makes the name of a file moved aside predictable: this one gives the ending
  // 20250304-050607.
  platform::FixedClock clock{{2025, 3, 4, 5, 6, 7}};
  platform::ScopedService<platform::Clock> useClock{&clock};
};

TEST_F(SqliteStoreTest, ValuesSurviveCloseAndReopen) {
  {
    // The inner scope closes the first store before the file is opened again. The writes cover a
    // value set twice, where the later 42 has to win over 41, a deleted key and a key that changes
    // type.
    auto s = OpenOrFail(path);
    ASSERT_TRUE(s);
    s->SetInt("count", 41);
    s->SetInt("count", 42);
    s->SetFloat("volume", 0.75f);
    s->SetString("title", "第1局 'opening'");
    s->SetString("gone", "x");
    s->DeleteKey("gone");
    s->SetString("retyped", "text");
    s->SetInt("retyped", 3);
  }
  auto s = OpenOrFail(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("count"), 42);
  EXPECT_EQ(s->GetFloat("volume"), 0.75f);
  EXPECT_EQ(s->GetString("title"), "第1局 'opening'");
  EXPECT_FALSE(s->HasKey("gone"));
  EXPECT_EQ(s->GetInt("retyped"), 3);
  EXPECT_EQ(s->GetString("retyped", "d"), "d");
}

TEST_F(SqliteStoreTest, WriteIsOnDiskWhenItReturns) {
  // A child process writes and dies without closing anything; the parent finds the values.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto r = platform::OpenSqliteStore(path);
    r.store->SetInt("durable", 7);
    r.store->SetString("text", "kept");
    // _exit runs no destructors, so the store is never closed and only what each write had already
    // put into the file can be found. Status 3 reports an open that came with a message.
    _exit(r.message.empty() ? 0 : 3);
  }
  int status = 0;
  // Waiting comes first so that the parent does not look before the child has finished; the status
  // checks then tell a crash from a failed open.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto s = OpenOrFail(path);
  EXPECT_EQ(s->GetInt("durable"), 7);
  EXPECT_EQ(s->GetString("text"), "kept");

  // The file is in WAL mode (a property of the file itself).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The text belongs to the statement, so it has to be compared before sqlite3_finalize releases
  // it.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, TransactionLandsWhenTheOutermostCommitReturnsAndNotBefore) {
  // A child writes in a transaction and dies before and after committing: the parent finds
  // nothing of the first and all of the second.
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto r = platform::OpenSqliteStore(path);
      r.store->BeginTransaction();
      // The two rounds share one file but write different numbers: a 1 seen by the parent would
      // have leaked from the uncommitted round, which must leave the default of -1.
      r.store->SetInt("a", commit ? 2 : 1);
      r.store->BeginTransaction();
      r.store->SetString("b", "inner");
      const bool inner = r.store->CommitTransaction();  // inner: nothing lands yet
      // In the round without a commit this is true without any call, so the child exits with the
      // outer level still open. In the other round the second commit brings the depth to zero and
      // its result counts.
      const bool outer = !commit || r.store->CommitTransaction();
      _exit(r.message.empty() && inner && outer ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto s = OpenOrFail(path);
    EXPECT_EQ(s->GetInt("a", -1), commit ? 2 : -1);
    EXPECT_EQ(s->HasKey("b"), commit);
  }
}

// Builds a file at `path` in one of the ways a store file can be found broken.
struct Damage {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// The ASSERTs return from this helper only, not from the test that called it, which goes on with
// whatever file is there.
void MakeSqlite(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// The first three are files that cannot be read properly as a database. The last two are sound
// SQLite databases that do not fit: one has no kv table, the other has a kv table with different
// columns. Both kinds have to be treated alike.
const Damage kDamages[] = {
    {"Garbage", [](const std::string& p) { WriteBytes(p, "this is not a database\n\x01\x02\xff"); }},
    {"GarbageWithJournal",
     [](const std::string& p) {
       WriteBytes(p, std::string(5000, 'z'));
       WriteBytes(p + "-wal", "stale journal bytes");
     }},
    {"CorruptPages",
     [](const std::string& p) {
       {
         // The store is closed at the end of this scope, which lets SQLite fold the journal into
         // the main file; otherwise the bytes read next could lack most of the data. 400 values of
         // 200 characters make 80,000 bytes, well over the size asserted below.
         auto s = platform::OpenSqliteStore(p);
         for (int i = 0; i < 400; ++i)
           s.store->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
       }
       std::string bytes = ReadBytes(p);
       ASSERT_GT(bytes.size(), 16384u);
       // The first 4096 bytes stay whole, SQLite's header among them, so the file still looks like
       // a database and the damage only shows further in. From there every seventh byte is
       // overwritten: 4096, 4103, 4110 and so on.
       for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
       WriteBytes(p, bytes);
     }},
    {"ForeignDatabase",
     [](const std::string& p) { MakeSqlite(p, "CREATE TABLE scores(n INTEGER); INSERT INTO scores VALUES(1);"); }},
    {"TableOfAnotherShape",
     [](const std::string& p) { MakeSqlite(p, "CREATE TABLE kv(a, b);"); }},
};

// Adds only the parameter to the existing fixture. TestWithParam would bring in a second
// ::testing::Test base beside the one SqliteStoreTest already has.
class SqliteDamageTest : public SqliteStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SqliteDamageTest, MovedAsideIntactAndFreshStoreStarted) {
  // The damage is written before any store is opened, so the folder has to be made here.
  fs::create_directories(fs::path(path).parent_path());
  GetParam().make(path);
  // Read before the open, because afterwards another file stands at this path. The journal is
  // noted as well, since it has to move along with its database.
  const std::string before = ReadBytes(path);
  const bool hadJournal = fs::exists(path + "-wal");
  const std::string journalBefore = hadJournal ? ReadBytes(path + "-wal") : "";

  platform::StoreOpenResult r = platform::OpenSqliteStore(path);
  const std::string expected = path + ".damaged-20250304-050607";
  EXPECT_EQ(r.movedAsideTo, expected);
  EXPECT_NE(r.message.find(expected), std::string::npos) << r.message;
  EXPECT_EQ(ReadBytes(expected), before);
  if (hadJournal) {
    EXPECT_EQ(ReadBytes(expected + "-wal"), journalBefore);
  }

  ASSERT_TRUE(r.store);
  // Only the CorruptPages case ever wrote "key1"; the new store starts empty and does not salvage
  // it.
  EXPECT_FALSE(r.store->HasKey("key1"));
  r.store->SetInt("fresh", 1);
  // Closes the file before it is opened a second time, so that the reopen depends on the file
  // alone.
  r.store.reset();
  auto again = OpenOrFail(path);  // the new file is healthy: no second move
  EXPECT_EQ(again->GetInt("fresh"), 1);
  EXPECT_EQ(ReadBytes(expected), before);
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, SecondDamageInTheSameSecondGetsItsOwnName) {
  fs::create_directories(fs::path(path).parent_path());
  WriteBytes(path, "first garbage");
  auto first = platform::OpenSqliteStore(path);
  // The fresh store has to let go of the path before new garbage is written over its file.
  first.store.reset();
  WriteBytes(path, "second garbage");
  auto second = platform::OpenSqliteStore(path);
  EXPECT_EQ(first.movedAsideTo, path + ".damaged-20250304-050607");
  // The clock stands still, so both moves ask for the same name; the second gets "-2" and the
  // first file is not overwritten.
  EXPECT_EQ(second.movedAsideTo, path + ".damaged-20250304-050607-2");
  EXPECT_EQ(ReadBytes(first.movedAsideTo), "first garbage");
  EXPECT_EQ(ReadBytes(second.movedAsideTo), "second garbage");
}

TEST_F(SqliteStoreTest, FileInUseIsNeverMovedAside) {
  {
    auto s = OpenOrFail(path);
    s->SetInt("kept", 5);
  }
  // Another program holds the file exclusively.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read, so the locking mode is
  // set too. The update takes the write lock without changing anything, which is why "kept" must
  // be 5 at the end.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                             "UPDATE kv SET value = value WHERE name = 'kept';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  platform::StoreOpenResult r = platform::OpenSqliteStore(path);
  ASSERT_TRUE(r.store);
  EXPECT_EQ(r.movedAsideTo, "");
  EXPECT_NE(r.message.find("in use"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("memory"), std::string::npos) << r.message;
  EXPECT_EQ(r.store->GetInt("kept", -1), -1);  // the memory fallback
  // Ends the lock, so that the last open can reach the file again.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  r.store.reset();
  EXPECT_EQ(OpenOrFail(path)->GetInt("kept"), 5);
}

TEST_F(SqliteStoreTest, FileThatCannotBeWrittenIsLeftAlone) {
  {
    auto s = OpenOrFail(path);
    s->SetInt("kept", 5);
  }
  const std::string before = ReadBytes(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The child may run as another user, so it needs to be able to pass through both folders to
  // reach the file; 0755 gives others no right to write in them.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(fs::path(path).parent_path().c_str(), 0755), 0);
  // Root writes anything, so the child gives up root first.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group has to be changed first, because after setuid the process no longer has the right
    // to do so. Status 2 is kept for this failure, so that the parent can skip instead of fail.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    bool ok = r.store && r.movedAsideTo.empty() &&
              r.message.find("cannot be written") != std::string::npos &&
              r.message.find("memory") != std::string::npos;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop root here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Neither the content nor the name of the file may change when only the permission is missing.
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(fs::exists(path + ".damaged-20250304-050607"));
}

TEST_F(SqliteStoreTest, NoFileStoreFallsBackToMemory) {
  WriteBytes(dir.File("plainfile"), "x");
  fs::create_directories(dir.File("adir"));
  // Three paths where no file can be opened: one that treats a plain file as a folder, one that is
  // itself a folder, and an empty one. Each must still give a store that works.
  for (const std::string& p : {dir.File("plainfile/prefs.sqlite3"), dir.File("adir"), std::string()}) {
    SCOPED_TRACE(p);
    platform::StoreOpenResult r = platform::OpenSqliteStore(p);
    ASSERT_TRUE(r.store);
    EXPECT_NE(r.message.find("memory"), std::string::npos) << r.message;
    EXPECT_EQ(r.movedAsideTo, "");
    EXPECT_TRUE(r.inMemory) << "the title must be able to say so";
    EXPECT_EQ(r.path, p);
    r.store->SetInt("works", 2);
    EXPECT_EQ(r.store->GetInt("works"), 2);
  }
  // What stood in the way is not damage, so it must be neither moved nor replaced.
  EXPECT_EQ(ReadBytes(dir.File("plainfile")), "x");
  EXPECT_TRUE(fs::is_directory(dir.File("adir")));
}

}  // namespace
