/*
 * Turns settings writes into sealed text records and rebuilds the settings from a snapshot plus
 * the records it does not cover. The anonymous functions form the text layer: an operation becomes
 * one escaped line, and a closing line seals the whole text. JournaledStore sits on top: a write
 * changes values_ first, then goes to the journal under the next sequence number, and a deferred
 * task later saves a snapshot that lets those records be removed. The sequence number links the
 * two sides, since a snapshot names the last write it contains. Open must run before the first
 * write, because it loads the values and sets where numbering continues.
 */
#include "platform/store_journal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/split.h"

namespace platform {
namespace {

// The trailing space belongs to the header: the journal position starts right after it, and
// decoding slices the text at exactly this length.
constexpr std::string_view kSnapshotHeader = "tavelon-store 1 ";

// The result is written into stored texts and compared by Unseal, so a change to the constants or
// to the order of the two steps makes existing records and snapshots fail their check. Bytes are
// taken as unsigned so that the sum does not depend on the signedness of char.
uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Keeps raw tabs and newlines out of keys and values, because a tab ends the key and a newline
// ends the operation. The backslash is doubled so that a literal backslash followed by n is not
// read back as a newline.
void Escape(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
}

bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash with nothing after it is damage, not a character.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return false;
    }
  }
  return true;
}

// "<kind> <type> <key>\t<value>\n"
void EncodeOp(std::string& out, const StoreOp& op) {
  out += static_cast<char>(op.kind);
  out += ' ';
  // Deletes carry '-' as their type, so the key starts at offset 4 for each kind.
  out += op.kind == StoreOp::Set ? op.value.type : '-';
  out += ' ';
  Escape(out, op.key);
  out += '\t';
  if (op.kind == StoreOp::Set) Escape(out, op.value.text);
  out += '\n';
}

// The whole text must parse as its type: a float stored as "1.5x" stops before the x and is
// refused. An unknown type letter is refused too, so the getters can rely on what was loaded.
bool ValidValue(const StoreValue& v) {
  if (v.type == 's') return true;
  const char* b = v.text.data();
  const char* e = b + v.text.size();
  if (v.type == 'i') return WholeNumber<int32_t>(v.text).has_value();
  if (v.type == 'f') {
    float f = 0;
    auto r = FromChars(b, e, f);
    return r.ec == std::errc() && r.ptr == e;
  }
  return false;
}

bool DecodeOp(std::string_view line, StoreOp& op) {
  // The shortest line is a DeleteAll, "A - " plus the tab, which is 5 characters.
  if (line.size() < 5 || line[1] != ' ' || line[3] != ' ') return false;
  const char kind = line[0];
  if (kind != StoreOp::Set && kind != StoreOp::Delete && kind != StoreOp::DeleteAll) return false;
  op.kind = static_cast<StoreOp::Kind>(kind);
  // For "S i volume<tab>7" the tab is at 10, so the key is the 6 characters from offset 4 and the
  // value is what follows the tab.
  const size_t tab = line.find('\t', 4);
  if (tab == std::string_view::npos) return false;
  if (!Unescape(line.substr(4, tab - 4), op.key)) return false;
  op.value = {};
  if (op.kind == StoreOp::Set) {
    op.value.type = line[2];
    if (!Unescape(line.substr(tab + 1), op.value.text) || !ValidValue(op.value)) return false;
  }
  return true;
}

// The checksum is computed before the append, so it covers everything ahead of the closing line
// and not the line itself.
void Seal(std::string& out, size_t count) { out += fmt::format("end {} {:016x}\n", count, Fnv1a(out)); }

