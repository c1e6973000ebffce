// The journaled store (the browser's settings store) over a journal and a snapshot file held in
// memory here: what a reload finds after a closed tab, a failed save, a damaged file, a full
// journal, and the transactions' all-or-nothing.
#include "platform/store_journal.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>

namespace {

using platform::JournaledStore;

// What survives a closed tab: the journal's records and the last snapshot saved.
struct Disk {
  std::map<uint64_t, std::string> journal;
  std::map<uint64_t, std::string> journalAside;
  std::optional<std::string> snapshot;
  std::vector<std::string> snapshotAside;
  bool journalFull = false;
  bool saveFails = false;
};

class FakeJournal final : public platform::StoreJournal {
 public:
  explicit FakeJournal(Disk& d) : d_(d) {}
  bool Append(uint64_t seq, const std::string& record, std::string* error) override {
    if (d_.journalFull) {
      *error = "QuotaExceededError";
      return false;
    }
    d_.journal[seq] = record;
    return true;
  }
  std::vector<std::pair<uint64_t, std::string>> ReadAll() override { return {d_.journal.begin(), d_.journal.end()}; }
  void Remove(uint64_t seq) override { d_.journal.erase(seq); }
  void SetAside(uint64_t seq) override {
    d_.journalAside[seq] = d_.journal[seq];
    d_.journal.erase(seq);
  }

 private:
  Disk& d_;
};

// Saves complete only when the test says so, as IndexedDB answers some time later.
class FakeSnapshots final : public platform::StoreSnapshots {
 public:
  FakeSnapshots(Disk& d, std::deque<std::function<void()>>& saves) : d_(d), saves_(saves) {}
  bool Load(std::string& text, std::string*) override {
    if (!d_.snapshot) return false;
    text = *d_.snapshot;
    return true;
  }
  std::string SetAside() override {
    d_.snapshotAside.push_back(*d_.snapshot);
    d_.snapshot.reset();
    return "prefs.kv.damaged";
  }
  void Save(const std::string& text, std::function<void(bool, std::string)> done) override {
    saves_.push_back([this, text, done] {
      if (d_.saveFails) return done(false, "IndexedDB refused");
      d_.snapshot = text;
      done(true, "");
    });
  }

 private:
  Disk& d_;
  std::deque<std::function<void()>>& saves_;
};

class StoreJournalTest : public ::testing::Test {
 protected:
  // A page load: a new store over what the disk holds.
  std::unique_ptr<JournaledStore> Load(std::string* message = nullptr) {
    deferred_.clear();
    saves_.clear();
    auto s = std::make_unique<JournaledStore>(std::make_unique<FakeSnapshots>(disk_, saves_),
                                              std::make_unique<FakeJournal>(disk_),
                                              [this](std::function<void()> t) { deferred_.push_back(std::move(t)); });
    std::string m = s->Open();
    if (message) *message = m;
    return s;
  }
  // Lets the browser run what was deferred and answer every save.
  void Settle() {
    while (!deferred_.empty() || !saves_.empty()) {
      while (!deferred_.empty()) {
        auto t = std::move(deferred_.front());
        deferred_.pop_front();
        t();
      }
      while (!saves_.empty()) {
        auto t = std::move(saves_.front());
        saves_.pop_front();
        t();
      }
    }
  }

