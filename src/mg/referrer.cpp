/*
 * Asks the platform for the install referrer, keeps the answer in the key-value store and
 * registers it. Initialize creates a receiver node and gives its name to the plug-in; the answer
 * returns through DeliverToReceiver and OnReceive to OnAnswer, which checks it, stores it and then
 * registers it. The desktop plug-in runs that whole path inside getReferrer, so the receiver must
 * be ready before that call.
 */
#include "mg/referrer.h"

#include "mg/analytics.h"
#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/service.h"
#include "platform/split.h"
#include "platform/store.h"

namespace MG {

// A character lost from or added to a store key stops the build here, instead of silently reading
// and writing a different entry.
static_assert(std::char_traits<char>::length(InstallReferrer::ReferrerKey) == 32);
static_assert(std::char_traits<char>::length(InstallReferrer::ClickKey) == 32);
static_assert(std::char_traits<char>::length(InstallReferrer::BeginKey) == 32);
static_assert(std::char_traits<char>::length(InstallReferrer::QueryKey) == 32);

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

bool ParseInt64(std::string_view text, int64_t& out) {
  const std::optional<int64_t> v = platform::WholeNumber<int64_t>(text);
  if (v) out = *v;
  return v.has_value();
}

// A missing or unreadable entry gives 0, so callers cannot tell it from a stored 0.
int64_t StoredInt64(const char* key) {
  int64_t v = 0;
  return ParseInt64(Store().GetString(key, ""), v) ? v : 0;
}

void SetStored(const char* key, std::string_view value) {
  Store().SetString(key, value);
  Store().Flush();
}

bool HasNamedParameter(const InstallReferrer::QueryParameters& q) {
  for (const auto& [name, value] : q)
    if (!name.empty()) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// One pass, so decoded text is not decoded again: "%2541" becomes "%41", not "A". "%2C" gives 2 *
// 16 + 12 = 44, a comma.
std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;  // a stray "%" stays as it is
    }
  }
  return out;
}

// Splits before decoding, so an escaped "&" or "=" stays inside its value. Only the first "="
// separates: "a=b=c&d" gives ("a", "b=c") and ("", "d").
InstallReferrer::QueryParameters ParseQuery(std::string_view text) {
  InstallReferrer::QueryParameters out;
  if (!text.empty() && text.front() == '?') text.remove_prefix(1);
  for (const std::string_view part : platform::Split(text, '&', platform::Parts::NonEmpty)) {
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      out.emplace_back("", UrlDecode(part));
    } else {
      out.emplace_back(UrlDecode(part.substr(0, eq)), UrlDecode(part.substr(eq + 1)));
    }
  }
  return out;
}

std::string QueryText(const InstallReferrer::QueryParameters& query) {
  std::string out;
  for (const auto& [name, value] : query) {
    if (!out.empty()) out += '&';
    if (!name.empty()) out += UrlEscape(name) + "=";
    out += UrlEscape(value);
  }
  return out;
}

std::string InstallReferrer::Referrer() { return Store().GetString(ReferrerKey, ""); }
void InstallReferrer::SetReferrer(std::string_view value) { SetStored(ReferrerKey, value); }
int64_t InstallReferrer::Click() { return StoredInt64(ClickKey); }
void InstallReferrer::SetClick(int64_t value) { SetStored(ClickKey, std::to_string(value)); }
int64_t InstallReferrer::Begin() { return StoredInt64(BeginKey); }
void InstallReferrer::SetBegin(int64_t value) { SetStored(BeginKey, std::to_string(value)); }

std::optional<InstallReferrer::QueryParameters> InstallReferrer::Query() {
  const std::string text = Store().GetString(QueryKey, "");
  if (text.empty()) return std::nullopt;
  return ParseQuery(text);
}

