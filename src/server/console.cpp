// The operator's console under /console/: sign-in, the app settings records, offers, reports,
// the feedback inbox and the game browser. Nothing but the sign-in page answers without a session.
#include <fmt/format.h>

#include "platform/charconv.h"
#include "server/clock.h"
#include "server/console_assets.h"
#include "server/crypto.h"
#include "server/game_server.h"

namespace server {

// These two build the JSON of a record both for the lists and for the reply to a save, so the page
// gets one shape from either. They have to stay outside the unnamed namespace below, where the
// same lines would declare different functions.
nlohmann::json GeneralRecordJson(const GeneralRow& g);
nlohmann::json OfferRecordJson(const OfferRow& o);

namespace {

using nlohmann::json;

// Sign-in, sign-out and CookieToken all take the name from here, so the cookie that is set is also
// the one that is read and cleared.
constexpr const char* kCookie = "tavelon_console";

// Finds the session token in the Cookie header, or gives an empty string when there is none. A
// match counts only at the start of a name: in "xtavelon_console=a; tavelon_console=b" the first
// hit is at 1, after an x, and is passed over; the second is at 20, after a space, so the value
// starts at 36 and "b" is returned.
std::string CookieToken(const httplib::Request& q) {
  const std::string cookies = q.get_header_value("Cookie");
  const std::string key = std::string(kCookie) + "=";
  size_t at = 0;
  while ((at = cookies.find(key, at)) != std::string::npos) {
    if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
      const size_t start = at + key.size();
      const size_t end = cookies.find(';', start);
      // The last cookie in the header has no semicolon after it, so its value runs to the end of
      // the string.
      return cookies.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // Steps past the rejected match; without this, find would return the same position again and
    // the loop would not end.
    at += key.size();
  }
  return {};
}

// Sends an HTML page with its headers. The content policy lets in scripts and styles from this
// server only, so inline script, style blocks and style attributes in the markup would be ignored
// by the browser. no-store matters because /console/ shows either the sign-in page or the console
// at the same address.
void Page(httplib::Response& r, int status, const std::string& html) {
  r.status = status;
  r.set_header("Content-Security-Policy", "default-src 'self'; script-src 'self'; style-src 'self'; frame-ancestors 'none'");
  r.set_header("X-Content-Type-Options", "nosniff");
  r.set_header("Cache-Control", "no-store");
  r.set_content(html, "text/html; charset=utf-8");
}

// Puts the message into the sign-in page. Escaping < and & is enough for where the {} stands,
// between the tags of a paragraph; inside an attribute, quotes would need it too.
std::string LoginPage(const std::string& message) {
  std::string escaped;
  for (char c : message) {
    if (c == '<') escaped += "&lt;";
    else if (c == '&') escaped += "&amp;";
    else escaped += c;
  }
  // The page text is itself the format string, so a brace added to kLoginHtml for any other
  // purpose has to be doubled, or fmt throws while the page is built.
  return fmt::format(fmt::runtime(kLoginHtml), escaped);
}

// Reads a whole number from the query and gives the fallback when it is absent, isn't a number or
// lies outside lo to hi; the request itself isn't refused. With a range of 0 to INT32_MAX and a
// fallback of 0, offset=-5 and offset=abc both mean 0. The fallback may lie outside the range,
// which game.pgn uses to mark a missing id.
int64_t ParamInt(const httplib::Request& q, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
  if (!q.has_param(key)) return fallback;
  const std::optional<int64_t> v = platform::WholeNumber<int64_t>(q.get_param_value(key));
  return v && *v >= lo && *v <= hi ? *v : fallback;
}

// Checks the shape of YYYY-MM-DD, not the calendar: "2027-01-03" passes and "2027-1-3" fails on
// its length. What passes holds digits and dashes only, which day.pgn relies on when it puts the
// day into a file name.
bool ValidDay(const std::string& d) {
  // The length has to be tested first, since the indexes up to 9 below are read without a further
  // check.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

}  // namespace

// Tells whether the request carries a live session. Storage knows sessions by the hash of their
// token, so the cookie's value is hashed again before the lookup, and the present time is passed
// along for the expiry.
bool GameServer::SignedIn(const httplib::Request& q) {
  const std::string token = CookieToken(q);
  // The length of a token made at sign-in, 32 random bytes in hex. A request without the cookie
  // gives an empty token and also stops here, without a call to storage.
  if (token.size() != 64) return false;
  return storage_.SessionValid(TokenHash(token), NowSeconds());
}

// Registers the console's routes on http_. The handlers capture this and run later, during
// requests, so the object has to stay in place as long as http_ serves. API routes go through
// guarded, mostly by way of get and post; the page, its style and script, sign-in and sign-out are
// registered directly, as they must answer a browser without a session or do their own check.
void GameServer::ConsoleRoutes() {
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // A console call: only with a session; a change also only from the console's own script (a
  // header no other site's form can send).
  auto guarded = [this](bool change, Handler h) {
    // The handler is captured by copy because the returned function is called long after
    // ConsoleRoutes has returned.
    return [this, change, h](const httplib::Request& q, httplib::Response& r) {
      // The session is tested before the header, so a signed-out script gets the 401 that makes it
      // go back to the sign-in page, and not a 403.
      if (!SignedIn(q)) return ReplyError(r, 401, "sign in to the console first");
      if (change && q.get_header_value("X-Tavelon-Console") != "1")
        return ReplyError(r, 403, "changes are made from the console's own page");
      r.set_header("Cache-Control", "no-store");
      h(q, r);
    };
  };
  // For calls that only read: a session is enough, and no special header is asked for.
  auto get = [this, guarded](const char* path, Handler h) {
    KnownPaths().insert(path);
    http_.Get(path, guarded(false, h));
  };
  // For calls that change something: passes true to guarded, so the script's header is required as
  // well as the session.
  auto post = [this, guarded](const char* path, Handler h) {
    KnownPaths().insert(path);
    http_.Post(path, guarded(true, h));
  };
  for (const char* p : {"/console", "/console/", "/console/login", "/console/logout", "/console/app.js",
                        "/console/style.css"})
    KnownPaths().insert(p);

  // The cookie is set with Path=/console/, so a browser doesn't send it to /console without the
  // slash. The redirect brings the request to a path where the session can be seen.
  http_.Get("/console", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/console/", 303); });
  http_.Get("/console/", [this](const httplib::Request& q, httplib::Response& r) {
    // The sign-in page is served in place with status 200, so both the redirect after sign-in and
    // a reload come back to this same address.
    if (!SignedIn(q)) return Page(r, 200, LoginPage(""));
    Page(r, 200, kConsoleHtml);
  });
  // Open to everyone because the sign-in page uses the same style sheet.
  http_.Get("/console/style.css", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(kConsoleCss, "text/css; charset=utf-8");
  });
  // The script is only for a signed-in console.
  http_.Get("/console/app.js", [this](const httplib::Request& q, httplib::Response& r) {
    if (!SignedIn(q)) return ReplyError(r, 401, "sign in to the console first");
    r.set_content(kConsoleJs, "text/javascript; charset=utf-8");
  });

  // Checks the password, stores a new session and hands its token to the browser. This route can't
  // go through guarded: there is no session yet, and a plain HTML form can't send the script's
  // header.
  http_.Post("/console/login", [this](const httplib::Request& q, httplib::Response& r) {
    const Form f = Form::Parse(q.body);
    const std::string* password = f.Find("password");
    const std::string hash = storage_.ConsolePasswordHash();
    // Tested before the password, so an operator who has not set one is told what to run instead
    // of being told that the password is wrong.
    if (hash.empty())
      return Page(r, 403, LoginPage("No console password is set: run tavelon-server set-password first."));
    // A missing field is a null pointer and has to be ruled out before it is dereferenced. The
    // length limit also comes before VerifyPassword, so an oversized input is turned away without
    // being hashed.
    if (!password || password->size() > 1024 || !VerifyPassword(hash, *password)) {
      LogEvent("warning", "console sign-in refused");
      return Page(r, 401, LoginPage("Wrong password."));
    }
    // The token goes to the browser and only its hash to storage, so the stored rows can't be used
    // as cookies. A change of length here needs the same change in SignedIn.
    const std::string token = RandomHex(32);
    // The stored expiry and the cookie's Max-Age come from the same option, so browser and server
    // let go of the session at about the same time.
    storage_.AddSession(TokenHash(token), NowSeconds() + options_.sessionSeconds);
    r.set_header("Set-Cookie", fmt::format("{}={}; Path=/console/; Max-Age={}; HttpOnly; SameSite=Strict{}", kCookie,
                                           token, options_.sessionSeconds, options_.secureCookie ? "; Secure" : ""));
    LogEvent("info", "console signed in");
    // A 303 makes the browser follow with a GET, so a reload of the console doesn't send the
    // password form again.
    r.set_redirect("/console/", 303);
  });
  // Drops the session in storage as well as the cookie; clearing the cookie alone would leave the
  // token valid until it expires.
  http_.Post("/console/logout", [this](const httplib::Request& q, httplib::Response& r) {
    const std::string token = CookieToken(q);
    if (!token.empty()) storage_.DropSession(TokenHash(token));
    // Name and Path have to match those used at sign-in, or the browser treats this as another
    // cookie and keeps the first. Max-Age=0 makes it delete the cookie at once.
    r.set_header("Set-Cookie", fmt::format("{}=; Path=/console/; Max-Age=0; HttpOnly; SameSite=Strict", kCookie));
    r.set_redirect("/console/", 303);
  });

  get("/console/api/general", [this](const httplib::Request&, httplib::Response& r) {
    json list = json::array();
    for (const GeneralRow& g : storage_.GeneralList()) list.push_back(GeneralRecordJson(g));
    ReplyOk(r, {{"generalList", list}});
  });
  // Saves one settings record. All fields are read first and the reader's problem is looked at
  // once at the end, so a bad field anywhere means a 400 and nothing is stored. The reply carries
  // the record as it was read.
  post("/console/api/general", [this](const httplib::Request& q, httplib::Response& r) {
    FieldReader f(Form::Parse(q.body));
    GeneralRow g;
    g.id = f.Int("id", 1, 9999);
    g.active = f.Flag("active");
    // The form counts from 1 and the array from 0: int1 goes into ints[0] and int5 into ints[4].
    // The strings below follow the same rule.
    for (int i = 0; i < 5; ++i) g.ints[i] = f.Int(fmt::format("int{}", i + 1), INT32_MIN, INT32_MAX);
    for (int i = 0; i < 5; ++i) g.strings[i] = f.Text(fmt::format("string{}", i + 1), kLongText);
    g.common = f.Text("common", kLongText);
    g.start = f.Text("start", kShortText);
    g.end = f.Text("end", kShortText);
    if (!f.problem().empty()) return ReplyError(r, 400, f.problem());
    storage_.SaveGeneral(g);
    LogEvent("info", "settings record saved", {{"id", g.id}});
    ReplyOk(r, {{"record", GeneralRecordJson(g)}});
  });

  get("/console/api/offers", [this](const httplib::Request&, httplib::Response& r) {
    json list = json::array();
    for (const OfferRow& o : storage_.Offers()) list.push_back(OfferRecordJson(o));
    ReplyOk(r, {{"incentiveList", list}});
  });
  // Saves or deletes one offer, depending on whether the form has a delete field; its presence
  // decides, not its value.
  post("/console/api/offers", [this](const httplib::Request& q, httplib::Response& r) {
    FieldReader f(Form::Parse(q.body));
    OfferRow o;
    o.id = f.Int("id", 1, INT32_MAX);
    // A deletion sends just id and delete, so it has to be handled before the other fields are
    // read. If the id is bad, the branch is skipped, the rest is read to no effect, and the
    // problem check below answers 400 without touching storage.
    if (f.form().Find("delete") && f.problem().empty()) {
      storage_.DeleteOffer(o.id);
      return ReplyOk(r);
    }
    o.spot = f.Int("spot", INT32_MIN, INT32_MAX);
    o.active = f.Flag("active");
    o.language = f.Text("language", kShortText);
    o.firstView = f.Int("firstView", 0, INT32_MAX);
    o.last = f.Flag("last");
    o.interval = f.Int("interval", -1, INT32_MAX);
    o.incentiveType = f.Int("incentiveType", INT32_MIN, INT32_MAX);
    o.incentiveVolume = f.Int("incentiveVolume", INT32_MIN, INT32_MAX);
    o.title = f.Text("title", kLongText);
    o.message = f.Text("message", kLongText);
    o.textOk = f.Text("textOk", kShortText);
    o.textNg = f.Text("textNg", kShortText);
    o.imageName = f.Text("imageName", kIdText);
    o.url = f.Text("url", kReferrerText);
    o.appVer = f.Text("appVer", kShortText);
    o.start = f.Text("start", kShortText);
    o.end = f.Text("end", kShortText);
    // The one check for every field above; it has to stay ahead of SaveOffer, so that an offer is
    // stored whole or not at all.
    if (!f.problem().empty()) return ReplyError(r, 400, f.problem());
    storage_.SaveOffer(o);
    LogEvent("info", "offer saved", {{"id", o.id}});
    ReplyOk(r, {{"record", OfferRecordJson(o)}});
  });

  get("/console/api/reports", [this](const httplib::Request&, httplib::Response& r) {
    const Reports rep = reports_.MakeReports();
    // Turns a day series into the form dayChart draws: the shared list of days, and for each label
    // its own list of counts. counts needs an entry for each label, and the page reads position i
    // of each list as the count for day i.
    auto series = [](const Series& s) {
      json labels = json::array();
      for (size_t i = 0; i < s.labels.size(); ++i) labels.push_back({{"label", s.labels[i]}, {"counts", s.counts[i]}});
      return json{{"days", s.days}, {"series", labels}};
    };
    // Sends label and count as a list of objects, which keeps the order of the report; an object
    // keyed by label would be sorted by name.
    auto pairs = [](const std::vector<std::pair<std::string, int64_t>>& p) {
      json out = json::array();
      for (auto& [k, v] : p) out.push_back({{"label", k}, {"count", v}});
      return out;
    };
    ReplyOk(r, {{"installs", series(rep.installs)},
                {"games", series(rep.games)},
                {"endings", pairs(rep.endings)},
                {"funnel", pairs(rep.funnel)},
                {"versions", pairs(rep.versions)}});
  });

  get("/console/api/feedback", [this](const httplib::Request& q, httplib::Response& r) {
    json list = json::array();
    // At most 100 entries per call; offset=100 asks for the next hundred. A bad offset starts at 0
    // again.
    for (const FeedbackRow& f : reports_.Feedback(100, ParamInt(q, "offset", 0, 0, INT32_MAX)))
      list.push_back({{"id", f.id},
                      {"receivedAt", f.receivedAt},
                      {"publicId", f.publicId},
                      {"type", f.type},
                      {"comment", f.comment},
                      {"appVer", f.appVer}});
    ReplyOk(r, {{"feedback", list}});
  });

  get("/console/api/days", [this](const httplib::Request&, httplib::Response& r) {
    json list = json::array();
    for (auto& [day, n] : reports_.GameDays()) list.push_back({{"day", day}, {"games", n}});
    ReplyOk(r, {{"days", list}});
  });

  get("/console/api/games", [this](const httplib::Request& q, httplib::Response& r) {
    // A missing day and an empty one are treated alike, because the page sends day= with nothing
    // after it when "latest" is chosen. Only a day that was given is checked for its shape.
    const std::string day = q.has_param("day") ? q.get_param_value("day") : "";
    if (!day.empty() && !ValidDay(day)) return ReplyError(r, 400, "day is YYYY-MM-DD");
    // Anything but 1, including no parameter, asks for the games that were not refused.
    const bool refused = q.get_param_value("refused") == "1";
    json list = json::array();
    for (const GameRow& g : reports_.Games(day, 100, ParamInt(q, "offset", 0, 0, INT32_MAX), refused))
      list.push_back({{"id", g.id},
                      {"receivedAt", g.receivedAt},
                      {"publicId", g.publicId},
                      {"reason", g.reason},
                      {"cpuLevel", g.game.cpuLevel},
                      {"result", g.game.result},
                      {"playCount", g.game.playCount},
                      {"playUnique", g.game.playUnique},
                      {"dropType", g.game.dropType},
                      {"handicap", g.game.handicap}});
    ReplyOk(r, {{"games", list}});
  });

  // One game, or every game of a day in one file, as PGN.
  KnownPaths().insert("/console/api/game.pgn");
  http_.Get("/console/api/game.pgn", guarded(false, [this](const httplib::Request& q, httplib::Response& r) {
    // 0 lies below the allowed range and so stands for a missing or bad id; the next line then
    // makes no lookup and the answer is 404.
    const int64_t id = ParamInt(q, "id", 0, 1, INT64_MAX);
    const std::optional<GameRow> g = id ? reports_.Game(id) : std::nullopt;
    // A refused upload has a row too, but it gets the same 404 as an unknown id.
    if (!g || g->status != "accepted") return ReplyError(r, 404, "no such game");
    const std::string pgn = PgnOfGame(g->game, g->receivedAt);
    // PgnOfGame gives empty text when it can't produce the game; that becomes an error here, not
    // an empty download.
    if (pgn.empty()) return ReplyError(r, 500, "the stored record does not replay");
    r.set_header("Content-Disposition", fmt::format("attachment; filename=\"tavelon-game-{}.pgn\"", id));
    r.set_content(pgn, "application/x-chess-pgn; charset=utf-8");
  }));
  KnownPaths().insert("/console/api/day.pgn");
  // Joins the games of one day into a single PGN text, built up in memory before it is sent.
  http_.Get("/console/api/day.pgn", guarded(false, [this](const httplib::Request& q, httplib::Response& r) {
    const std::string day = q.get_param_value("day");
    // Here the day is required, unlike in the games list. The check also comes before the day goes
    // into the Content-Disposition header.
    if (!ValidDay(day)) return ReplyError(r, 400, "day is YYYY-MM-DD");
    std::string all;
    // Fetches 500 games at a time until a page comes back short. With 1200 games the pages hold
    // 500, 500 and 200, and the loop stops at the third; with exactly 1000 a further, empty page
    // ends it. The step and both 500s have to be changed together, or games are skipped, repeated
    // or left out.
    for (int64_t offset = 0;; offset += 500) {
      const std::vector<GameRow> games = reports_.Games(day, 500, offset);
      // A game that yields empty text adds nothing, so one such record doesn't stop the rest of
      // the day's download.
      for (const GameRow& g : games) all += PgnOfGame(g.game, g.receivedAt);
      if (games.size() < 500) break;
    }
    r.set_header("Content-Disposition", fmt::format("attachment; filename=\"tavelon-games-{}.pgn\"", day));
    r.set_content(all, "application/x-chess-pgn; charset=utf-8");
  }));
}

}  // namespace server
