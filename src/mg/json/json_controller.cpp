#include "mg/json/json_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include "platform/scene/scene.h"

namespace MG::Json {

Param::Param(double v) : absent_(false), text_(fmt::format("{}", v)) {}

namespace detail {
namespace {

constexpr std::array<std::string_view, 4> kSecretWords = {"password", "passwd", "secret", "token"};

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

void AddValue(const std::string& key, const Param& value, std::vector<platform::HttpField>& out) {
  if (!value.IsList()) {
    // An absent element of a list still holds its place as an empty value.
    out.push_back({key, value.IsAbsent() ? std::string() : value.Text()});
    return;
  }
  for (const Param& item : value.Items()) AddValue(key, item, out);
}

}  // namespace

bool BuildForm(const Parameters& parameter, std::vector<platform::HttpField>& out) {
  if (parameter.size() % 2 != 0) {
    platform::Log("Postするkeyとobjectの数が一致していません");
    return false;
  }
  for (size_t i = 0; i + 1 < parameter.size(); i += 2) {
    const Param& key = parameter[i];
    const Param& value = parameter[i + 1];
    if (value.IsAbsent()) continue;
    AddValue(key.IsAbsent() ? std::string() : key.Text(), value, out);
  }
  return true;
}

bool IsJsonShaped(const platform::HttpTransfer& t) {
  const std::string& body = t.Body();
  return t.Error().empty() && !body.empty() && body.front() == '{' && body.back() == '}';
}

bool IsSecretKey(std::string_view key) {
  const std::string k = Lower(key);
  for (std::string_view w : kSecretWords)
    if (k.find(w) != std::string::npos) return true;
  return false;
}

std::string RedactedBody(const std::string& body) {
  const std::string lower = Lower(body);
  bool mentions = false;
  for (std::string_view w : kSecretWords) mentions = mentions || lower.find(w) != std::string::npos;
  if (!mentions) return body;
  // Works on the raw text so that a reply that is not even valid JSON is covered too.
  static const std::regex secretMember(
      R"re(("[^"\\]*(?:password|passwd|secret|token)[^"\\]*"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re",
      std::regex::icase);
  return std::regex_replace(body, secretMember, "$1\"***\"");
}

JsonThread* CreateHost(platform::NodeRef& node) {
  platform::Node* n = platform::Scene::Main().CreateNode(JsonThread::ObjectName);
  n->SetPersistent(true);
  node = n;
  return n->AddComponent<JsonThread>();
}

std::string RequestLogText(const std::string& url, const std::vector<platform::HttpField>& fields,
                           const platform::HttpTransfer& t) {
  // Every field gets its own line, so a key sent with several values shows each of them.
  // Credentials written into an address (user:password@host) stay out of the log.
  static const std::regex userInfo(R"re(^([A-Za-z][A-Za-z0-9+.-]*://)[^/@]*@)re");
  std::string text = "Url : " + std::regex_replace(url, userInfo, "$1***@");
  for (const platform::HttpField& f : fields) {
    text += "\nPost ";
    text += f.key;
    text += " : ";
    text += IsSecretKey(f.key) ? std::string("***") : f.value;
  }
  if (t.Error().empty()) {
    text += "\ntext : ";
    text += RedactedBody(t.Body());
  } else {
    text += "\nerorr : ";
    text += t.Error();
  }
  return text;
}

}  // namespace detail
}  // namespace MG::Json
