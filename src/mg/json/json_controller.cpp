#include "mg/json/json_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/scene/scene.h"

namespace MG::Json {

Param::Param(double v) : absent_(false), text_(fmt::format("{}", v)) {}

namespace detail {
namespace {

// Parts of a name that make its value a secret wherever they stand in it.
constexpr std::array<std::string_view, 6> kSecretWords = {"password", "passwd", "secret", "token", "session", "sessid"};
// Names that are an id on their own (a user's, a device's, a session's).
constexpr std::array<std::string_view, 8> kIdNames = {"uuid", "guid", "uid", "userid", "deviceid", "clientid", "cid", "sid"};
// The last word of a name of several words that makes it an id (generateId, generate_id, publicId).
constexpr std::array<std::string_view, 4> kIdWords = {"id", "ids", "uuid", "guid"};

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
  for (std::string_view n : kIdNames)
    if (k == n) return true;
  // The words of the name, cut at what is not a letter or digit and before a capital that follows
  // a small letter: an id of something is hidden, a bare "id" (a record's number) is not.
  size_t words = 0;
  std::string_view last;
  for (size_t i = 0; i < key.size();) {
    while (i < key.size() && !std::isalnum(static_cast<unsigned char>(key[i]))) ++i;
    if (i == key.size()) break;
    const size_t begin = i++;
    while (i < key.size() && std::isalnum(static_cast<unsigned char>(key[i])) &&
           !(std::isupper(static_cast<unsigned char>(key[i])) && std::islower(static_cast<unsigned char>(key[i - 1]))))
      ++i;
    ++words;
    last = std::string_view(k).substr(begin, i - begin);
  }
  if (words < 2) return false;
  for (std::string_view w : kIdWords)
    if (last == w) return true;
  return false;
}

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Index just past the quoted text that starts at `open` (in JSON a backslash keeps the next
// character inside); the end of the text when the quote is never closed.
size_t QuotedEnd(std::string_view s, size_t open, char quote, bool escapes = true) {
  for (size_t i = open + 1; i < s.size(); ++i) {
    if (escapes && s[i] == '\\') {
      ++i;
    } else if (s[i] == quote) {
      return i + 1;
    }
  }
  return s.size();
}

// Index just past the JSON value that starts at `at`: a string, an object or array with all it
// holds, or a bare word (number, true, ...).
size_t JsonValueEnd(std::string_view s, size_t at) {
  if (at >= s.size()) return at;
  if (s[at] == '"') return QuotedEnd(s, at, '"');
  if (s[at] == '{' || s[at] == '[') {
    size_t depth = 0;
    for (size_t i = at; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"') {
        i = QuotedEnd(s, i, '"') - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return s.size();
  }
  size_t i = at;
  while (i < s.size() && !Space(s[i]) && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
  return i;
}

// JSON members whose name says secret: "…token…": value becomes "…token…":"***". Works on the
// raw text, so a reply that is not valid JSON is covered too. One pass, no backtracking.
std::string RedactJsonMembers(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '"') {
      out += s[i++];
      continue;
    }
    const size_t end = QuotedEnd(s, i, '"');
    const size_t nameEnd = end > i + 1 && s[end - 1] == '"' ? end - 1 : end;  // without the closing quote
    const std::string_view name = s.substr(i + 1, nameEnd - i - 1);
    out.append(s.substr(i, end - i));
    i = end;
    if (!IsSecretKey(name)) continue;
    size_t j = i;
    while (j < s.size() && Space(s[j])) ++j;
    if (j >= s.size() || s[j] != ':') continue;
    ++j;
    while (j < s.size() && Space(s[j])) ++j;
    const size_t valueEnd = JsonValueEnd(s, j);
    out.append(s.substr(i, j - i));
    if (valueEnd > j) out += "\"***\"";
    i = valueEnd;
  }
  return out;
}

bool EndsQueryValue(char c) {
  return c == '&' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || Space(c);
}

// ?name=value and &name=value pairs, in an address or anywhere in a text, whose name says secret:
// the value becomes ***. One pass.
std::string RedactQueryParameters(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    out += c;
    ++i;
    if (c != '?' && c != '&') continue;
    size_t j = i;
    while (j < s.size() && s[j] != '=' && s[j] != '?' && !EndsQueryValue(s[j])) ++j;
    if (j >= s.size() || s[j] != '=' || j == i || !IsSecretKey(s.substr(i, j - i))) continue;
    out.append(s.substr(i, j + 1 - i));
    size_t k = j + 1;
    while (k < s.size() && !EndsQueryValue(s[k])) ++k;
    if (k > j + 1) out += "***";
    i = k;
  }
  return out;
}

struct Attribute {
  std::string_view name;
  size_t valueBegin = 0, valueEnd = 0;  // the value without its quotes, as indices of the text
  bool hasValue = false;
};

bool NameIs(std::string_view name, std::string_view word) {
  return name.size() == word.size() && Lower(name) == word;
}

// HTML tags that carry a secret: <input name="csrf_token" value="…">, <meta name="csrf-token"
// content="…">, <input type="password" value="…">, and any attribute named like a secret. Their
// values become ***. Each tag is read once, so the scan stays linear.
std::string RedactHtmlTags(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  std::vector<Attribute> attributes;
  while (i < s.size()) {
    if (s[i] != '<' || i + 1 >= s.size() || !std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
      out += s[i++];
      continue;
    }
    // The tag name, then attributes up to the closing '>'.
    size_t j = i + 1;
    while (j < s.size() && !Space(s[j]) && s[j] != '>' && s[j] != '/') ++j;
    attributes.clear();
    bool secretTag = false;
    while (j < s.size() && s[j] != '>') {
      if (Space(s[j]) || s[j] == '/') {
        ++j;
        continue;
      }
      Attribute a;
      const size_t nameBegin = j;
      while (j < s.size() && !Space(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '/') ++j;
      if (j == nameBegin) ++j;  // a stray '=': step over it
      a.name = s.substr(nameBegin, j - nameBegin);
      size_t k = j;
      while (k < s.size() && Space(s[k])) ++k;
      if (k < s.size() && s[k] == '=') {
        ++k;
        while (k < s.size() && Space(s[k])) ++k;
        if (k < s.size() && (s[k] == '"' || s[k] == '\'')) {
          const size_t close = QuotedEnd(s, k, s[k], false);
          a.valueBegin = k + 1;
          a.valueEnd = close > a.valueBegin && s[close - 1] == s[k] ? close - 1 : close;
          j = close;
        } else {
          a.valueBegin = k;
          while (k < s.size() && !Space(s[k]) && s[k] != '>') ++k;
          a.valueEnd = k;
          j = k;
        }
        a.hasValue = true;
        const std::string_view value = s.substr(a.valueBegin, a.valueEnd - a.valueBegin);
        if ((NameIs(a.name, "name") || NameIs(a.name, "id") || NameIs(a.name, "type") ||
             NameIs(a.name, "property")) &&
            IsSecretKey(value))
          secretTag = true;
      }
      attributes.push_back(a);
    }
    const size_t tagEnd = j < s.size() ? j + 1 : s.size();
    size_t copied = i;
    for (const Attribute& a : attributes) {
      if (!a.hasValue || a.valueEnd <= a.valueBegin) continue;
      const bool hide = IsSecretKey(a.name) || (secretTag && (NameIs(a.name, "value") || NameIs(a.name, "content")));
      if (!hide) continue;
      out.append(s.substr(copied, a.valueBegin - copied));
      out += "***";
      copied = a.valueEnd;
    }
    out.append(s.substr(copied, tagEnd - copied));
    i = tagEnd;
  }
  return out;
}

}  // namespace

std::string RedactedBody(const std::string& body) {
  const std::string lower = Lower(body);
  // Every id name holds "id"; every secret name one of the words.
  bool mentions = lower.find("id") != std::string::npos;
  for (std::string_view w : kSecretWords) mentions = mentions || lower.find(w) != std::string::npos;
  if (!mentions) return body;
  // Outside text meets no backtracking regex: a long quoted value would take the stack with it.
  return RedactQueryParameters(RedactHtmlTags(RedactJsonMembers(body)));
}

std::string RedactedUrl(const std::string& url) {
  // scheme://user:password@host/... : what stands before the last '@' of the host part goes.
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos || scheme == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
    return RedactQueryParameters(url);
  for (size_t i = 1; i < scheme; ++i) {
    const char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return RedactQueryParameters(url);
  }
  const size_t hostBegin = scheme + 3;
  const size_t hostEnd = std::min(url.find_first_of("/?#", hostBegin), url.size());
  const size_t at = url.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
  if (at == std::string::npos || at < hostBegin) return RedactQueryParameters(url);
  return url.substr(0, hostBegin) + "***" + RedactQueryParameters(std::string_view(url).substr(at));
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
  std::string text = "Url : " + RedactedUrl(url);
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
    // A transfer error may quote the address.
    text += RedactQueryParameters(t.Error());
  }
  return text;
}

}  // namespace detail
}  // namespace MG::Json
