// A store file that cannot be read or written for a while (full disk, I/O error, no permission)
// is not a damaged one: it is left exactly as it is and the game runs on memory. Faults are
// injected under SQLite through a pass-through file layer, and made for real on a small full
// tmpfs where one can be mounted.
#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ReadBytes;
using platform_test::TempDir;
using platform_test::WriteBytes;

// --- a file layer that fails on demand ------------------------------------------------------

struct Faults {
  int open = SQLITE_OK;     // opening the main file
  int read = SQLITE_OK;     // any read
  int write = SQLITE_OK;    // any write
  int shmMap = SQLITE_OK;   // making the shared-memory index (the -shm file)
};
Faults gFaults;

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // the real file follows this struct
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Close(sqlite3_file* f) {
  int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
  return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  if (gFaults.read != SQLITE_OK) return gFaults.read;
  return Real(f)->pMethods->xRead(Real(f), p, n, off);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  if (gFaults.write != SQLITE_OK) return gFaults.write;
  return Real(f)->pMethods->xWrite(Real(f), p, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  if (gFaults.shmMap != SQLITE_OK) return gFaults.shmMap;
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }

const sqlite3_io_methods kMethods = {
    2,         Close,       Read,     Write,      Truncate,   Sync,  FileSize,
    Lock,      Unlock,      CheckReservedLock,    FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,    ShmLock,     ShmBarrier,           ShmUnmap,   nullptr,    nullptr,
};

sqlite3_vfs* gReal = nullptr;

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  ff->base.pMethods = nullptr;
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  if ((flags & SQLITE_OPEN_MAIN_DB) && gFaults.open != SQLITE_OK) return gFaults.open;
  int rc = gReal->xOpen(gReal, name, ff->real, flags, outFlags);
  if (rc == SQLITE_OK) ff->base.pMethods = &kMethods;
  return rc;
}

// Puts the failing layer under every connection opened while it lives.
class FaultLayer {
 public:
  FaultLayer() {
    gFaults = {};
    gReal = sqlite3_vfs_find(nullptr);
    vfs_ = *gReal;
    vfs_.zName = "tavelon-faults";
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + gReal->szOsFile;
    vfs_.xOpen = Open;
    vfs_.pNext = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultLayer() {
    sqlite3_vfs_unregister(&vfs_);
    gFaults = {};
  }

 private:
  sqlite3_vfs vfs_{};
};

std::vector<std::string> DamagedCopies(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".damaged") != std::string::npos) found.push_back(e.path().string());
  return found;
}

class StoreFaultTest : public ::testing::Test {
 protected:
  // A healthy store with a few values, closed (its journal folded back into the file).
  void MakeHealthyStore() {
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    ASSERT_TRUE(r.message.empty()) << r.message;
    r.store->SetInt("kept", 5);
    r.store->SetString("games", std::string(3000, 'g'));
  }
  void ExpectKeptAndHealthy() {
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    EXPECT_EQ(r.message, "");
    ASSERT_TRUE(r.store);
    EXPECT_EQ(r.store->GetInt("kept", -1), 5);
    EXPECT_EQ(r.store->GetString("games").size(), 3000u);
  }

  TempDir dir;
  std::string path = dir.File("prefs.sqlite3");
  platform::FixedClock clock{{2025, 3, 4, 5, 6, 7}};
  platform::ScopedService<platform::Clock> useClock{&clock};
};

struct OpenFault {
  const char* name;
  Faults faults;
};

const OpenFault kOpenFaults[] = {
    {"NoRoomForTheSharedMemoryFile", {.shmMap = SQLITE_IOERR_SHMSIZE}},
    {"ReadError", {.read = SQLITE_IOERR_READ}},
    {"DiskFullOnRead", {.read = SQLITE_FULL}},
    {"CannotOpen", {.open = SQLITE_CANTOPEN}},
    {"NoPermission", {.open = SQLITE_PERM}},
};

void PrintTo(const OpenFault& f, std::ostream* os) { *os << f.name; }

class StoreOpenFaultTest : public StoreFaultTest, public ::testing::WithParamInterface<OpenFault> {};