// Checks the closing line; on success `body` is everything before it.
bool Unseal(std::string_view text, std::string_view& body, size_t& count, std::string* error) {
  if (text.empty() || text.back() != '\n') {
    if (error) *error = "the text is cut short";
    return false;
  }
  // The search starts before the final newline, to find the one that ends the previous line.
  // Without one the closing line is the entire text and the body is empty. For a text of a single
  // newline the position wraps to npos; the closing line then comes out empty and is refused
  // below.
  const size_t lastStart = text.rfind('\n', text.size() - 2);
  const size_t from = lastStart == std::string_view::npos ? 0 : lastStart + 1;
  const std::string_view last = text.substr(from, text.size() - 1 - from);
  body = text.substr(0, from);
  // "end <count> <checksum in hex>", nothing more.
  const std::vector<std::string_view> words = Split(last, ' ');
  const std::optional<uint64_t> n = words.size() == 3 ? WholeNumber<uint64_t>(words[1]) : std::nullopt;
  const std::optional<uint64_t> sum = words.size() == 3 ? WholeNumber<uint64_t>(words[2], 16) : std::nullopt;
  if (words.size() != 3 || words[0] != "end" || !n || !sum) {
    if (error) *error = "the closing line is missing";
    return false;
  }
  if (*sum != Fnv1a(body)) {
    if (error) *error = "the checksum does not match";
    return false;
  }
  count = static_cast<size_t>(*n);
  return true;
}

// Every line ends with '\n'; a last line without one is a damaged text.
template <class Fn>
bool ForEachLine(std::string_view body, Fn fn) {
  // "a\nb\n" splits into "a", "b" and an empty part, which the loop leaves out. An empty body is
  // one empty part, so `back()` is valid and `fn` is not called.
  const std::vector<std::string_view> lines = Split(body, '\n');
  if (!lines.back().empty()) return false;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (!fn(lines[i])) return false;
  return true;
}

// Nine significant digits are enough to read back the same finite float: 0.1f is written as
// 0.100000001.
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

std::string EncodeStoreOps(const std::vector<StoreOp>& ops) {
  std::string out;
  for (const StoreOp& op : ops) EncodeOp(out, op);
  Seal(out, ops.size());
  return out;
}

// Decodes into a local list and hands it over at the end, so `ops` is unchanged when this returns
// false.
bool DecodeStoreOps(std::string_view text, std::vector<StoreOp>& ops, std::string* error) {
  std::string_view body;
  size_t count = 0;
  if (!Unseal(text, body, count, error)) return false;
  std::vector<StoreOp> out;
  if (!ForEachLine(body, [&](std::string_view line) {
        StoreOp op;
        if (!DecodeOp(line, op)) return false;
        out.push_back(std::move(op));
        return true;
      })) {
    if (error) *error = "a line cannot be read";
    return false;
  }
  if (out.size() != count) {
    if (error) *error = "the count does not match";
    return false;
  }
  ops = std::move(out);
  return true;
}

std::string EncodeStoreSnapshot(const StoreMap& values, uint64_t journalSeq) {
  std::string out = fmt::format("{}{}\n", kSnapshotHeader, journalSeq);
  // The header line is not part of the count: three values give a header, three lines and "end 3".
  // The checksum does cover the header.
  for (const auto& [key, value] : values) EncodeOp(out, {StoreOp::Set, key, value});
  Seal(out, values.size());
  return out;
}

bool DecodeStoreSnapshot(std::string_view text, StoreMap& values, uint64_t& journalSeq, std::string* error) {
  std::string_view body;
  size_t count = 0;
  if (!Unseal(text, body, count, error)) return false;
  const size_t nl = body.find('\n');
  if (body.substr(0, kSnapshotHeader.size()) != kSnapshotHeader || nl == std::string_view::npos) {
    if (error) *error = "not a store snapshot";
    return false;
  }
  const std::string_view seqText = body.substr(kSnapshotHeader.size(), nl - kSnapshotHeader.size());
  const std::optional<uint64_t> seq = WholeNumber<uint64_t>(seqText);
  if (!seq) {
    if (error) *error = "the journal position cannot be read";
    return false;
  }
  StoreMap out;
  if (!ForEachLine(body.substr(nl + 1), [&](std::string_view line) {
        StoreOp op;
        // A snapshot is a list of values, so a delete in it means the text is not a valid one.
        if (!DecodeOp(line, op) || op.kind != StoreOp::Set) return false;
        out[op.key] = std::move(op.value);
        return true;
      })) {
    if (error) *error = "a line cannot be read";
    return false;
  }
  // A key that appears twice fills one map entry, so duplicates also end up here as a count
  // mismatch.
  if (out.size() != count) {
    if (error) *error = "the count does not match";
    return false;
  }
  values = std::move(out);
  journalSeq = *seq;
  return true;
}