  Disk disk_;
  std::deque<std::function<void()>> deferred_;
  std::deque<std::function<void()>> saves_;
};

TEST_F(StoreJournalTest, AWriteSurvivesATabClosedBeforeTheSnapshotWasSaved) {
  {
    auto s = Load();
    s->SetInt("Japanese", 1);
    s->SetString("LogDataNew", "0,1,2\nline\ttwo\\end");
    s->SetFloat("Volume", 0.3f);
    s->DeleteKey("Japanese");
    s->SetInt("Japanese", 0);
    // Closed here: nothing deferred ever ran, no snapshot exists.
  }
  EXPECT_FALSE(disk_.snapshot);
  auto s = Load();
  EXPECT_EQ(s->GetInt("Japanese", 7), 0);
  EXPECT_EQ(s->GetString("LogDataNew"), "0,1,2\nline\ttwo\\end");
  EXPECT_EQ(s->GetFloat("Volume"), 0.3f);
}

TEST_F(StoreJournalTest, ASavedSnapshotTrimsTheJournalAndHoldsEverything) {
  {
    auto s = Load();
    s->SetInt("a", 1);
    s->SetInt("b", 2);
    Settle();
    EXPECT_EQ(s->PendingRecords(), 0);
    EXPECT_TRUE(disk_.journal.empty());
    // A write after the snapshot is in the journal only.
    s->SetInt("a", 3);
    EXPECT_EQ(disk_.journal.size(), 1u);
  }
  auto s = Load();
  EXPECT_EQ(s->GetInt("a"), 3);
  EXPECT_EQ(s->GetInt("b"), 2);
  // Reopened, the older records a snapshot already covers are not replayed over newer ones.
  s->SetInt("a", 4);
  Settle();
  auto again = Load();
  EXPECT_EQ(again->GetInt("a"), 4);
}

TEST_F(StoreJournalTest, AFailedSaveKeepsTheJournal) {
  disk_.saveFails = true;
  {
    auto s = Load();
    s->SetString("title", "first");
    Settle();
    EXPECT_EQ(s->PendingRecords(), 1);
  }
  EXPECT_EQ(Load()->GetString("title"), "first");
}

TEST_F(StoreJournalTest, AFullJournalSavesTheWholeStoreAtOnce) {
  auto s = Load();
  disk_.journalFull = true;
  s->SetInt("kept", 5);
  EXPECT_EQ(s->GetInt("kept"), 5);
  Settle();
  ASSERT_TRUE(disk_.snapshot);
  EXPECT_EQ(Load()->GetInt("kept"), 5);
}

// A transaction the journal cannot take is answered as not stored; it stays in memory whole and
// is saved with the next snapshot the storage takes.
TEST_F(StoreJournalTest, AFullJournalAnswersATransactionAsNotStoredAndKeepsItForTheSnapshot) {
  auto s = Load();
  s->SetInt("games", 1);
  Settle();
  disk_.journalFull = true;
  disk_.saveFails = true;
  s->BeginTransaction();
  s->SetInt("games", 2);
  s->SetString("UserKifuSave1", "Pe2_Pe4");
  EXPECT_FALSE(s->CommitTransaction());
  EXPECT_EQ(s->GetInt("games"), 2);
  EXPECT_TRUE(s->HasKey("UserKifuSave1"));
  Settle();
  EXPECT_EQ(Load()->GetInt("games"), 1) << "nothing of it reached the storage";
  disk_.journalFull = false;
  disk_.saveFails = false;
  s->Flush();
  Settle();
  auto again = Load();
  EXPECT_EQ(again->GetInt("games"), 2);
  EXPECT_EQ(again->GetString("UserKifuSave1"), "Pe2_Pe4");
}

TEST_F(StoreJournalTest, AWriteKeptNowhereIsToldAndSavedOnceStorageTakesItAgain) {
  auto s = Load();
  std::vector<std::string> told;
  s->OnNotKept([&](const std::string& why) { told.push_back(why); });
  s->SetInt("journaled", 1);
  Settle();
  EXPECT_FALSE(s->KeptNowhere()) << "the journal or a snapshot holds every write";
  disk_.journalFull = true;
  disk_.saveFails = true;
  s->SetInt("kept", 5);
  Settle();
  EXPECT_TRUE(s->KeptNowhere());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("QuotaExceededError"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("IndexedDB refused"), std::string::npos) << told[0];
  // Tried again without a new write; the journal's own failures alone are not told.
  disk_.saveFails = false;
  s->Flush();
  Settle();
  EXPECT_FALSE(s->KeptNowhere());
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(Load()->GetInt("kept"), 5);
}

TEST_F(StoreJournalTest, AReleasedStoreWaitsForItsSaveAndThenWritesNothing) {
  auto s = Load();
  s->SetInt("a", 1);
  // The snapshot's save is under way when another tab asks for the store.
  ASSERT_FALSE(deferred_.empty());
  deferred_.front()();
  deferred_.pop_front();
  ASSERT_TRUE(s->SavingSnapshot());
  bool released = false;
  s->Release([&] { released = true; });
  EXPECT_FALSE(released) << "not while its save may still land after the new owner's";
  s->SetInt("b", 2);
  Settle();
  EXPECT_TRUE(released);
  EXPECT_EQ(s->GetInt("b"), 2) << "still readable here";
  EXPECT_TRUE(disk_.journal.empty());
  auto next = Load();  // the other tab
  EXPECT_EQ(next->GetInt("a"), 1);
  EXPECT_FALSE(next->HasKey("b"));
  next->SetInt("c", 3);
  s->SetInt("d", 4);
  s->Flush();
  Settle();
  EXPECT_EQ(Load()->GetInt("c"), 3);
  EXPECT_FALSE(Load()->HasKey("d"));
}

TEST_F(StoreJournalTest, TypesAreKeptApart) {
  auto s = Load();
  s->SetInt("n", 12);
  s->SetString("s", "12");
  s->SetFloat("f", 1.0f / 3.0f);
  Settle();
  auto r = Load();
  EXPECT_EQ(r->GetString("n", "none"), "none");
  EXPECT_EQ(r->GetInt("s", -1), -1);
  EXPECT_EQ(r->GetFloat("n", -1.0f), -1.0f);
  EXPECT_EQ(r->GetFloat("f"), 1.0f / 3.0f);  // exactly, through the text forms
  EXPECT_TRUE(r->HasKey("n"));
  r->DeleteAll();
  EXPECT_FALSE(Load()->HasKey("n"));
}

TEST_F(StoreJournalTest, TransactionsAreAllOrNothing) {
  {
    auto s = Load();
    s->SetInt("games", 1);
    s->BeginTransaction();
    s->SetInt("games", 2);
    s->SetString("LogDataNew", "one");
    s->BeginTransaction();  // nested: part of the outer one
    s->SetInt("wins", 1);
    EXPECT_TRUE(s->CommitTransaction());
    EXPECT_EQ(disk_.journal.size(), 1u) << "nothing of an open transaction reaches the journal";
    EXPECT_TRUE(s->CommitTransaction());
    EXPECT_EQ(disk_.journal.size(), 2u) << "a committed transaction is one record";

    {
      platform::StoreTransaction outer(*s);
      s->SetInt("games", 9);
      {
        platform::StoreTransaction inner(*s);
        s->DeleteKey("LogDataNew");
      }  // not committed: the whole outer transaction goes
      s->SetInt("late", 1);  // dropped until the outer one ends
      EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(s->GetInt("games"), 2);
    EXPECT_EQ(s->GetString("LogDataNew"), "one");
    EXPECT_FALSE(s->HasKey("late"));
    EXPECT_EQ(disk_.journal.size(), 2u);

    s->BeginTransaction();
    s->SetInt("games", 3);
    s->SetInt("wins", 2);
    Settle();  // a snapshot never holds half a transaction
    // The tab closes with the transaction open.
  }
  auto s = Load();
  EXPECT_EQ(s->GetInt("games"), 2);
  EXPECT_EQ(s->GetInt("wins"), 1);
  EXPECT_EQ(s->GetString("LogDataNew"), "one");
}

TEST_F(StoreJournalTest, DamagedSnapshotIsSetAsideAndTheJournalStillCounts) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](std::string& t) { t.resize(t.size() / 2); }},
      {"a byte changed", [](std::string& t) { t[t.size() / 3] ^= 0x20; }},
      {"not a snapshot", [](std::string& t) { t = "SQLite format 3\n"; }},
      {"empty", [](std::string& t) { t.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk_ = {};
    {
      auto s = Load();
      s->SetInt("old", 1);
      Settle();
      s->SetInt("new", 2);  // journal only
    }
    ASSERT_TRUE(disk_.snapshot);
    c.damage(*disk_.snapshot);
    std::string message;
    auto s = Load(&message);
    EXPECT_NE(message.find("could not be read"), std::string::npos) << message;
    EXPECT_EQ(disk_.snapshotAside.size(), 1u) << "the damaged file is kept, not emptied";
    EXPECT_EQ(s->GetInt("new"), 2);
    Settle();
    EXPECT_EQ(Load()->GetInt("new"), 2);
  }
}

TEST_F(StoreJournalTest, DamagedJournalRecordIsSetAsideTheOthersReplayed) {
  {
    auto s = Load();
    s->SetInt("a", 1);
    s->SetInt("b", 2);
    s->SetInt("c", 3);
  }
  ASSERT_EQ(disk_.journal.size(), 3u);
  auto second = std::next(disk_.journal.begin());
  second->second.replace(0, 1, "X");
  std::string message;
  auto s = Load(&message);
  EXPECT_NE(message.find("set aside"), std::string::npos) << message;
  EXPECT_EQ(disk_.journalAside.size(), 1u);
  EXPECT_EQ(s->GetInt("a"), 1);
  EXPECT_FALSE(s->HasKey("b"));
  EXPECT_EQ(s->GetInt("c"), 3);
  // New writes never reuse the number of a record set aside or replayed.
  s->SetInt("d", 4);
  EXPECT_EQ(Load()->GetInt("d"), 4);
  EXPECT_EQ(Load()->GetInt("c"), 3);
}

}  // namespace
