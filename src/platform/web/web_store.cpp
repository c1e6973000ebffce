/*
 * Keeps the settings in two places: a snapshot file under /data, mirrored to IndexedDB by IDBFS,
 * and journal records in local storage. MountWebStorage must finish first, since it fills the
 * in-memory files and sets g_mountedOk, which OpenWebStore passes to the snapshots. JournaledStore
 * then drives both parts through the StoreSnapshots and StoreJournal interfaces. Mounting and
 * syncing are asynchronous: the page answers through the two exported functions at the end, which
 * find the waiting callback in g_mounted or, by number, in g_syncs.
 */
#include "platform/web/web_store.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/split.h"

namespace platform {
namespace {

constexpr const char* kDir = "/data";
constexpr const char* kFile = "/data/prefs.kv";
constexpr const char* kTemp = "/data/prefs.kv.tmp";

std::function<void(bool, std::string)> g_mounted;
// Callbacks of saves whose sync is still running, by the number given to tavelon_sync_idbfs.
std::map<int, std::function<void(bool, std::string)>> g_syncs;
int g_nextSync = 1;

EM_JS(void, tavelon_mount_idbfs, (const char* dir), {
  var path = UTF8ToString(dir);
  // A write that IndexedDB refuses for want of room aborts its transaction, and Emscripten's
  // IDBFS listens only for request errors: its sync would never answer. The abort answers it.
  if (!IDBFS.tavelonAbortAnswers) {
    // The flag keeps reconcile from being wrapped a second time.
    IDBFS.tavelonAbortAnswers = true;
    var reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function(src, dst, callback) {
      var answered = false;
      // A failed write can be reported by both the request error and the abort; only the first one
      // reaches the callback.
      var once = function(err) { if (!answered) { answered = true; callback(err); } };
      var db = src.type === 'remote' ? src.db : dst.db, make = db && db.transaction;
      if (!make) return reconcile(src, dst, once);
      db.transaction = function() {
        var tx = make.apply(db, arguments);
        tx.addEventListener('abort', function() { once(tx.error || new Error('the IndexedDB write was aborted')); });
        return tx;
      };
      // The replacement stands only while reconcile runs, long enough to catch the transaction it
      // opens; afterwards the database has its own method back, even if reconcile throws.
      try { reconcile(src, dst, once); } finally { db.transaction = make; }
    };
  }
  try {
    // mkdir throws when the directory already exists, which is no reason to give up the mount.
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    Module.ccall('tavelon_web_mounted', null, ['number', 'string'], [0, 'mount: ' + e]);
    return;
  }
  FS.syncfs(true, function(err) {
    Module.ccall('tavelon_web_mounted', null, ['number', 'string'], [err ? 0 : 1, err ? String(err) : '']);
  });
});

EM_JS(void, tavelon_sync_idbfs, (int id), {
  FS.syncfs(false, function(err) {
    Module.ccall('tavelon_web_synced', null, ['number', 'number', 'string'], [id, err ? 0 : 1, err ? String(err) : '']);
  });
});

// Local storage: "tavelon.journal.<seq>" holds a record; "tavelon.damaged.<seq>" one that could
// not be read. Every call may throw where the browser refuses storage (some private modes).
EM_JS(char*, tavelon_journal_append, (double seq, const char* record), {
  try {
    localStorage.setItem('tavelon.journal.' + seq, UTF8ToString(record));
    return 0;
  } catch (e) {
    return allocateUTF8(String(e && e.name ? e.name + ': ' + e.message : e));
  }
});

EM_JS(char*, tavelon_journal_read_all, (), {
  // seq, unit separator, record, record separator, ... (neither appears in an encoded record)
  var out = [], us = String.fromCharCode(31), rs = String.fromCharCode(30);
  try {
    for (var i = 0; i < localStorage.length; ++i) {
      var k = localStorage.key(i);
      if (k && k.indexOf('tavelon.journal.') === 0)
        out.push(k.substring(16) + us + localStorage.getItem(k));
    }
  } catch (e) {
    console.warn('local storage: ' + e);
  }
  return allocateUTF8(out.join(rs));
});

EM_JS(void, tavelon_journal_remove, (double seq), {
  try { localStorage.removeItem('tavelon.journal.' + seq); } catch (e) {}
});

EM_JS(void, tavelon_journal_set_aside, (double seq), {
  try {
    var k = 'tavelon.journal.' + seq, v = localStorage.getItem(k);
    // Copied before it is removed: if the copy throws for want of room, the removal is skipped and
    // the record stays under its old key.
    if (v !== null) localStorage.setItem('tavelon.damaged.' + seq, v);
    localStorage.removeItem(k);
  } catch (e) {}
});

class LocalStorageJournal final : public StoreJournal {
 public:
  bool Append(uint64_t seq, const std::string& record, std::string* error) override {
    // The number crosses to JavaScript as a double, which is exact up to 2^53, so different
    // records keep different keys up to there.
    char* why = tavelon_journal_append(static_cast<double>(seq), record.c_str());
    if (!why) return true;
    if (error) *error = why;
    free(why);
    return false;
  }
  std::vector<std::pair<uint64_t, std::string>> ReadAll() override {
    std::vector<std::pair<uint64_t, std::string>> out;
    char* all = tavelon_journal_read_all();
    if (!all) return out;
    // Items "<seq>\x1f<text>", each ended by \x1e.
    for (const std::string_view item : Split(all, '\x1e', Parts::NonEmpty)) {
      const size_t sep = item.find('\x1f');
      if (sep == std::string_view::npos) continue;
      const std::optional<uint64_t> seq = WholeNumber<uint64_t>(item.substr(0, sep));
      // An item without a separator or with a key that is no whole number is passed over; the rest
      // is still read.
      if (!seq) continue;
      out.emplace_back(*seq, std::string(item.substr(sep + 1)));
    }
    free(all);
    // Local storage lists its keys in no promised order, so the records are put back into the
    // order of their numbers.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
  }
  void Remove(uint64_t seq) override { tavelon_journal_remove(static_cast<double>(seq)); }
  void SetAside(uint64_t seq) override { tavelon_journal_set_aside(static_cast<double>(seq)); }
};

class IdbfsSnapshots final : public StoreSnapshots {
 public:
  explicit IdbfsSnapshots(bool mounted) : mounted_(mounted) {}

