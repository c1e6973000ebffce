/*
 * Runs JSON requests against a loopback server and checks how each one ends, what its log text
 * holds and which of its two actions runs. A test stages a reply, starts a request whose callbacks
 * count into a shared outcome, then steps frames until the request is complete, since progress is
 * made on frames. Held replies keep a request open, and a hand-moved clock reaches time limits
 * without waiting. Another group feeds text straight to the redaction functions that keep secrets
 * out of the log. The last test covers the scene object that carries the requests and what happens
 * to them when it goes.
 */
#include "mg/json/json_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mg/json/records.h"
#include "mg_fixture.h"
#include "platform/scene/scene.h"

using MG::Json::JsonBase;
using MG::Json::JsonConnectionStatus;
using MG::Json::JsonController;
using MG::Json::Param;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using ::testing::StartsWith;

namespace {

// The callbacks made by Send hold a pointer to this fixture, so no request may run an action after
// the test object is gone.
class JsonControllerTest : public mgtest::MgTest {
 protected:
  // Both actions are counted, so a test can check the sum: 1 for a request that ended by itself, 0
  // for one that was torn down or never sent.
  struct Outcome {
    int successes = 0;
    int failures = 0;
  };
  // R is the record the reply is read into. An empty limit means the request may wait for ever;
  // leaving it out gives the default of thirty seconds.
  template <class R = JsonBase>
  JsonController<R> Send(const std::string& path, MG::Json::Parameters params = {},
                         std::optional<float> limit = JsonController<R>::DefaultTimeLimit) {
    return JsonController<R>(
        server_.At(path), limit, [this](const R&) { ++outcome_.successes; },
        [this] { ++outcome_.failures; }, std::move(params));
  }
  // Shared by all requests of a test, so two in flight add up here.
  Outcome outcome_;
};

struct ReplyCase {
  const char* name;
  int httpStatus;
  std::string body;
  JsonConnectionStatus expected;
};

class ReplyStatusTest : public JsonControllerTest,
                        public ::testing::WithParamInterface<ReplyCase> {};

// Success runs the success action and every other status the failure action, once in either case.
TEST_P(ReplyStatusTest, EndsInItsStatusWithExactlyOneAction) {
  const ReplyCase& c = GetParam();
  server_.Reply("/r", c.body, c.httpStatus);
  auto request = Send("/r");
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), c.expected);
  const bool success = c.expected == JsonConnectionStatus::Success;
  EXPECT_EQ(outcome_.successes, success ? 1 : 0);
  EXPECT_EQ(outcome_.failures, success ? 0 : 1);
  // Only the start is compared, because what follows depends on whether a reply or a transfer
  // error is logged.
  EXPECT_THAT(request.Log(),
              StartsWith(std::string("JsonController : ") +
                         MG::Json::JsonConnectionStatusName(c.expected) + "\nUrl : " +
                         server_.At("/r")));
  // A few more frames change nothing: the request is over.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(outcome_.successes + outcome_.failures, 1);
}

// Success needs a good HTTP status, a body that runs from brace to brace, eof as a boolean true,
// and an error that is empty or absent. A braced body that breaks one of the later rules, or
// doesn't parse, is a Failure. Anything else is JsonLack, including valid JSON with a blank in
// front or a newline behind, and any body sent with an HTTP error.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyStatusTest,
    ::testing::Values(
        ReplyCase{"EofAndEmptyError", 200, R"({"eof":true,"error":""})", JsonConnectionStatus::Success},
        ReplyCase{"EofWithoutError", 200, R"({"eof":true})", JsonConnectionStatus::Success},
        ReplyCase{"EmptyObject", 200, "{}", JsonConnectionStatus::Failure},
        ReplyCase{"EofFalse", 200, R"({"eof":false,"error":""})", JsonConnectionStatus::Failure},
        ReplyCase{"ServerError", 200, R"({"eof":true,"error":"db down"})", JsonConnectionStatus::Failure},
        ReplyCase{"EofOfWrongType", 200, R"({"eof":"true"})", JsonConnectionStatus::Failure},
        ReplyCase{"BraceButNotJson", 200, "{eof:true}", JsonConnectionStatus::Failure},
        ReplyCase{"LeadingBlank", 200, R"( {"eof":true})", JsonConnectionStatus::JsonLack},
        ReplyCase{"TrailingNewline", 200, "{\"eof\":true}\n", JsonConnectionStatus::JsonLack},
        ReplyCase{"EmptyBody", 200, "", JsonConnectionStatus::JsonLack},
        ReplyCase{"JsonArray", 200, R"([{"eof":true}])", JsonConnectionStatus::JsonLack},
        ReplyCase{"HtmlPage", 200, "<html><body>hello</body></html>", JsonConnectionStatus::JsonLack},
        ReplyCase{"HttpErrorWithJsonBody", 500, R"({"eof":true,"error":""})",
                  JsonConnectionStatus::JsonLack},
        ReplyCase{"NotFound", 404, R"({"eof":true})", JsonConnectionStatus::JsonLack}),
    [](const auto& info) { return std::string(info.param.name); });