TEST_P(StoreOpenFaultTest, FileIsLeftAloneAndTheRunGoesOnInMemory) {
  MakeHealthyStore();
  const std::string before = ReadBytes(path);
  {
    FaultLayer layer;
    gFaults = GetParam().faults;
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    ASSERT_TRUE(r.store);
    EXPECT_EQ(r.movedAsideTo, "");
    EXPECT_NE(r.message.find("left as it is"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("memory"), std::string::npos) << r.message;
    EXPECT_TRUE(r.inMemory);
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(r.store->GetInt("kept", -1), -1);  // the memory store
    r.store->SetInt("this run", 1);
    EXPECT_EQ(r.store->GetInt("this run"), 1);
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(DamagedCopies(dir.path()).empty());
  ExpectKeptAndHealthy();  // the next start, with the fault gone, has everything
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreOpenFaultTest, ::testing::ValuesIn(kOpenFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFaultTest, DamagedFileIsPutBackWhenNoNewStoreCanBeMade) {
  // A damaged file and a full disk: never an empty store in its place that the next start would
  // open as if all were well.
  WriteBytes(path, "not a database at all, and the disk is full");
  {
    FaultLayer layer;
    gFaults.write = SQLITE_FULL;
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    ASSERT_TRUE(r.store);
    EXPECT_NE(r.message.find("memory"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("damaged"), std::string::npos) << r.message;
  }
  EXPECT_EQ(ReadBytes(path), "not a database at all, and the disk is full");
  EXPECT_TRUE(DamagedCopies(dir.path()).empty());
  EXPECT_FALSE(fs::exists(path + "-wal"));
  // With room again, the damage is found and dealt with as usual.
  platform::StoreOpenResult r = platform::OpenSqliteStore(path);
  EXPECT_EQ(r.movedAsideTo, path + ".damaged-20250304-050607");
  EXPECT_EQ(ReadBytes(r.movedAsideTo), "not a database at all, and the disk is full");
}

TEST_F(StoreFaultTest, WriteThatFailsUndoesItsWholeTransactionAndTheStoreGoesOn) {
  MakeHealthyStore();
  FaultLayer layer;
  platform::StoreOpenResult r = platform::OpenSqliteStore(path);
  ASSERT_EQ(r.message, "");
  platform::KeyValueStore& s = *r.store;
  gFaults.write = SQLITE_FULL;
  {
    platform::StoreTransaction tx(s);
    s.SetInt("kept", 6);
    s.SetString("games", std::string(20000, 'h'));  // more than the page cache holds back
    s.SetInt("counter", 1);
    tx.Commit();
  }
  gFaults.write = SQLITE_OK;
  EXPECT_EQ(s.GetInt("kept"), 5);
  EXPECT_EQ(s.GetString("games").size(), 3000u);
  EXPECT_FALSE(s.HasKey("counter"));
  s.SetInt("kept", 7);  // room again: the store works on
  r.store.reset();
  platform::StoreOpenResult again = platform::OpenSqliteStore(path);
  EXPECT_EQ(again.message, "");
  EXPECT_EQ(again.store->GetInt("kept"), 7);
  EXPECT_EQ(again.store->GetString("games").size(), 3000u);
}

// --- a real full disk -------------------------------------------------------------------------

// A tmpfs of a few pages mounted over a folder, in a mount namespace of this process alone.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& at) : at_(at) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tavelon-test", at.c_str(), "tmpfs", 0, "size=192k") != 0) {
      error_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Writes a filler file until the disk has no room left.
  void Fill() {
    std::ofstream out(at_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), block.size())) out.flush();
  }
  void Free() { fs::remove(at_ + "/filler"); }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string error_;
};

TEST_F(StoreFaultTest, FullDiskNeverCostsTheStore) {
  const std::string disk = dir.File("disk");
  fs::create_directories(disk);
  SmallDisk small(disk);
  if (!small.mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and CAP_SYS_ADMIN): " << small.error()
                 << "; the injected faults above cover the same ground";
  path = disk + "/prefs.sqlite3";
  MakeHealthyStore();
  const std::string before = ReadBytes(path);

  small.Fill();
  {
    platform::StoreOpenResult r = platform::OpenSqliteStore(path);
    ASSERT_TRUE(r.store);
    EXPECT_EQ(r.movedAsideTo, "");
    if (r.message.empty()) {
      // SQLite found room for its index after all: then a write must fail whole, not half.
      platform::StoreTransaction tx(*r.store);
      r.store->SetString("games", std::string(100000, 'h'));
      r.store->SetInt("kept", 6);
      tx.Commit();
      EXPECT_EQ(r.store->GetInt("kept"), 5);
    } else {
      EXPECT_NE(r.message.find("left as it is"), std::string::npos) << r.message;
    }
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(DamagedCopies(disk).empty());

  small.Free();
  ExpectKeptAndHealthy();
}

}  // namespace
