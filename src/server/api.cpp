// The endpoints the game calls, with the replies it reads.
#include <fmt/format.h>

#include "server/crypto.h"
#include "server/game_server.h"

namespace server {
namespace {

using nlohmann::json;

// Builds the user object shared by the Register and Login replies.
json UserJson(const UserRow& u) {
  // The date-times the library's record has; the game reads only the two identities.
  const std::string date = u.createdAt.substr(0, 10), updated = u.updatedAt.substr(0, 10);
  return {{"id", u.id},
          {"generateId", u.generateId},
          {"publicId", u.publicId},
          {"language", u.language},
          {"name", ""},
          {"referrerType", 0},
          {"insertDateTime", u.createdAt},
          {"insertDate", date},
          {"updateDateTime", u.updatedAt},
          {"updateDate", updated},
          {"appVer", u.appVer},
          {"model", u.model}};
}

// Reads the fields a handler needs; the first refusal ends the request with 400.
class Fields : public FieldReader {
 public:
  explicit Fields(const httplib::Request& q) : FieldReader(Form::Parse(q.body)) {}
  // True (and the reply made) when a field was refused.
  bool Refused(httplib::Response& r) {
    // Handlers read all their fields first and ask once afterwards. On true the reply is already
    // written, so the handler must return without touching storage or the reply.
    if (problem().empty()) return false;
    ReplyError(r, 400, problem());
    return true;
  }
};

json GeneralJson(const GeneralRow& g) {
  json j = {{"id", g.id}, {"active", g.active}, {"common", g.common}, {"start", g.start}, {"end", g.end}};
  // The arrays count from 0 but the reply's names from 1: ints[0] becomes "int1" and strings[4]
  // becomes "string5".
  for (int i = 0; i < 5; ++i) {
    j[fmt::format("int{}", i + 1)] = g.ints[i];
    j[fmt::format("string{}", i + 1)] = g.strings[i];
  }
  return j;
}

json OfferJson(const OfferRow& o) {
  return {{"id", o.id},         {"spot", o.spot},
          {"active", o.active}, {"language", o.language},
          {"firstView", o.firstView}, {"last", o.last},
          {"interval", o.interval}, {"incentiveType", o.incentiveType},
          {"incentiveVolume", o.incentiveVolume}, {"title", o.title},
          {"message", o.message}, {"textOk", o.textOk},
          {"textNg", o.textNg}, {"imageName", o.imageName},
          {"url", o.url},       {"appVer", o.appVer},
          {"start", o.start},   {"end", o.end}};
}

}  // namespace

// These two give code outside this file the same JSON as the list endpoints, since the builders
// themselves are local to it.
json GeneralRecordJson(const GeneralRow& g) { return GeneralJson(g); }
json OfferRecordJson(const OfferRow& o) { return OfferJson(o); }

// Registers the handlers; they run later, when requests come in. They hold `this`, so the
// GameServer must outlive its serving of requests, and they may capture locals of this function by
// value only. The usual order within a handler is: read the fields, answer 400 if one was refused,
// look up the identity, then store and reply.
void GameServer::ApiRoutes() {
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // Routes go through this helper or `get`, so that a path is entered in KnownPaths together with
  // its handler.
  auto post = [this](const char* path, Handler h) {
    KnownPaths().insert(path);
    http_.Post(path, h);
  };
  // The lists are fetched with a GET; a POST is answered the same.
  auto get = [this](const char* path, Handler h) {
    KnownPaths().insert(path);
    http_.Get(path, h);
    http_.Post(path, h);
  };

  post("/User/Register", [this](const httplib::Request& q, httplib::Response& r) {
    Fields f(q);
    const std::string language = f.Text("language", kShortText);
    const std::string appVer = f.Text("appVer", kShortText);
    const std::string model = f.Text("model", kIdText);
    if (f.Refused(r)) return;
    ReplyOk(r, {{"user", UserJson(storage_.Register(language, appVer, model))}});
  });

  post("/User/Login", [this](const httplib::Request& q, httplib::Response& r) {
    Fields f(q);
    const std::string id = f.Text("generateId", kIdText, false);
    const std::string appVer = f.Text("appVer", kShortText);
    const std::string model = f.Text("model", kIdText);
    if (f.Refused(r)) return;
    // An identity this server never gave gets no new one: the game registers only when it has none.
    const std::optional<UserRow> u = storage_.Login(id, appVer, model);
    // An unknown identity is answered with status 200 and an error text, unlike a malformed field,
    // which gets 400.
    if (!u) return ReplyError(r, 200, "unknown identity");
    ReplyOk(r, {{"user", UserJson(*u)}});
  });

  post("/Tavelon/History/InsertKifu", [this](const httplib::Request& q, httplib::Response& r) {
    // Parsed without Fields, because a refused upload is not simply answered with 400: it is
    // stored with its reason and raw body.
    const Form form = Form::Parse(q.body);
    Checked<KifuUpload> game = ParseKifuUpload(form);
    std::optional<int64_t> user;
    if (game.ok()) {
      user = storage_.UserOf(game.value->generateId);
      // Turning the parsed game into a refusal sends an unknown identity down the same path as a
      // malformed record, so it too is stored and answered with 422.
      if (!user) game = Checked<KifuUpload>::Refused("unknown identity");
    } else if (const std::string* id = form.Find("generate_id"); id && id->size() <= kIdText && ValidText(*id)) {
      // The record failed to parse, but its sender may still be known. The identity is checked for
      // length and valid text here because no parsed upload vouches for it; `user` stays empty
      // when it is missing, unfit or unknown.
      user = storage_.UserOf(*id);
    }
    if (!game.ok()) {
      // Kept with its reason for the console, never among the games.
      storage_.InsertRefusedGame(user, game.problem, q.body);
      return ReplyError(r, 422, "record refused: " + game.problem);
    }
    // `user` is set whenever the game is still ok, since a failed lookup turned it into a refusal
    // above.
    const int64_t id = storage_.InsertGame(*user, *game.value);
    ReplyOk(r, {{"id", id}});
  });

  post("/Tavelon/History/UpdateTutorial", [this](const httplib::Request& q, httplib::Response& r) {
    Fields f(q);
    const std::string id = f.Text("generate_id", kIdText);
    // A number outside the range given here is a refused field and ends in the 400 below, before
    // the identity is looked up.
    const int64_t tutorial = f.Int("tutorial", 0, 127);
    const int64_t appVer = f.Int("app_ver", 0, 1000000);
    if (f.Refused(r)) return;
    const std::optional<int64_t> user = storage_.UserOf(id);
    if (!user) return ReplyError(r, 200, "unknown identity");
    storage_.InsertTutorial(*user, tutorial, appVer);
    ReplyOk(r);
  });

  get("/General/GetGeneralList", [this](const httplib::Request&, httplib::Response& r) {
    json list = json::array();
    for (const GeneralRow& g : storage_.GeneralList()) list.push_back(GeneralJson(g));
    ReplyOk(r, {{"generalList", list}});
  });

  post("/FeedBack/Send", [this](const httplib::Request& q, httplib::Response& r) {
    Fields f(q);
    const std::string id = f.Text("generate_id", kIdText);
    const int64_t type = f.Int("type", 0, 100);
    const std::string comment = f.Text("comment", kLongText, false);
    const std::string appVer = f.Text("app_ver", kShortText);
    if (f.Refused(r)) return;
    // Feedback is stored under the internal user number, not the identity text the game sends, so
    // the lookup has to come first.
    const std::optional<int64_t> user = storage_.UserOf(id);
    if (!user) return ReplyError(r, 200, "unknown identity");
    storage_.InsertFeedback(*user, type, comment, appVer);
    ReplyOk(r, {{"result", 1}});
  });

  post("/InstallReferrer/Register", [this](const httplib::Request& q, httplib::Response& r) {
    Fields f(q);
    const std::string id = f.Text("generate_id", kIdText, false);
    const std::string referrer = f.Text("referrer", kReferrerText);
    // Both times accept the whole non-negative 64-bit range; only negative or unreadable values
    // are refused.
    const int64_t click = f.Int("click", 0, INT64_MAX);
    const int64_t begin = f.Int("begin", 0, INT64_MAX);
    if (f.Refused(r)) return;
    const std::optional<int64_t> user = storage_.UserOf(id);
    if (!user) return ReplyError(r, 200, "unknown identity");
    storage_.InsertReferrer(*user, referrer, click, begin);
    ReplyOk(r);
  });

  get("/Incentive/GetIncentiveList", [this](const httplib::Request&, httplib::Response& r) {
    // Starting from an explicit array makes an empty table come out as [] rather than null.
    json list = json::array();
    for (const OfferRow& o : storage_.Offers()) list.push_back(OfferJson(o));
    ReplyOk(r, {{"incentiveList", list}});
  });

  get("/Ad/GetAdList", [this](const httplib::Request&, httplib::Response& r) {
    // Same explicit array as in the other lists: with no rows the game still receives a list.
    json list = json::array();
    for (const AdRow& a : storage_.Ads())
      list.push_back({{"id", a.id},
                      {"spot", a.spot},
                      {"type", a.type},
                      {"active", a.active},
                      {"percent", a.percent},
                      {"reward", a.reward},
                      {"language", a.language}});
    ReplyOk(r, {{"adList", list}});
  });

  post("/Ad/InsertAdvertisingId", [this](const httplib::Request& q, httplib::Response& r) {
    Fields f(q);
    const std::string id = f.Text("advertisingId", kIdText, false);
    if (f.Refused(r)) return;
    // Stored on its own: the request carries no identity, so there is no user lookup here.
    storage_.InsertAdvertisingId(id);
    ReplyOk(r);
  });

  // The library's accounts (no screen of the game uses them): a name and a password, kept only as
  // an Argon2id hash; the reply never carries a password.
  struct AccountForm {
    std::string name, password, generateId;
  };
  // Shared by the three account endpoints. An empty result means the 400 reply is already made and
  // the caller just returns. generateId is checked for all three, though only SignUp goes on to
  // use it.
  auto accountForm = [](const httplib::Request& q, httplib::Response& r) -> std::optional<AccountForm> {
    Fields f(q);
    // Braces evaluate their items from left to right, so the fields are read in the order name,
    // password, generateId.
    AccountForm a{f.Text("name", kIdText, false), f.Text("password", 1024, false), f.Text("generateId", kIdText)};
    if (f.Refused(r)) return std::nullopt;
    return a;
  };
  auto accountJson = [](const Storage::AccountRow& a) { return json{{"id", a.id}, {"name", a.name}, {"password", ""}}; };

  // The helper lambdas are captured by value, because they are locals of ApiRoutes and gone by the
  // time a request arrives.
  post("/Account/GetAccount", [this, accountForm, accountJson](const httplib::Request& q, httplib::Response& r) {
    const auto a = accountForm(q, r);
    if (!a) return;
    const auto found = storage_.FindAccount(a->name);
    // `found` must be tested first: the hash is read through it, and `login` being true then
    // guarantees that a row exists for the reply below.
    const bool login = found && VerifyPassword(found->passwordHash, a->password);
    json body = {{"exists", found.has_value()}, {"login", login}};
    // Without a login the account is a blank one with id 0, so the reply keeps the same shape in
    // both cases.
    body["account"] = login ? accountJson(*found) : json{{"id", 0}, {"name", ""}, {"password", ""}};
    ReplyOk(r, body);
  });

  post("/Account/SignUp", [this, accountForm, accountJson](const httplib::Request& q, httplib::Response& r) {
    const auto a = accountForm(q, r);
    if (!a) return;
    // The cheap checks, length and identity, come before the hashing, which Argon2id makes slow on
    // purpose.
    if (a->password.size() < 8) return ReplyError(r, 200, "the password needs at least 8 characters");
    const std::optional<int64_t> user = storage_.UserOf(a->generateId);
    if (!user) return ReplyError(r, 200, "unknown identity");
    const std::string hash = HashPassword(a->password);
    // An empty hash signals failure. Stopping here keeps an account without a usable hash from
    // being created.
    if (hash.empty()) return ReplyError(r, 500, "the password could not be hashed");
    const std::optional<int64_t> id = storage_.CreateAccount(a->name, hash, *user);
    // No id is taken to mean that the name already exists. The reply is built by hand because it
    // carries "exists" and "login" beside the error.
    if (!id) {
      json body = {{"eof", true}, {"error", "the name is taken"}, {"exists", true}, {"login", false}};
      r.set_content(body.dump(), "application/json");
      return;
    }
    // The row is put together for the reply alone, with its hash left empty; accountJson reads
    // just the id and the name.
    ReplyOk(r, {{"account", accountJson({*id, a->name, {}})}, {"exists", false}, {"login", true}});
  });

  post("/Account/Login", [this, accountForm](const httplib::Request& q, httplib::Response& r) {
    const auto a = accountForm(q, r);
    if (!a) return;
    const auto found = storage_.FindAccount(a->name);
    // A missing name and a wrong password share one branch and one message, so the reply does not
    // tell them apart. The order matters too, as the hash is read through `found`.
    if (!found || !VerifyPassword(found->passwordHash, a->password))
      return ReplyError(r, 200, "wrong name or password");
    ReplyOk(r);
  });
}

}  // namespace server