// The trailing comma spoils the JSON but leaves the outer braces, so the text gets as far as the
// parser and the log shows it in full.
TEST_F(JsonControllerTest, UnreadableJsonIsLoggedAndEndsAsFailure) {
  server_.Reply("/r", "{\"eof\":true,}");
  auto request = Send("/r");
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::Failure);
  EXPECT_TRUE(log_.Contains("Jsonのデシリアライズに失敗 : \n{\"eof\":true,}"));
}

TEST_F(JsonControllerTest, LogTextListsAddressFieldsAndReply) {
  server_.Reply("/r", R"({"eof":true,"error":""})");
  auto request = Send("/r", {"a", 1, "b", "x y"});
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  // Parameters alternate key and value and are logged in the order given. Values appear as plain
  // text here, not in their escaped form.
  const std::string expected = "JsonController : Success\nUrl : " + server_.At("/r") +
                               "\nPost a : 1\nPost b : x y\ntext : {\"eof\":true,\"error\":\"\"}";
  EXPECT_EQ(request.Log(), expected);
  EXPECT_TRUE(log_.Contains(expected));
}

TEST_F(JsonControllerTest, TransferErrorShowsItsTextInTheLog) {
  server_.Reply("/r", "{}", 503);
  auto request = Send("/r");
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_THAT(request.Log(), HasSubstr("\nerorr : HTTP error 503"));
  // The error line takes the place of the reply text, so the "{}" sent with the 503 is not logged.
  EXPECT_THAT(request.Log(), Not(HasSubstr("text : ")));
}

TEST_F(JsonControllerTest, FormSkipsAbsentValuesAndFlattensLists) {
  // A null value drops its key entirely, while a null inside a list is sent as an empty value. The
  // nested list is flattened under the same key, giving many=a, many=, many=b, many=2. The number
  // 3 serves as a key and becomes "3", and 1 << 40 shows that 64-bit values arrive whole.
  auto request = Send("/r", {"id", 7, "gone", nullptr, "many",
                             Param::List({"a", nullptr, Param::List({"b", 2})}), 3, int64_t{1} << 40});
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  auto got = server_.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_THAT(got[0].form, ElementsAre(Pair("id", "7"), Pair("many", "a"), Pair("many", ""),
                                       Pair("many", "b"), Pair("many", "2"),
                                       Pair("3", "1099511627776")));
  EXPECT_THAT(request.Log(), Not(HasSubstr("gone")));
  EXPECT_THAT(request.Log(), HasSubstr("Post many : a\nPost many : \nPost many : b\nPost many : 2"));
}

TEST_F(JsonControllerTest, OddParameterCountSendsPlainGet) {
  // "b" has no value, so the whole form is given up: not even the complete pair a=1 is sent.
  auto request = Send("/r", {"a", 1, "b"});
  EXPECT_TRUE(log_.Contains("Postするkeyとobjectの数が一致していません"));
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  auto got = server_.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_TRUE(got[0].form.empty());
}