void ApplyStoreOps(StoreMap& values, const std::vector<StoreOp>& ops) {
  for (const StoreOp& op : ops) {
    switch (op.kind) {
      case StoreOp::Set: values[op.key] = op.value; break;
      case StoreOp::Delete:
        if (auto it = values.find(op.key); it != values.end()) values.erase(it);
        break;
      case StoreOp::DeleteAll: values.clear(); break;
    }
  }
}

JournaledStore::JournaledStore(std::unique_ptr<StoreSnapshots> snapshots, std::unique_ptr<StoreJournal> journal,
                               std::function<void(std::function<void()>)> defer)
    : snapshots_(std::move(snapshots)), journal_(std::move(journal)), defer_(std::move(defer)) {}

// A transaction left open was never committed: like a closed tab, it leaves no trace.
JournaledStore::~JournaledStore() = default;

std::string JournaledStore::Open() {
  std::vector<std::string> problems;
  std::string text, error;
  uint64_t covered = 0;
  bool haveSnapshot = false;
  // A failed load with an empty error is a first run and is not reported as a problem.
  if (snapshots_->Load(text, &error)) {
    if (DecodeStoreSnapshot(text, values_, covered, &error)) {
      haveSnapshot = true;
    } else {
      const std::string where = snapshots_->SetAside();
      problems.push_back(fmt::format("the stored settings could not be read ({}); kept as {}", error, where));
      values_.clear();
    }
  } else if (!error.empty()) {
    problems.push_back(fmt::format("the stored settings could not be read: {}", error));
  }
  // Records newer than the snapshot are replayed in order; older ones are already in it. With no
  // readable snapshot every record left is replayed: the newest values are in them.
  for (auto& [seq, record] : journal_->ReadAll()) {
    // Taken before the record is judged, so even the number of an unreadable one is not used
    // again.
    seq_ = std::max(seq_, seq);
    // With a snapshot covering 5 and records 4 to 7 in the journal, 4 and 5 are removed, 6 and 7
    // are replayed, and the next write gets 8.
    if (haveSnapshot && seq <= covered) {
      journal_->Remove(seq);
      continue;
    }
    std::vector<StoreOp> ops;
    std::string why;
    if (!DecodeStoreOps(record, ops, &why)) {
      journal_->SetAside(seq);
      problems.push_back(fmt::format("a stored write could not be read ({}) and was set aside", why));
      continue;
    }
    ApplyStoreOps(values_, ops);
    unsaved_.push_back(seq);
  }
  // With an empty journal the numbering must still go on from the snapshot. Starting again at 1
  // would put new records at or below `covered`, and the next Open would remove them without
  // replaying them.
  seq_ = std::max(seq_, covered);
  if (!unsaved_.empty() || !problems.empty()) ScheduleSnapshot();
  std::string message;
  for (const std::string& p : problems) message += (message.empty() ? "" : "; ") + p;
  return message;
}

int32_t JournaledStore::GetInt(std::string_view key, int32_t defaultValue) {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != 'i') return defaultValue;
  return WholeNumber<int32_t>(it->second.text).value_or(defaultValue);
}

void JournaledStore::SetInt(std::string_view key, int32_t value) {
  Write({StoreOp::Set, std::string(key), {'i', std::to_string(value)}});
}