  bool Load(std::string& text, std::string* error) override {
    std::ifstream in(kFile, std::ios::binary);
    // False with `error` untouched means there is no snapshot; false with it set means one exists
    // but could not be read.
    if (!in) return false;  // none yet
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
      if (error) *error = "the store file cannot be read";
      return false;
    }
    text = ss.str();
    return true;
  }

  std::string SetAside() override {
    // The time in seconds makes the name, for example prefs.kv.damaged-1000. The result is a text
    // for people: the new path, or "nowhere" with the reason.
    const std::string to = fmt::format("{}.damaged-{}", kFile, static_cast<long long>(std::time(nullptr)));
    if (std::rename(kFile, to.c_str()) != 0) return std::string("nowhere (") + std::strerror(errno) + ")";
    return to;
  }

  // `done` may run before Save returns, as it does on every failure found here; only a sync that
  // was started answers through tavelon_web_synced.
  void Save(const std::string& text, std::function<void(bool, std::string)> done) override {
    {
      std::ofstream out(kTemp, std::ios::binary | std::ios::trunc);
      out << text;
      // Closed before the check, since buffered text may fail to be written only at this point.
      out.close();
      if (!out) {
        done(false, "the store file cannot be written");
        return;
      }
    }
    // The whole file or the old one: a rename never leaves half of either.
    if (std::rename(kTemp, kFile) != 0) {
      done(false, std::string("the store file cannot be replaced: ") + std::strerror(errno));
      return;
    }
    // The file has been replaced in memory by now, but without IndexedDB it would not outlive the
    // page, so the save counts as failed.
    if (!mounted_) {
      done(false, "IndexedDB is not available");
      return;
    }
    const int id = g_nextSync++;
    // Registered before the sync starts, so that the answer finds its callback however early it
    // comes.
    g_syncs[id] = std::move(done);
    tavelon_sync_idbfs(id);
  }

 private:
  bool mounted_;
};

bool g_mountedOk = false;

// Runs the task from the browser's event loop, after the current call has returned. The function
// is moved to the heap because it must outlive this call; the unique_ptr frees it after its one
// run.
void Defer(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  emscripten_async_call(
      [](void* p) {
        std::unique_ptr<std::function<void()>> t(static_cast<std::function<void()>*>(p));
        (*t)();
      },
      heap, 0);
}

}  // namespace

void MountWebStorage(std::function<void(bool, std::string)> ready) {
  g_mounted = std::move(ready);
  tavelon_mount_idbfs(kDir);
}

std::unique_ptr<JournaledStore> OpenWebStore(std::string* message) {
  auto store = std::make_unique<JournaledStore>(std::make_unique<IdbfsSnapshots>(g_mountedOk),
                                                std::make_unique<LocalStorageJournal>(), Defer);
  std::string m = store->Open();
  if (message) *message = std::move(m);
  return store;
}

}  // namespace platform

extern "C" {
EMSCRIPTEN_KEEPALIVE void tavelon_web_mounted(int ok, const char* error) {
  // Set before `ready` is called, because that callback may open the store, which reads the flag.
  platform::g_mountedOk = ok != 0;
  if (!ok) platform::Log("store: IndexedDB could not be opened ({}); settings live in local storage only", error ? error : "");
  if (auto ready = std::move(platform::g_mounted)) ready(ok != 0, error ? error : "");
}
EMSCRIPTEN_KEEPALIVE void tavelon_web_synced(int id, int ok, const char* error) {
  auto it = platform::g_syncs.find(id);
  if (it == platform::g_syncs.end()) return;
  auto done = std::move(it->second);
  // Taken out before the call, so that `done` may start another save and a repeated answer finds
  // nothing.
  platform::g_syncs.erase(it);
  done(ok != 0, error ? error : "");
}
}