// The text holds the characters that separate or encode form fields, plus a newline and multi-byte
// letters. The comparison is with what the server decoded, so it covers the round trip for key and
// value.
TEST_F(JsonControllerTest, ValuesAreEscapedInTheForm) {
  const std::string odd = "a&b=c +%\n日本語";
  auto request = Send("/r", {"k&=", odd});
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  auto got = server_.Requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_THAT(got[0].form, ElementsAre(Pair("k&=", odd)));
}

// Without an address the request stays at Connecting and never completes. Code that waits for
// IsComplete, or relies on the failure action, would wait for ever.
TEST_F(JsonControllerTest, MissingAddressSendsNothingAndRunsNoAction) {
  JsonController<JsonBase> request(
      "", [this](const JsonBase&) { ++outcome_.successes; }, [this] { ++outcome_.failures; },
      {"a", 1});
  EXPECT_TRUE(log_.Contains("urlが設定されていません。"));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(request.IsComplete());
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::Connecting);
  EXPECT_EQ(outcome_.successes + outcome_.failures, 0);
  EXPECT_EQ(server_.Arrived(), 0u);
}

// The limit is inclusive: at 29.99 seconds the request is still open, and 0.01 later it ends. It
// is checked on a frame, so moving the clock does nothing by itself.
TEST_F(JsonControllerTest, DefaultLimitTimesOutOnFirstFrameAtThirtySeconds) {
  server_.Set("/slow", {.hold = true});
  auto request = Send("/slow");
  // Makes sure the request really is waiting on the server before time moves.
  ASSERT_TRUE(WaitArrived(1));
  clock_.Advance(29.99);
  Frame();
  EXPECT_FALSE(request.IsComplete());
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::Connecting);
  clock_.Advance(0.01);
  Frame();
  EXPECT_TRUE(request.IsComplete());
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::TimeOut);
  EXPECT_EQ(outcome_.failures, 1);
  EXPECT_TRUE(log_.Contains("JsonController : TimeOut\nUrl : " + server_.At("/slow")));
  // The late reply is never read and runs nothing.
  server_.Release();
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(outcome_.successes + outcome_.failures, 1);
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::TimeOut);
  // A timed-out transfer must not stay behind in the HTTP client.
  EXPECT_EQ(platform::CurrentHttp().RunningCount(), 0);
}

TEST_F(JsonControllerTest, NoLimitNeverTimesOut) {
  server_.Set("/slow", {.hold = true});
  auto request = Send("/slow", {}, std::nullopt);
  ASSERT_TRUE(WaitArrived(1));
  // An hour is far past the default limit, so a default applied by mistake would end the request
  // here.
  clock_.Advance(3600);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(request.IsComplete());
  server_.Release();
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::Success);
}

TEST_F(JsonControllerTest, RefusedConnectionIsJsonLack) {
  // The address is taken while the server still runs; after Stop nothing listens there. The
  // success action may be null because this request can't succeed.
  const std::string url = server_.At("/r");
  server_.Stop();
  JsonController<JsonBase> request(url, nullptr, [this] { ++outcome_.failures; });
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::JsonLack);
  EXPECT_EQ(outcome_.failures, 1);
  EXPECT_THAT(request.Log(), HasSubstr("\nerorr : "));
}

TEST_F(JsonControllerTest, OversizedReplyIsRefused) {
  // The padding alone is as long as the largest reply accepted, so the JSON around it takes the
  // body over the limit.
  std::string huge = "{\"eof\":true,\"pad\":\"" +
                     std::string(platform::HttpRequest::DefaultMaxReplyBytes, 'x') + "\"}";
  server_.Reply("/big", huge);
  auto request = Send("/big");
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::JsonLack);
  EXPECT_THAT(request.Log(), HasSubstr("erorr : reply larger than"));
}

TEST_F(JsonControllerTest, TruncatedReplyIsJsonLack) {
  // Twelve bytes leave {"eof":true, of the body. The broken transfer counts as JsonLack, not as a
  // Failure to parse.
  server_.Set("/cut", {.body = R"({"eof":true,"error":"","serverDateTime":"2024-01-01"})",
                       .truncateTo = 12});
  auto request = Send("/cut");
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::JsonLack);
  EXPECT_EQ(outcome_.failures, 1);
}