// No query is stored as empty text, which Query() reads back as nullopt; an empty list ends up the
// same way.
void InstallReferrer::SetQuery(const std::optional<QueryParameters>& value) {
  SetStored(QueryKey, value ? QueryText(*value) : std::string());
}

void InstallReferrer::Initialize(const std::string& generate_id) {
  platform::Node* node =
      platform::Scene::Main().CreateNode(InstallReferrerReceiver::NamePrefix + NewGuid());
  node->SetPersistent(true);
  auto* receiver = node->AddComponent<InstallReferrerReceiver>();
  receiver->_onReceive = [generate_id](const std::string& answer) { OnAnswer(generate_id, answer); };
  // Copied because the desktop plug-in answers during the call below, and the answer destroys the
  // node that holds the name.
  const std::string name = node->Name();
  std::string error;
  if (!CurrentInstallReferrerPlugin().getReferrer(name, InstallReferrerReceiver::MethodName, error)) {
    platform::Log("MG.InstallReferrer.GetReferrer : {}", error);
  }
}

void InstallReferrer::OnAnswer(const std::string& generate_id, const std::string& answer) {
  // These views point into `answer`. The referrer must hold no bare comma: "a,b,1,2" makes four
  // parts and is refused.
  const std::vector<std::string_view> parts = platform::Split(answer, ',');
  int64_t click = 0, begin = 0;
  // Checked before anything is stored, so a damaged answer leaves the stored values alone.
  if (parts.size() != 3 || !ParseInt64(parts[1], click) || !ParseInt64(parts[2], begin)) {
    platform::Log("MG.InstallReferrer : 応答の形が違うので登録しません : {}", answer);
    return;
  }
  SetReferrer(parts[0]);
  SetClick(click);
  SetBegin(begin);
  const std::string referrer(parts[0]);
  if (!referrer.empty()) {
    std::optional<QueryParameters> query = ParseQuery(referrer);
    if (!HasNamedParameter(*query)) {
      // No name was found, so the referrer may have been escaped as a whole: "a%3D1%26b%3D2" has
      // no "=" until decoded to "a=1&b=2", which gives two named pairs. If that finds no name
      // either, the stored query is cleared.
      QueryParameters decoded = ParseQuery(UrlDecode(referrer));
      query = HasNamedParameter(decoded) ? std::optional(std::move(decoded)) : std::nullopt;
    }
    SetQuery(query);
  }
  Register(generate_id, Referrer(), Click(), Begin());
}

void InstallReferrerReceiver::OnReceive(const std::string& message) {
  // Moved to a local first, so the action outlives the member when the node is destroyed, and a
  // second message finds nothing to run.
  auto action = std::move(_onReceive);
  _onReceive = nullptr;
  platform::Node::Destroy(NodePtr());
  if (action) action(message);
}

bool DesktopInstallReferrerPlugin::getReferrer(const std::string& objectName,
                                               const std::string& methodName, std::string& error) {
  if (!DeliverToReceiver(objectName, methodName, ",0,0")) {
    error = "no receiver " + objectName + "." + methodName;
    return false;
  }
  return true;
}

InstallReferrerPlugin& CurrentInstallReferrerPlugin() {
  static DesktopInstallReferrerPlugin desktop;
  // Looked up on each call, so a plug-in installed later takes over from the desktop one.
  InstallReferrerPlugin* p = platform::Service<InstallReferrerPlugin>::TryGet();
  return p ? *p : desktop;
}

bool DeliverToReceiver(const std::string& objectName, const std::string& methodName,
                       const std::string& message) {
  platform::Node* node = platform::Scene::Main().Find(objectName);
  auto* receiver = node ? node->GetComponent<InstallReferrerReceiver>() : nullptr;
  if (!receiver || methodName != InstallReferrerReceiver::MethodName) {
    platform::Log("MG.InstallReferrer : 受け取り先 {}.{} がありません", objectName, methodName);
    return false;
  }
  receiver->OnReceive(message);
  return true;
}

}  // namespace MG