float JournaledStore::GetFloat(std::string_view key, float defaultValue) {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != 'f') return defaultValue;
  float v = defaultValue;
  FromChars(it->second.text.data(), it->second.text.data() + it->second.text.size(), v);
  return v;
}

void JournaledStore::SetFloat(std::string_view key, float value) {
  Write({StoreOp::Set, std::string(key), {'f', FloatText(value)}});
}

std::string JournaledStore::GetString(std::string_view key, std::string_view defaultValue) {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != 's') return std::string(defaultValue);
  return it->second.text;
}

void JournaledStore::SetString(std::string_view key, std::string_view value) {
  Write({StoreOp::Set, std::string(key), {'s', std::string(value)}});
}

bool JournaledStore::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

void JournaledStore::DeleteKey(std::string_view key) {
  // An absent key costs no journal record. The check sees writes of the open transaction too,
  // because those are already in values_.
  if (!HasKey(key)) return;
  Write({StoreOp::Delete, std::string(key), {}});
}

void JournaledStore::DeleteAll() { Write({StoreOp::DeleteAll, {}, {}}); }

// Only asks for a snapshot and returns before it is saved; with nothing outstanding it does
// nothing.
void JournaledStore::Flush() {
  // Every write is in the journal already (or kept nowhere yet): this saves the snapshot sooner.
  if (!unsaved_.empty() || dirtySeq_ != 0) ScheduleSnapshot();
}

void JournaledStore::BeginTransaction() {
  if (depth_++ == 0) {
    // Copies the whole map, once per outermost transaction, so that a rollback can put it back in
    // one step.
    before_ = values_;
    pending_.clear();
    doomed_ = false;
  }
}

bool JournaledStore::CommitTransaction() {
  if (depth_ == 0) {
    Log("store: commit without a transaction");
    return false;
  }
  // An inner commit stores nothing: its writes stay in pending_ until the outermost level ends.
  if (--depth_ > 0) return !doomed_;
  std::vector<StoreOp> ops = std::move(pending_);
  pending_.clear();
  StoreMap before = std::move(before_);
  before_.clear();
  if (doomed_) {
    // Rolled back further in: nothing of it is kept.
    doomed_ = false;
    // A snapshot that came due while the transaction was open returned without saving. again_
    // matters here because a write the journal refused is not listed in unsaved_.
    if (!unsaved_.empty() || again_) ScheduleSnapshot();
    return false;
  }
  if (ops.empty()) {
    if (!unsaved_.empty() || again_) ScheduleSnapshot();  // one may have been held back while it was open
    return true;
  }
  const uint64_t seq = ++seq_;
  std::string error;
  if (!journal_->Append(seq, EncodeStoreOps(ops), &error)) {
    // Storage is full or refused: the caller is told that nothing of it is stored yet, and the
    // page says so once. The values stay in memory, whole, and go out with the next snapshot that
    // the browser takes, so a game played on is kept as soon as there is room.
    Log("store: a transaction could not be made durable ({}); it is kept in memory until there is room", error);
    again_ = true;
    dirtySeq_ = seq;
    journalError_ = error;
    ScheduleSnapshot();
    return false;
  }
  unsaved_.push_back(seq);
  ScheduleSnapshot();
  return true;
}

// After begin, begin, rollback, the depth is 1 and doomed_ is set: further writes are dropped and
// the outer commit returns false. The values are restored only by the first rollback, since
// before_ has been moved away by then.
void JournaledStore::RollbackTransaction() {
  if (depth_ == 0) {
    Log("store: rollback without a transaction");
    return;
  }
  // At any depth the whole outermost transaction goes; later writes in it are dropped.
  if (!doomed_) {
    values_ = std::move(before_);
    before_.clear();
    pending_.clear();
    doomed_ = true;
  }
  if (--depth_ == 0) doomed_ = false;
}