// Masking applies to the form fields, the address query and the reply, whatever the case of the
// key ("Token"). It changes only the logged text; the server receives the real values.
TEST_F(JsonControllerTest, SecretsNeverReachTheLog) {
  server_.Reply("/acc", R"({"eof":true,"account":{"id":1,"name":"n","password":"hunter2"},"generateId":"gen5"})");
  auto request = Send<MG::AccountJson>("/acc?session=s3ss", {"name", "n", "password", "hunter2", "Token", "t0k",
                                                             "generate_id", "g3n"});
  ASSERT_TRUE(StepUntil([&] { return request.IsComplete(); }));
  EXPECT_EQ(request.CurrentStatus(), JsonConnectionStatus::Success);
  EXPECT_THAT(request.Log(), HasSubstr("Post password : ***"));
  EXPECT_THAT(request.Log(), HasSubstr("Post Token : ***"));
  EXPECT_THAT(request.Log(), HasSubstr("Post generate_id : ***"));
  EXPECT_THAT(request.Log(), HasSubstr("/acc?session=***"));
  EXPECT_THAT(request.Log(), HasSubstr(R"("password":"***")"));
  // Looks at every captured line, not just the request's own log text, so a secret written by
  // other code during the request is found too.
  for (const auto& line : log_.Lines()) {
    for (const char* secret : {"hunter2", "t0k", "g3n", "gen5", "s3ss"}) EXPECT_THAT(line, Not(HasSubstr(secret)));
  }
  // The server still gets the real values.
  EXPECT_THAT(server_.Requests()[0].form, ElementsAre(Pair("name", "n"), Pair("password", "hunter2"),
                                                      Pair("Token", "t0k"), Pair("generate_id", "g3n")));
}

// Replies as large as the client takes, with a secret in them, are logged without it and without
// taking the stack along (a backtracking matcher recursed once per character of a quoted value).
TEST_F(JsonControllerTest, LargeRepliesAreRedactedInOnePass) {
  const size_t limit = platform::HttpRequest::DefaultMaxReplyBytes;
  const std::string head = R"({"eof":true,"token":")";
  const std::string tail = R"(","name":"n"})";
  // The filler is sized so that head, filler and tail together are exactly the limit, the largest
  // reply that still succeeds.
  server_.Reply("/big", head + std::string(limit - head.size() - tail.size(), 'k') + tail);
  // A captive portal answers with its sign-in page: a form token and a large inline picture.
  const std::string picture(60 * 1024, 'A');
  server_.Reply("/portal",
                "<html><body><form method=\"post\"><input type=\"hidden\" name=\"csrf_token\" "
                "value=\"c5rfs3cret\"><img src=\"data:image/png;base64," +
                    picture + "\"></form></body></html>");
  auto big = Send("/big");
  auto portal = Send("/portal");
  ASSERT_TRUE(StepUntil([&] { return big.IsComplete() && portal.IsComplete(); }));
  EXPECT_EQ(big.CurrentStatus(), JsonConnectionStatus::Success);
  EXPECT_THAT(big.Log(), HasSubstr(R"(text : {"eof":true,"token":"***","name":"n"})"));
  EXPECT_EQ(portal.CurrentStatus(), JsonConnectionStatus::JsonLack);
  // The token is masked although its name stands in another attribute, and the 61440 characters of
  // the picture stay whole.
  EXPECT_THAT(portal.Log(), HasSubstr("name=\"csrf_token\" value=\"***\"><img src=\"data:image/png;base64," + picture));
  for (const auto& line : log_.Lines()) {
    // A short run is enough to catch a secret that was masked only in part.
    EXPECT_THAT(line, Not(HasSubstr("kkkk")));
    EXPECT_THAT(line, Not(HasSubstr("c5rfs3cret")));
  }
}

// Also used for addresses, where body holds the URL.
struct RedactCase {
  const char* body;
  const char* logged;
};

