#pragma once
// A key-value store kept as a snapshot plus a journal of the writes made since that snapshot was
// last made durable. The browser's store: its snapshot is a file on IndexedDB (which only takes
// writes asynchronously), its journal is the browser's synchronous local storage, so a write is
// durable when it returns and a closed tab loses nothing; the journal is trimmed once a snapshot
// that covers it has been saved. Portable, so its rules are tested on the desktop.
//
//   JournaledStore store(snapshots, journal, defer);
//   std::string message = store.Open();    // loads the snapshot, replays the journal
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lifetime.h"
#include "platform/store.h"

namespace platform {

struct StoreValue {
  char type = 's';  // 'i' int32, 'f' float, 's' string
  std::string text;
  bool operator==(const StoreValue&) const = default;
};
using StoreMap = std::map<std::string, StoreValue, std::less<>>;

struct StoreOp {
  enum Kind : char { Set = 'S', Delete = 'D', DeleteAll = 'A' };
  Kind kind = Set;
  std::string key;
  StoreValue value;
};

// One journal record (a write or a committed transaction) and the snapshot, as text. Both end in
// a line with their count and a checksum, so a cut or damaged text is told from a whole one.
std::string EncodeStoreOps(const std::vector<StoreOp>& ops);
bool DecodeStoreOps(std::string_view text, std::vector<StoreOp>& ops, std::string* error);
std::string EncodeStoreSnapshot(const StoreMap& values, uint64_t journalSeq);
bool DecodeStoreSnapshot(std::string_view text, StoreMap& values, uint64_t& journalSeq, std::string* error);
void ApplyStoreOps(StoreMap& values, const std::vector<StoreOp>& ops);

// Synchronous, small: takes each record as one atomic write.
class StoreJournal {
 public:
  virtual ~StoreJournal() = default;
  // False with the reason when the record could not be written (storage full, refused).
  virtual bool Append(uint64_t seq, const std::string& record, std::string* error) = 0;
  // Every record present, in sequence order.
  virtual std::vector<std::pair<uint64_t, std::string>> ReadAll() = 0;
  virtual void Remove(uint64_t seq) = 0;
  // Keeps a record that could not be read under another name, out of the way of later replays.
  virtual void SetAside(uint64_t seq) = 0;
};

// The snapshot file; Save is asynchronous and reports when the text is durable.
class StoreSnapshots {
 public:
  virtual ~StoreSnapshots() = default;
  // False when there is none yet (`error` stays empty) or it cannot be read (`error` says why).
  virtual bool Load(std::string& text, std::string* error) = 0;
  // Moves an unreadable snapshot aside (never deletes it); returns where it went.
  virtual std::string SetAside() = 0;
  virtual void Save(const std::string& text, std::function<void(bool ok, std::string error)> done) = 0;
};

class JournaledStore final : public KeyValueStore {
 public:
  // `defer` runs a task soon but not now (between frames in the browser); snapshots are saved
  // from there, so a burst of writes makes one snapshot.
  JournaledStore(std::unique_ptr<StoreSnapshots> snapshots, std::unique_ptr<StoreJournal> journal,
                 std::function<void(std::function<void()>)> defer);
  ~JournaledStore() override;

  // Loads what was stored. Returns a message for the log when something was damaged (and was
  // set aside), else "".
  std::string Open();

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) override;
  void SetInt(std::string_view key, int32_t value) override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
  void SetFloat(std::string_view key, float value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override;

  // The journal gets a transaction's writes in one record when the outermost level commits; a
  // rollback at any depth puts the values back as they were at the outermost begin.
  void BeginTransaction() override;
  bool CommitTransaction() override;
  void RollbackTransaction() override;
  bool InTransaction() const { return depth_ > 0; }

  // The stored value of a key with its type, or null.
  const StoreValue* Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  // For tests and the debug panel: records in the journal not yet covered by a saved snapshot.
  int PendingRecords() const { return static_cast<int>(unsaved_.size()); }
  bool SavingSnapshot() const { return saving_; }

  // A write that neither the journal took nor a saved snapshot holds yet: it lives only in
  // memory. Flush() tries again to save it; `notKept` hears why each time that failed.
  bool KeptNowhere() const { return dirtySeq_ != 0; }
  void OnNotKept(std::function<void(const std::string& why)> notKept) { notKept_ = std::move(notKept); }

  // Lets go of the journal and the snapshot file for another owner (another tab): from now on a
  // write changes only what this store holds in memory. `done` runs once no save of this store
  // is under way any more, so that the new owner reads everything this one made durable.
  void Release(std::function<void()> done);
  bool Released() const { return released_; }

 private:
  void Write(StoreOp op);
  void Record(std::vector<StoreOp> ops);
  void ScheduleSnapshot();
  void SaveSnapshot();

  std::unique_ptr<StoreSnapshots> snapshots_;
  std::unique_ptr<StoreJournal> journal_;
  std::function<void(std::function<void()>)> defer_;
  Lifetime<JournaledStore> life_{this};
  StoreMap values_;
  uint64_t seq_ = 0;                 // last journal record written
  std::vector<uint64_t> unsaved_;    // journal records a saved snapshot does not cover yet
  bool scheduled_ = false, saving_ = false, again_ = false;
  uint64_t dirtySeq_ = 0;            // newest write the journal refused and no snapshot holds
  std::string journalError_;         // why the journal refused it
  std::function<void(const std::string&)> notKept_;
  bool released_ = false;
  std::function<void()> releasedDone_;  // waits for the save under way
  int depth_ = 0;
  bool doomed_ = false;              // rolled back; writes are dropped until the outermost end
  StoreMap before_;                  // values at the outermost begin
  std::vector<StoreOp> pending_;     // writes of the open transaction
};

}  // namespace platform
