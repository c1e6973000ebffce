#pragma once
// What the server keeps, over either engine: installs, uploads, the app settings records, offers,
// the ad list, feedback, referrers, accounts and the console's password and sessions. Every call
// takes a connection of the pool for itself, so requests share nothing but the database; a call
// that writes returns once its transaction is durable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/form.h"
#include "server/sql.h"

namespace server {

struct UserRow {
  int64_t id = 0;
  std::string generateId, publicId, language, appVer, model, createdAt, updatedAt;
};

struct GeneralRow {
  int64_t id = 0;
  bool active = true;
  int64_t ints[5] = {0, 0, 0, 0, 0};
  std::string strings[5];
  std::string common, start, end;
};

struct OfferRow {
  int64_t id = 0, spot = 0;
  bool active = true;
  std::string language;
  int64_t firstView = 0;
  bool last = false;
  int64_t interval = 0, incentiveType = 0, incentiveVolume = 0;
  std::string title, message, textOk, textNg, imageName, url, appVer, start, end;
};

struct AdRow {
  int64_t id = 0, spot = 0, type = 0;
  bool active = true;
  int64_t percent = 100, reward = 0;
  std::string language;
};

struct GameRow {
  int64_t id = 0;
  std::string receivedAt, day, status, reason, publicId;
  KifuUpload game;
};

struct FeedbackRow {
  int64_t id = 0;
  std::string receivedAt, publicId, comment, appVer;
  int64_t type = 0;
};

// A count per label per day, for the console's charts.
struct Series {
  std::vector<std::string> days;
  std::vector<std::string> labels;
  std::vector<std::vector<int64_t>> counts;  // [label][day]
};

struct Reports {
  Series installs;    // labels: "installs", "active"
  Series games;       // labels "Lv.1 win" ...: level and result
  std::vector<std::pair<std::string, int64_t>> endings;   // how games end
  std::vector<std::pair<std::string, int64_t>> funnel;    // installs that finished each lesson
  std::vector<std::pair<std::string, int64_t>> versions;  // installs by app version
};

class Storage {
 public:
  explicit Storage(SqlPool& pool) : pool_(pool) {}
  SqlEngine Engine() const { return pool_.Engine(); }

  std::vector<int> Migrate();
  int SchemaVersion();

  UserRow Register(const std::string& language, const std::string& appVer, const std::string& model);
  // None for an identity this server never gave.
  std::optional<UserRow> Login(const std::string& generateId, const std::string& appVer, const std::string& model);
  // The install of an identity; 0 for the empty identity the game sends before its first
  // registration; none for an identity this server never gave.
  std::optional<int64_t> UserOf(const std::string& generateId);

  int64_t InsertGame(int64_t userId, const KifuUpload& game);
  // An upload that was not a game: kept with why, never among the games.
  int64_t InsertRefusedGame(std::optional<int64_t> userId, const std::string& reason, const std::string& body);
  void InsertTutorial(int64_t userId, int64_t tutorial, int64_t appVer);
  void InsertFeedback(int64_t userId, int64_t type, const std::string& comment, const std::string& appVer);
  void InsertReferrer(int64_t userId, const std::string& referrer, int64_t click, int64_t begin);
  // True when the id was new.
  bool InsertAdvertisingId(const std::string& advertisingId);

  // Accounts of the in-house library: the password only as its Argon2id hash.
  std::optional<int64_t> CreateAccount(const std::string& name, const std::string& passwordHash,
                                       std::optional<int64_t> userId);
  struct AccountRow {
    int64_t id = 0;
    std::string name, passwordHash;
  };
  std::optional<AccountRow> FindAccount(const std::string& name);

  std::vector<GeneralRow> GeneralList();
  void SaveGeneral(const GeneralRow& row);
  std::vector<OfferRow> Offers();
  void SaveOffer(const OfferRow& row);
  void DeleteOffer(int64_t id);
  std::vector<AdRow> Ads();

  std::vector<GameRow> Games(const std::string& day, int64_t limit, int64_t offset, bool refused = false);
  std::optional<GameRow> Game(int64_t id);
  std::vector<std::pair<std::string, int64_t>> GameDays();
  std::vector<FeedbackRow> Feedback(int64_t limit, int64_t offset);
  Reports MakeReports();
  int64_t Count(const std::string& table);

  // The console.
  std::string ConsolePasswordHash();
  void SetConsolePasswordHash(const std::string& hash);
  void AddSession(const std::string& tokenHash, int64_t expiresAt);
  bool SessionValid(const std::string& tokenHash, int64_t now);
  void DropSession(const std::string& tokenHash);

 private:
  SqlPool& pool_;
};

}  // namespace server