// A secret key hides its whole value: a number, list or object becomes the string "***", so 12345
// turns into "***" with quotes. The word "token" inside an ordinary value stays. In HTML the name
// or type of a tag decides, and its value or content is masked even when it comes before the name.
// A value that is never closed is masked to the end of the text.
TEST(RedactedBodyTest, HidesTheValuesOfSecretFieldsAndNothingElse) {
  const RedactCase cases[] = {
      {R"({"a":"x","b":2})", R"({"a":"x","b":2})"},
      {R"({"Password" : "p\"w", "id":1})", R"({"Password" : "***", "id":1})"},
      {R"({"accessToken":12345,"n":[1,2]})", R"({"accessToken":"***","n":[1,2]})"},
      {R"({"secrets":{"a":"s1","b":["s2"]},"ok":true})", R"({"secrets":"***","ok":true})"},
      {R"({"tokens":["t1","t2"],"x":"token"})", R"({"tokens":"***","x":"token"})"},
      {R"({"note":"the token is \"t\"","passwd":"p"})", R"({"note":"the token is \"t\"","passwd":"***"})"},
      {R"({"secret":"never closed)", R"({"secret":"***")"},
      {R"({"token":)", R"({"token":)"},
      {R"(<input value="v1" type="hidden" name="csrf_token">)", R"(<input value="***" type="hidden" name="csrf_token">)"},
      {R"(<meta name='csrf-token' content='m1'/>)", R"(<meta name='csrf-token' content='***'/>)"},
      {R"(<INPUT TYPE=password VALUE=pw1><input name="user" value="u">)",
       R"(<INPUT TYPE=password VALUE=***><input name="user" value="u">)"},
      {R"(<div data-token="d1" title="token">token</div>)", R"(<div data-token="***" title="token">token</div>)"},
      {R"(<p>a < b, "token</p><input name="token" value="x">)", R"(<p>a < b, "token</p><input name="token" value="***">)"},
      {R"(<input name="token" value="unclosed)", R"(<input name="token" value="***)"},
      {R"({"html":"<input name=\"token\" value=\"h1\">"})", R"({"html":"<input name=\"token\" value=***>"})"},
  };
  for (const RedactCase& c : cases) EXPECT_EQ(MG::Json::detail::RedactedBody(c.body), c.logged) << c.body;
}

