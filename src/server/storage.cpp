/*
 * Holds the SQL behind the game's uploads, its settings and the console, turning rows into plain
 * structs and back. Each method that needs the database leases a connection from the pool for its
 * own duration, and those with several dependent writes wrap them in InTransaction(). Rows are
 * read by position, so a SELECT's column list and the code that reads it must change together. A
 * transaction's body works on the connection already leased: calling another writing method of
 * Storage from there would, on SQLite, wait for a lock its own thread holds. Failures leave as
 * SqlError.
 */
#include "server/storage.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string_view>

#include "server/clock.h"
#include "server/crypto.h"
#include "server/schema.h"

namespace server {
namespace {

// The positions follow kUserColumns, which both Register() and Login() put after RETURNING; a
// column added there must be added here in the same place.
UserRow UserOfRow(const SqlRow& r) {
  return {r.Int(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Text(5), r.Text(6), r.Text(7)};
}
constexpr const char* kUserColumns =
    "id, generate_id, public_id, language, app_ver, model, created_at, updated_at";

void MarkActive(SqlConnection& c, int64_t userId, const std::string& appVer) {
  // The key (user_id, day) keeps one row per user and day, so counting a day's rows counts its
  // users. A second login on the same day only replaces the version.
  c.Exec("INSERT INTO activity (user_id, day, app_ver) VALUES (?, ?, ?) "
         "ON CONFLICT (user_id, day) DO UPDATE SET app_ver = excluded.app_ver",
         {userId, TodayText(), appVer});
}

// Carries the FROM clause too, so callers add just WHERE and what follows. The LEFT JOIN keeps
// games without a user, and refused uploads, whose game columns are NULL, read as defaults. The
// level falls back to -1, which keeps "not recorded" apart from a stored 0.
constexpr const char* kGameColumns =
    "g.id, g.received_at, g.day, g.status, g.reason, COALESCE(u.public_id, ''), COALESCE(u.generate_id, ''), "
    "COALESCE(g.kifu, ''), COALESCE(g.count50, ''), COALESCE(g.drop_type, 0), COALESCE(g.handicap, 0), "
    "COALESCE(g.cpu_level, -1), COALESCE(g.result, 0), COALESCE(g.play_time, 0), COALESCE(g.play_count, 0), "
    "COALESCE(g.play_order, 0), COALESCE(g.play_unique, 0), COALESCE(g.app_ver, 0) "
    "FROM games g LEFT JOIN users u ON u.id = g.user_id";

// Cells 0 to 5 describe the record and its sender, 6 to 17 the uploaded game, in the order of
// kGameColumns.
GameRow GameOfRow(const SqlRow& r) {
  GameRow g;
  g.id = r.Int(0);
  g.receivedAt = r.Text(1);
  g.day = r.Text(2);
  g.status = r.Text(3);
  g.reason = r.Text(4);
  g.publicId = r.Text(5);
  g.game.generateId = r.Text(6);
  g.game.kifu = r.Text(7);
  g.game.count50 = r.Text(8);
  g.game.dropType = r.Int(9);
  g.game.handicap = r.Int(10);
  g.game.cpuLevel = r.Int(11);
  g.game.result = r.Int(12);
  g.game.playTime = r.Int(13);
  g.game.playCount = r.Int(14);
  g.game.playOrder = r.Int(15);
  g.game.playUnique = r.Int(16);
  g.game.appVer = r.Int(17);
  return g;
}

// Tables edited whole from the console: one column list gives both the SELECT and the upsert, so
// the two cannot drift apart. The names are ours, never outside input.
using Columns = std::span<const char* const>;
// The order is shared with GeneralList(), which reads by position, and SaveGeneral(), which binds
// in the same order; all three change together. The same holds for kOfferColumns with Offers() and
// SaveOffer().
constexpr const char* kGeneralColumns[] = {"id",      "active",  "int1",    "int2",     "int3",
                                           "int4",    "int5",    "string1", "string2",  "string3",
                                           "string4", "string5", "common",  "start_at", "end_at"};
constexpr const char* kOfferColumns[] = {
    "id",      "spot",    "active",     "language", "first_view", "last_only", "interval_n",
    "incentive_type",     "incentive_volume",     "title",      "message",   "text_ok",
    "text_ng", "image_name", "url",     "app_ver",  "start_at",   "end_at"};

// The columns, each written as `pattern` with every '@' replaced by the column's name.
std::string Joined(Columns columns, std::string_view pattern) {
  std::string out;
  for (const char* c : columns) {
    if (!out.empty()) out += ", ";
    // For the columns id and spot, "@ = excluded.@" gives "id = excluded.id, spot =
    // excluded.spot".
    for (char ch : pattern) ch == '@' ? out += c : out += ch;
  }
  return out;
}
// Table and order go into the text as they are, so they must be constants of the program.
std::string SelectSql(const char* table, Columns columns, const char* order) {
  return "SELECT " + Joined(columns, "@") + " FROM " + table + " ORDER BY " + order;
}
// The first column is the key.
std::string UpsertSql(const char* table, Columns columns) {
  std::string places;
  for (size_t i = 0; i < columns.size(); ++i) places += i ? ", ?" : "?";
  // For id and spot this reads INSERT INTO t (id, spot) VALUES (?, ?) ON CONFLICT (id) DO UPDATE
  // SET spot = excluded.spot. The key is left out of the SET list, so at least two columns are
  // needed, and the first must be unique in the table.
  return std::string("INSERT INTO ") + table + " (" + Joined(columns, "@") + ") VALUES (" + places +
         ") ON CONFLICT (" + columns.front() + ") DO UPDATE SET " + Joined(columns.subspan(1), "@ = excluded.@");
}

// For queries that select a label and a count, in that order; a NULL label becomes an empty
// string.
std::vector<std::pair<std::string, int64_t>> Pairs(const SqlRows& rows) {
  std::vector<std::pair<std::string, int64_t>> out;
  for (const SqlRow& r : rows) out.emplace_back(r.Text(0), r.Int(1));
  return out;
}

}  // namespace

std::vector<int> Storage::Migrate() {
  auto c = pool_.Get();
  // The qualifier picks the free function; without it the name would find this member.
  // SchemaVersion() below needs it for the same reason.
  return server::Migrate(*c);
}

int Storage::SchemaVersion() {
  auto c = pool_.Get();
  return server::SchemaVersion(*c);
}

UserRow Storage::Register(const std::string& language, const std::string& appVer, const std::string& model) {
  auto c = pool_.Get();
  return InTransaction(*c, [&] {
    // Taken once, so that created_at and updated_at of a new user are equal.
    const std::string now = NowText();
    // The ids are drawn here and their uniqueness is left to the table: a clash raises SqlError
    // and nothing is stored. RETURNING brings back the row with the id the database gave it.
    SqlRows r = c->Query(std::string("INSERT INTO users (generate_id, public_id, language, app_ver, model, created_at, "
                                     "created_day, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING ") +
                             kUserColumns,
                         {RandomHex(16), RandomPublicId(), language, appVer, model, now, TodayText(), now});
    UserRow u = UserOfRow(r.at(0));
    // In the same transaction, so a new user also counts as active on the first day, and neither
    // row exists without the other.
    MarkActive(*c, u.id, appVer);
    return u;
  });
}

// Finds and refreshes the user in a single UPDATE, so no separate lookup is needed. The language
// stays as it was at registration.
std::optional<UserRow> Storage::Login(const std::string& generateId, const std::string& appVer,
                                      const std::string& model) {
  auto c = pool_.Get();
  return InTransaction(*c, [&]() -> std::optional<UserRow> {
    SqlRows r = c->Query(std::string("UPDATE users SET app_ver = ?, model = ?, updated_at = ? WHERE generate_id = ? "
                                     "RETURNING ") +
                             kUserColumns,
                         {appVer, model, NowText(), generateId});
    // No row was updated, so the id is unknown: the transaction commits without a change and no
    // activity is recorded.
    if (r.empty()) return std::nullopt;
    UserRow u = UserOfRow(r[0]);
    MarkActive(*c, u.id, appVer);
    return u;
  });
}

// Has three outcomes: 0 when no id was sent, nullopt when an id was sent but is unknown, otherwise
// the user's key. Callers must keep the first two apart; UserValue() later stores the 0 as NULL.
std::optional<int64_t> Storage::UserOf(const std::string& generateId) {
  if (generateId.empty()) return 0;
  auto c = pool_.Get();
  SqlRows r = c->Query("SELECT id FROM users WHERE generate_id = ?", {generateId});
  if (r.empty()) return std::nullopt;
  return r[0].Int(0);
}

// A foreign key accepts NULL but not 0, as generated ids start at 1. Anything not positive is
// therefore bound as NULL, and the row is kept without a user.
static SqlValue UserValue(int64_t userId) { return userId > 0 ? SqlValue(userId) : SqlValue(std::nullopt); }

int64_t Storage::InsertGame(int64_t userId, const KifuUpload& g) {
  auto c = pool_.Get();
  // The status is fixed in the statement, and `body` stays NULL, since an accepted game is stored
  // in its own columns.
  SqlRows r = c->Query(
      "INSERT INTO games (user_id, received_at, day, status, reason, kifu, count50, drop_type, handicap, cpu_level, "
      "result, play_time, play_count, play_order, play_unique, app_ver) "
      "VALUES (?, ?, ?, 'accepted', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      {UserValue(userId), NowText(), TodayText(), g.kifu, g.count50, g.dropType, g.handicap, g.cpuLevel, g.result,
       g.playTime, g.playCount, g.playOrder, g.playUnique, g.appVer});
  return r.at(0).Int(0);
}

// Keeps the raw body and the reason in place of the game's columns, which stay NULL. A missing
// user and user 0 are both stored as NULL.
int64_t Storage::InsertRefusedGame(std::optional<int64_t> userId, const std::string& reason, const std::string& body) {
  auto c = pool_.Get();
  // The body is replaced by a fixed note when ValidText() turns it down, so that bytes a text
  // column may refuse do not cost the whole record.
  SqlRows r = c->Query("INSERT INTO games (user_id, received_at, day, status, reason, body) "
                       "VALUES (?, ?, ?, 'refused', ?, ?) RETURNING id",
                       {UserValue(userId.value_or(0)), NowText(), TodayText(), reason,
                        ValidText(body) ? SqlValue(body) : SqlValue("(not UTF-8 text)")});
  return r.at(0).Int(0);
}

void Storage::InsertTutorial(int64_t userId, int64_t tutorial, int64_t appVer) {
  auto c = pool_.Get();
  // The log row and the user's progress are stored together or not at all. Without a user only the
  // log row is written.
  InTransaction(*c, [&] {
    c->Exec("INSERT INTO tutorials (user_id, tutorial, app_ver, received_at, day) VALUES (?, ?, ?, ?, ?)",
            {UserValue(userId), tutorial, appVer, NowText(), TodayText()});
    // A lesson once finished stays finished for the funnel.
    if (userId > 0)
      c->Exec("UPDATE users SET tutorial = (tutorial | CAST(? AS BIGINT)) WHERE id = ?", {tutorial, userId});
  });
}

void Storage::InsertFeedback(int64_t userId, int64_t type, const std::string& comment, const std::string& appVer) {
  auto c = pool_.Get();
  c->Exec("INSERT INTO feedback (user_id, type, comment, app_ver, received_at, day) VALUES (?, ?, ?, ?, ?, ?)",
          {UserValue(userId), type, comment, appVer, NowText(), TodayText()});
}

// Binds the user as it is, unlike the other uploads: the column is NOT NULL and a foreign key, so
// the caller needs a registered user, and 0 ends in SqlError.
void Storage::InsertReferrer(int64_t userId, const std::string& referrer, int64_t click, int64_t begin) {
  auto c = pool_.Get();
  c->Exec("INSERT INTO referrers (user_id, referrer, click, begin_at, received_at) VALUES (?, ?, ?, ?, ?)",
          {userId, referrer, click, begin, NowText()});
}

bool Storage::InsertAdvertisingId(const std::string& advertisingId) {
  auto c = pool_.Get();
  // With DO NOTHING, RETURNING gives a row only when one was inserted, so the result is true for a
  // new id and false for a known one. One statement leaves no gap between check and insert in
  // which two requests could both think they were first.
  SqlRows r = c->Query("INSERT INTO advertising_ids (advertising_id, received_at) VALUES (?, ?) "
                       "ON CONFLICT (advertising_id) DO NOTHING RETURNING id",
                       {advertisingId, NowText()});
  return !r.empty();
}

std::optional<int64_t> Storage::CreateAccount(const std::string& name, const std::string& passwordHash,
                                              std::optional<int64_t> userId) {
  auto c = pool_.Get();
  SqlRows r = c->Query("INSERT INTO accounts (name, password_hash, user_id, created_at) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (name) DO NOTHING RETURNING id",
                       {name, passwordHash, UserValue(userId.value_or(0)), NowText()});
  // No row means the name is taken; the existing account keeps its password hash and user.
  if (r.empty()) return std::nullopt;
  return r[0].Int(0);
}

std::optional<Storage::AccountRow> Storage::FindAccount(const std::string& name) {
  auto c = pool_.Get();
  // The name is unique, so there is at most one row. The hash is handed back as stored; no
  // password is compared here.
  SqlRows r = c->Query("SELECT id, name, password_hash FROM accounts WHERE name = ?", {name});
  if (r.empty()) return std::nullopt;
  return AccountRow{r[0].Int(0), r[0].Text(1), r[0].Text(2)};
}

std::vector<GeneralRow> Storage::GeneralList() {
  auto c = pool_.Get();
  std::vector<GeneralRow> out;
  for (const SqlRow& r : c->Query(SelectSql("general", kGeneralColumns, "id"))) {
    GeneralRow g;
    g.id = r.Int(0);
    g.active = r.Int(1) != 0;
    // Integers sit in cells 2 to 6 and strings in 7 to 11: i = 0 reads cells 2 and 7, i = 4 reads
    // 6 and 11.
    for (size_t i = 0; i < 5; ++i) g.ints[i] = r.Int(2 + i), g.strings[i] = r.Text(7 + i);
    g.common = r.Text(12);
    g.start = r.Text(13);
    g.end = r.Text(14);
    out.push_back(std::move(g));
  }
  return out;
}

void Storage::SaveGeneral(const GeneralRow& g) {
  auto c = pool_.Get();
  // Inserts the row or overwrites every column of the one with the same id, so the caller must
  // pass the complete row; a field left at its default replaces what was stored.
  c->Exec(UpsertSql("general", kGeneralColumns),
          {g.id, g.active ? 1 : 0, g.ints[0], g.ints[1], g.ints[2], g.ints[3], g.ints[4], g.strings[0], g.strings[1],
           g.strings[2], g.strings[3], g.strings[4], g.common, g.start, g.end});
}

std::vector<OfferRow> Storage::Offers() {
  auto c = pool_.Get();
  std::vector<OfferRow> out;
  // Highest id first, whereas the general settings come in rising order.
  for (const SqlRow& r : c->Query(SelectSql("offers", kOfferColumns, "id DESC"))) {
    OfferRow o;
    o.id = r.Int(0);
    o.spot = r.Int(1);
    o.active = r.Int(2) != 0;
    o.language = r.Text(3);
    o.firstView = r.Int(4);
    o.last = r.Int(5) != 0;
    o.interval = r.Int(6);
    o.incentiveType = r.Int(7);
    o.incentiveVolume = r.Int(8);
    o.title = r.Text(9);
    o.message = r.Text(10);
    o.textOk = r.Text(11);
    o.textNg = r.Text(12);
    o.imageName = r.Text(13);
    o.url = r.Text(14);
    o.appVer = r.Text(15);
    o.start = r.Text(16);
    o.end = r.Text(17);
    out.push_back(std::move(o));
  }
  return out;
}

// Replaces the whole offer when the id exists. The 18 values stand in the order of kOfferColumns,
// and flags are stored as 1 or 0, which Offers() reads back as "not 0".
void Storage::SaveOffer(const OfferRow& o) {
  auto c = pool_.Get();
  c->Exec(UpsertSql("offers", kOfferColumns),
          {o.id, o.spot, o.active ? 1 : 0, o.language, o.firstView, o.last ? 1 : 0, o.interval, o.incentiveType,
           o.incentiveVolume, o.title, o.message, o.textOk, o.textNg, o.imageName, o.url, o.appVer, o.start, o.end});
}

void Storage::DeleteOffer(int64_t id) {
  auto c = pool_.Get();
  // An id that does not exist deletes nothing and raises no error.
  c->Exec("DELETE FROM offers WHERE id = ?", {id});
}

std::vector<AdRow> Storage::Ads() {
  auto c = pool_.Get();
  std::vector<AdRow> out;
  for (const SqlRow& r :
       c->Query("SELECT id, spot, type, active, percent, reward, language FROM ad_entries ORDER BY id"))
    out.push_back({r.Int(0), r.Int(1), r.Int(2), r.Int(3) != 0, r.Int(4), r.Int(5), r.Text(6)});
  return out;
}

std::vector<GameRow> Storage::Games(const std::string& day, int64_t limit, int64_t offset, bool refused) {
  auto c = pool_.Get();
  std::vector<GameRow> out;
  const std::string status = refused ? "refused" : "accepted";
  // Without a day the newest games come first; with one, they come in the order they were stored.
  // Sorting by the unique id keeps the order fixed between pages: limit 50 with offset 100 gives
  // the 101st to the 150th match.
  SqlRows rows = day.empty()
                     ? c->Query(std::string("SELECT ") + kGameColumns +
                                    " WHERE g.status = ? ORDER BY g.id DESC LIMIT ? OFFSET ?",
                                {status, limit, offset})
                     : c->Query(std::string("SELECT ") + kGameColumns +
                                    " WHERE g.status = ? AND g.day = ? ORDER BY g.id LIMIT ? OFFSET ?",
                                {status, day, limit, offset});
  for (const SqlRow& r : rows) out.push_back(GameOfRow(r));
  if (refused) {
    // The reason is what the console shows of a refused upload.
    for (GameRow& g : out) g.status = "refused";
  }
  return out;
}

std::optional<GameRow> Storage::Game(int64_t id) {
  auto c = pool_.Get();
  // Does not look at the status, so a refused upload can be opened by its id too.
  SqlRows r = c->Query(std::string("SELECT ") + kGameColumns + " WHERE g.id = ?", {id});
  if (r.empty()) return std::nullopt;
  return GameOfRow(r[0]);
}

std::vector<std::pair<std::string, int64_t>> Storage::GameDays() {
  auto c = pool_.Get();
  // Refused uploads are left out, so a day that had nothing else does not appear.
  return Pairs(c->Query("SELECT day, COUNT(*) FROM games WHERE status = 'accepted' GROUP BY day ORDER BY day DESC"));
}

std::vector<FeedbackRow> Storage::Feedback(int64_t limit, int64_t offset) {
  auto c = pool_.Get();
  std::vector<FeedbackRow> out;
  // The LEFT JOIN keeps feedback without a user and shows an empty public id for it. The type is
  // selected last, to match the order in which the fields are filled.
  for (const SqlRow& r : c->Query("SELECT f.id, f.received_at, COALESCE(u.public_id, ''), f.comment, f.app_ver, "
                                  "f.type FROM feedback f LEFT JOIN users u ON u.id = f.user_id "
                                  "ORDER BY f.id DESC LIMIT ? OFFSET ?",
                                  {limit, offset}))
    out.push_back({r.Int(0), r.Text(1), r.Text(2), r.Text(3), r.Text(4), r.Int(5)});
  return out;
}

int64_t Storage::Count(const std::string& table) {
  // Only names of this program's own tables reach the statement.
  static const std::set<std::string> kTables = {"users", "games", "tutorials", "feedback", "referrers",
                                                "advertising_ids", "accounts", "activity"};
  // A table name cannot be bound as a parameter and has to be joined into the text, so only names
  // on the list pass. Any other returns 0 before a connection is leased. The count takes in every
  // row, so "games" includes refused uploads.
  if (!kTables.count(table)) return 0;
  auto c = pool_.Get();
  return c->Query("SELECT COUNT(*) FROM " + table).at(0).Int(0);
}

// Fills the console's charts from grouped counts: two series by day, the ways games end, the
// lesson funnel and the versions in use. The game figures cover accepted uploads only.
Reports Storage::MakeReports() {
  auto c = pool_.Get();
  Reports out;
  // Per-day series over the days that have anything.
  auto fill = [](Series& s, const std::map<std::string, std::map<std::string, int64_t>>& byLabel) {
    // The set joins the days of all labels and sorts them as text, giving every label the same
    // axis.
    std::set<std::string> days;
    for (auto& [label, m] : byLabel)
      for (auto& [day, n] : m) days.insert(day);
    s.days.assign(days.begin(), days.end());
    for (auto& [label, m] : byLabel) {
      s.labels.push_back(label);
      std::vector<int64_t> row;
      // Every row gets one number per day, 0 where the label has none, so counts[i][j] belongs to
      // labels[i] and days[j]. With installs on days 1 and 3 and activity on 2 and 3, the axis is
      // 1, 2, 3 and the installs row has a 0 in the middle.
      for (const std::string& d : s.days) {
        auto it = m.find(d);
        row.push_back(it == m.end() ? 0 : it->second);
      }
      s.counts.push_back(std::move(row));
    }
  };
  {
    std::map<std::string, std::map<std::string, int64_t>> m;
    for (auto& [day, n] : Pairs(c->Query("SELECT created_day, COUNT(*) FROM users GROUP BY created_day")))
      m["installs"][day] = n;
    for (auto& [day, n] : Pairs(c->Query("SELECT day, COUNT(*) FROM activity GROUP BY day"))) m["active"][day] = n;
    fill(out.installs, m);
  }
  {
    static const char* kResults[] = {"win", "loss", "draw"};
    std::map<std::string, std::map<std::string, int64_t>> m;
    for (const SqlRow& r : c->Query("SELECT day, cpu_level, result, COUNT(*) FROM games WHERE status = 'accepted' "
                                    "GROUP BY day, cpu_level, result")) {
      const int64_t level = r.Int(1), result = r.Int(2);
      // Level 3 with result 1 is filed under "Lv.3 loss". A level of 0 or below means no computer
      // opponent, and the range check keeps an unknown result from reading past kResults.
      const std::string who = level > 0 ? "Lv." + std::to_string(level) : "two players";
      m[who + " " + (result >= 0 && result <= 2 ? kResults[result] : "?")][r.Text(0)] = r.Int(3);
    }
    fill(out.games, m);
  }
  {
    static const char* kEnds[] = {"checkmate", "resignation", "stalemate", "insufficient material",
                                  "threefold repetition", "fifty-move rule"};
    for (const SqlRow& r : c->Query("SELECT play_unique, COUNT(*) FROM games WHERE status = 'accepted' "
                                    "GROUP BY play_unique ORDER BY play_unique")) {
      const int64_t k = r.Int(0);
      // Values 0 to 5 index kEnds; the check keeps any other number from reading outside the
      // array.
      out.endings.emplace_back(k >= 0 && k <= 5 ? kEnds[k] : "other", r.Int(1));
    }
  }
  {
    // Each lesson is one bit of users.tutorial, the column that InsertTutorial() fills with OR.
    // The numbers must stay single bits, as the test below uses them as masks.
    static const std::pair<int, const char*> kLessons[] = {{1, "how the pieces move"}, {2, "first game"},
                                                           {4, "promotion"},           {8, "en passant"},
                                                           {16, "castling"},           {32, "stalemate puzzles"}};
    const int64_t installs = c->Query("SELECT COUNT(*) FROM users").at(0).Int(0);
    out.funnel.emplace_back("installs", installs);
    // Users are first counted by their whole bit mask, so the lessons can be worked out without a
    // query for each.
    std::map<int64_t, int64_t> byValue;
    for (const SqlRow& r : c->Query("SELECT tutorial, COUNT(*) FROM users GROUP BY tutorial"))
      byValue[r.Int(0)] = r.Int(1);
    for (auto [bit, name] : kLessons) {
      int64_t n = 0;
      for (auto [v, count] : byValue)
        if (v & bit) n += count;
      out.funnel.emplace_back(name, n);
    }
  }
  // Counts each user once, under the version sent at registration or the latest login. The order
  // is that of text, not of version numbers.
  out.versions = Pairs(c->Query("SELECT app_ver, COUNT(*) FROM users GROUP BY app_ver ORDER BY app_ver"));
  return out;
}

std::string Storage::ConsolePasswordHash() {
  auto c = pool_.Get();
  SqlRows r = c->Query("SELECT value FROM console_settings WHERE name = 'password'");
  // An empty string tells the caller that no password has been set.
  return r.empty() ? std::string() : r[0].Text(0);
}

void Storage::SetConsolePasswordHash(const std::string& hash) {
  auto c = pool_.Get();
  // One transaction, so the new hash cannot take effect while old sessions live on, and a failure
  // leaves both as they were.
  InTransaction(*c, [&] {
    c->Exec("INSERT INTO console_settings (name, value) VALUES ('password', ?) "
            "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
            {hash});
    // A new password ends every session of the old one.
    c->Exec("DELETE FROM console_sessions");
  });
}

void Storage::AddSession(const std::string& tokenHash, int64_t expiresAt) {
  auto c = pool_.Get();
  InTransaction(*c, [&] {
    // Old sessions are cleared whenever a new one is added, which keeps the table small without a
    // separate job. Expiry is counted in the same seconds as NowSeconds().
    c->Exec("DELETE FROM console_sessions WHERE expires_at < ?", {NowSeconds()});
    c->Exec("INSERT INTO console_sessions (token_hash, expires_at) VALUES (?, ?)", {tokenHash, expiresAt});
  });
}

bool Storage::SessionValid(const std::string& tokenHash, int64_t now) {
  auto c = pool_.Get();
  // A session that expires at 1000 is valid at 999 but no longer at 1000. The check changes
  // nothing: using a session does not extend it, and an expired row stays until AddSession()
  // clears it.
  return !c->Query("SELECT 1 FROM console_sessions WHERE token_hash = ? AND expires_at > ?", {tokenHash, now}).empty();
}

void Storage::DropSession(const std::string& tokenHash) {
  auto c = pool_.Get();
  // Ends this one session only; a hash that is not stored is no error, so signing out twice does
  // no harm.
  c->Exec("DELETE FROM console_sessions WHERE token_hash = ?", {tokenHash});
}

}  // namespace server