// A snapshot scheduled but not yet started will not be saved after this; records already in the
// journal stay there for the next owner to replay. If a save is running, its completion calls
// `done`.
void JournaledStore::Release(std::function<void()> done) {
  released_ = true;
  if (saving_) {
    releasedDone_ = std::move(done);
    return;
  }
  if (done) done();
}

void JournaledStore::Write(StoreOp op) {
  if (released_) {
    ApplyStoreOps(values_, {op});
    return;
  }
  if (depth_ > 0) {
    if (doomed_) return;
    // Applied at once so that reads inside the transaction see its own writes; pending_ keeps the
    // order for the single record made at commit.
    ApplyStoreOps(values_, {op});
    pending_.push_back(std::move(op));
    return;
  }
  ApplyStoreOps(values_, {op});
  Record({std::move(op)});
}

void JournaledStore::Record(std::vector<StoreOp> ops) {
  if (released_) return;  // a transaction committed after the release
  // The number is used up even if the append fails, so that dirtySeq_ can be compared with what a
  // later snapshot covers.
  const uint64_t seq = ++seq_;
  std::string error;
  if (journal_->Append(seq, EncodeStoreOps(ops), &error)) {
    unsaved_.push_back(seq);
  } else {
    // The value is kept and goes out with the next snapshot; until that is saved a closed tab
    // would lose it, so the snapshot is saved at once.
    Log("store: a write could not be made durable at once ({}); saving the whole store now", error);
    again_ = true;
    dirtySeq_ = seq;
    journalError_ = error;
  }
  ScheduleSnapshot();
}

// Merges requests: one already scheduled serves later callers as well, while one that arrives
// during a save sets again_, because the text being saved was encoded before it.
void JournaledStore::ScheduleSnapshot() {
  if (released_) return;
  if (saving_) {
    again_ = true;
    return;
  }
  if (scheduled_) return;
  scheduled_ = true;
  defer_([this, alive = life_.Ref()] {
    // The task can outlive the store, so this check comes before any member is touched.
    if (!alive) return;
    scheduled_ = false;
    if (!released_) SaveSnapshot();
  });
}

void JournaledStore::SaveSnapshot() {
  if (depth_ > 0) {
    // Never half a transaction in a snapshot: it is saved after the commit.
    return;
  }
  // Both flags are set before Save is called, so a Save that reports back at once still leaves
  // them right, and a write made during the save can raise again_ anew.
  saving_ = true;
  again_ = false;
  // Fixed now, since seq_ may grow during the save. If this is 7 and write 8 arrives meanwhile,
  // success removes the records up to 7 and keeps 8 in unsaved_.
  const uint64_t covers = seq_;
  snapshots_->Save(EncodeStoreSnapshot(values_, covers), [this, alive = life_.Ref(), covers](bool ok, std::string error) {
    if (!alive) return;
    saving_ = false;
    if (ok) {
      // Only now may the journal forget what the snapshot holds.
      std::vector<uint64_t> keep;
      for (uint64_t s : unsaved_) {
        if (s <= covers)
          journal_->Remove(s);
        else
          keep.push_back(s);
      }
      unsaved_ = std::move(keep);
      // The snapshot includes the refused write only if it was encoded after it; a newer refusal
      // stays marked.
      if (dirtySeq_ <= covers) dirtySeq_ = 0;
    } else if (dirtySeq_ != 0) {
      Log("store: the settings could not be saved ({}) and the journal refused them ({}): they are kept nowhere",
          error, journalError_);
      if (notKept_) notKept_(journalError_ + "; " + error);
    } else {
      Log("store: the settings could not be saved ({}); the journal keeps them", error);
    }
    if (released_) {
      // The callback is moved out before it is called, so it is not run from the member itself.
      if (auto done = std::move(releasedDone_)) done();
      return;
    }
    // A failed save is tried again with the next write, not in a loop.
    if (again_) ScheduleSnapshot();
  });
}

}  // namespace platform