// Sessions and the ids of an installation, a player or a device are kept out like passwords; a
// bare "id" numbers a record and stays.
TEST(RedactedBodyTest, SessionsAndIdsAreHiddenButARecordNumberIsNot) {
  // An address inside an ordinary field has its query masked too: in "link", a=1 and the fragment
  // stay while token and session_id are hidden.
  const RedactCase cases[] = {
      {R"({"id":5,"generateId":"g1","publicId":"p1"})", R"({"id":5,"generateId":"***","publicId":"***"})"},
      {R"({"user":{"ID":7,"user_id":"u1","advertisingId":"a1","PublicID":"p2"}})",
       R"({"user":{"ID":7,"user_id":"***","advertisingId":"***","PublicID":"***"}})"},
      {R"({"session":"s1","SessionKey":"s2","uid":"u2","android":"x","valid":true})",
       R"({"session":"***","SessionKey":"***","uid":"***","android":"x","valid":true})"},
      {R"({"link":"https://h/p?a=1&token=t1&session_id=s3#f","name":"n"})",
       R"({"link":"https://h/p?a=1&token=***&session_id=***#f","name":"n"})"},
  };
  for (const RedactCase& c : cases) EXPECT_EQ(MG::Json::detail::RedactedBody(c.body), c.logged) << c.body;
  for (const char* key : {"generate_id", "generateId", "publicId", "advertisingId", "session", "PHPSESSID", "sid"})
    EXPECT_TRUE(MG::Json::detail::IsSecretKey(key)) << key;
  // Several of these merely end in the letters "id", such as paid, valid and android, so a plain
  // test of the ending would hide too much.
  for (const char* key : {"id", "Id", "kifu", "android", "paid", "valid", "model", "appVer", "identity"})
    EXPECT_FALSE(MG::Json::detail::IsSecretKey(key)) << key;
}

// The user part runs to the last '@' before the path or query, so u:p@ss@host becomes ***@host. An
// '@' after the first '/' or '?' belongs to the path or query and stays, as does one in front of
// the scheme. A query key with an empty value or no value is left as it is.
TEST(RedactedBodyTest, AddressesLoseTheirUserPartAndTheirQuerySecrets) {
  const RedactCase cases[] = {
      {"https://user:pw@host/a", "https://***@host/a"},
      {"http://u:p@ss@host:8080?q=1", "http://***@host:8080?q=1"},
      {"http://host/path@x", "http://host/path@x"},
      {"http://host?mail=a@b", "http://host?mail=a@b"},
      {"host@x://y", "host@x://y"},
      {"", ""},
      {"https://u:p@host/a?token=t1&q=2&generate_id=g1", "https://***@host/a?token=***&q=2&generate_id=***"},
      {"http://host/?Password=&id=3&sessionid=s#x", "http://host/?Password=&id=3&sessionid=***#x"},
      {"http://host/?token", "http://host/?token"},
  };
  for (const RedactCase& c : cases) EXPECT_EQ(MG::Json::detail::RedactedUrl(c.body), c.logged) << c.body;
}

// Unlike a timeout, a teardown marks the request complete without running the failure action, so
// callbacks aren't called into objects that are going away.
TEST_F(JsonControllerTest, TearingDownTheLoopCancelsAndCompletes) {
  server_.Set("/slow", {.hold = true});
  auto request = Send("/slow");
  ASSERT_TRUE(WaitArrived(1));
  EXPECT_EQ(platform::CurrentHttp().RunningCount(), 1);
  platform::FrameLoop::Main().Reset();
  EXPECT_TRUE(request.IsComplete());
  EXPECT_EQ(outcome_.successes + outcome_.failures, 0);
  EXPECT_EQ(platform::CurrentHttp().RunningCount(), 0);
}

// The two replies differ, so a status or action given to the wrong request would show.
TEST_F(JsonControllerTest, RequestsInFlightDoNotDisturbEachOther) {
  server_.Reply("/a", R"({"eof":true})");
  server_.Reply("/b", R"({"eof":false})");
  auto a = Send("/a");
  auto b = Send("/b");
  ASSERT_TRUE(StepUntil([&] { return a.IsComplete() && b.IsComplete(); }));
  EXPECT_EQ(a.CurrentStatus(), JsonConnectionStatus::Success);
  EXPECT_EQ(b.CurrentStatus(), JsonConnectionStatus::Failure);
  EXPECT_EQ(outcome_.successes, 1);
  EXPECT_EQ(outcome_.failures, 1);
}

}  // namespace

namespace {

class JsonHostTest : public JsonControllerTest {};

TEST_F(JsonHostTest, RequestsLiveOnAPersistentJsonThreadObject) {
  // Each reply type has its own host; earlier tests in this process leave theirs behind, and the
  // name alone would find one of those.
  platform::Scene::Main().Reset();
  server_.Set("/slow", {.hold = true});
  auto request = Send("/slow");
  // Looked up after Send, because the scene was just emptied and starting the request is what
  // creates the host.
  platform::Node* host = platform::Scene::Main().Find("Json Thread");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->Persistent());
  EXPECT_NE(host->GetComponent<MG::Json::JsonThread>(), nullptr);
  // Compares addresses, so the node found by name is shown to be the very host this reply type
  // uses.
  EXPECT_EQ(&JsonController<JsonBase>::Host(), host->GetComponent<MG::Json::JsonThread>());

  // Tearing the object down ends its requests without an action; the next one gets a new host.
  ASSERT_TRUE(WaitArrived(1));
  // Destroys the host while its request is still open. The next Send must notice that the old one
  // is gone and make another.
  platform::Scene::Main().Reset();
  EXPECT_TRUE(request.IsComplete());
  EXPECT_EQ(outcome_.successes + outcome_.failures, 0);
  server_.Release();
  server_.Reply("/ok", R"({"eof":true})");
  auto next = Send("/ok");
  ASSERT_TRUE(StepUntil([&] { return next.IsComplete(); }));
  EXPECT_EQ(next.CurrentStatus(), JsonConnectionStatus::Success);
  EXPECT_NE(platform::Scene::Main().Find("Json Thread"), nullptr);
}

}  // namespace
