/*
 * Opens one key-value store per test, picked by the test parameter, and holds it with the fake
 * device, clock and server recorder in ScopedService members for the fixture's lifetime. A suite
 * derives from RecordsTest, defines its cases with TEST_P and gets both stores through
 * RECORDS_INSTANTIATE.
 */
#pragma once
// Every records test runs against the in-memory store and the real SQLite store in a fresh
// folder, with a fixed clock, a device that reports what the test says, and a recording sender.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/temp_dir.h"
#include "support/test_world.h"

namespace records_test {

enum class StoreKind { Memory, Sqlite };

inline void PrintTo(StoreKind kind, std::ostream* os) { *os << (kind == StoreKind::Memory ? "Memory" : "Sqlite"); }

// Ends the test's name, as in Stores/Suite.Test/Sqlite, so each kind needs its own alphanumeric
// text.
inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Memory ? "Memory" : "Sqlite";
}

class RecordsTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  RecordsTest() : store_(Open(GetParam(), dir_)) {}

  platform::KeyValueStore& store() { return *store_; }

  // Must stay above store_: Open takes its path from this folder, and reverse destruction drops
  // the store first.
  platform_test::TempDir dir_;
  std::unique_ptr<platform::KeyValueStore> store_;
  // Declared after the object it points to, as are the other scopes, so none outlives its target.
  platform::ScopedService<platform::KeyValueStore> storeService_{store_.get()};
  platform::FakeDevice device;
  platform::ScopedService<platform::Device> deviceService_{&device};
  platform::FixedClock clock{{2024, 5, 1, 13, 45, 7}};
  platform::ScopedService<platform::Clock> clockService_{&clock};
  testsupport::ServerCallRecorder server;
  platform::ScopedService<MG::GameServerCalls> serverService_{&server};

 private:
  static std::unique_ptr<platform::KeyValueStore> Open(StoreKind kind, const platform_test::TempDir& dir) {
    if (kind == StoreKind::Memory) return platform::MakeMemoryStore();
    platform::StoreOpenResult r = platform::OpenSqliteStore(dir.File("prefs.sqlite3"));
    // EXPECT, because ASSERT cannot compile in a function returning a value.
    EXPECT_TRUE(r.message.empty()) << r.message;
    return std::move(r.store);
  }
};

#define RECORDS_INSTANTIATE(suite)                                                                     \
  INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values(records_test::StoreKind::Memory,         \
                                                             records_test::StoreKind::Sqlite),       \
                           records_test::StoreKindName)

}  // namespace records_test
