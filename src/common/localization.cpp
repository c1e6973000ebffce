/*
 * Keeps the parsed text table, the current language and the registered labels in one static Table,
 * and serves every lookup from it. A table comes in through LoadFromText, called directly or by
 * way of EnsureLoaded and LoadFromFile, and queries call EnsureLoaded first, so the earliest one
 * triggers the load. SetLocalizationText ties a label to a key, and Initialize later pushes the
 * new language's text through each stored setter. The state has no locking, so calls belong on one
 * thread.
 */
#include "common/localization.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "common/resources.h"
#include "platform/log.h"
#include "platform/split.h"
#include "platform/utf8.h"
#include "records/save_data.h"

namespace {

// `loadTried` stays set after a failed load, so the search and its log line are not repeated on
// every lookup. `firstIndex` holds positions in `data`, so the two must be replaced together.
struct Table {
  bool loaded = false;
  bool loadTried = false;
  std::string mainLanguage = "Japanese";
  std::vector<std::string> languages;
  std::vector<std::string> keys;
  std::vector<Localization::KeyValue> data;
  std::unordered_map<std::string, size_t> firstIndex;  // key -> first entry of data
  std::vector<Localization::KeyAndLabel> labels;
};

Table& T() {
  static Table t;
  return t;
}

// The table writes line breaks inside a text as \n (and a backslash as \\).
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (s[i + 1] == 'n') {
        out += '\n';
        ++i;
        continue;
      }
      if (s[i + 1] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}


}  // namespace

void Localization::Prune() {
  auto& labels = T().labels;
  // Walks backwards, so an erase shifts only entries that were already checked.
  for (size_t i = labels.size(); i-- > 0;) {
    if (!labels[i].text.Exists()) labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool Localization::LoadFromText(std::string_view tsv, std::string_view sourceName) {
  // Everything is parsed into locals and moved into the shared table at the end, so a return of
  // false leaves the previous table in use.
  Table& t = T();
  std::vector<std::string> languages;
  std::vector<std::string> keys;
  std::vector<KeyValue> data;
  std::unordered_map<std::string, size_t> firstIndex;
  bool haveHeader = false;
  int lineNo = 0;
  int skipped = 0;
  if (tsv.substr(0, 3) == "\xEF\xBB\xBF") tsv.remove_prefix(3);  // a byte-order mark left by an editor
  for (std::string_view line : platform::Split(tsv, '\n')) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> cols = platform::Split(line, _split);
    if (!haveHeader) {
      if (cols.size() < 2) {
        platform::Log("Localization: {}:{}: the header line has no language columns", sourceName, lineNo);
        return false;
      }
      // Column 0 heads the keys, so language column i becomes index i - 1, matching the order of
      // `values` in each row.
      for (size_t i = 1; i < cols.size(); ++i) languages.emplace_back(cols[i]);
      haveHeader = true;
      continue;
    }
    // The first test that fails names the problem. With two languages a row may have at most three
    // columns; a row with only two is accepted, and Lookup gives "" for its missing language.
    std::string_view problem;
    if (!platform::IsValidUtf8(line)) problem = "not valid UTF-8";
    else if (cols.size() < 2) problem = "no tab-separated text";
    else if (cols[0].empty()) problem = "empty key";
    else if (cols.size() > languages.size() + 1) problem = "more columns than languages";
    if (!problem.empty()) {
      platform::Log("Localization: {}:{}: damaged line skipped ({})", sourceName, lineNo, problem);
      ++skipped;
      continue;
    }
    KeyValue kv;
    kv.key = std::string(cols[0]);
    for (size_t i = 1; i < cols.size(); ++i) kv.values.push_back(Unescape(cols[i]));
    // `data.size()` is read before the push below, so it is the index this row is about to get. A
    // repeated key is still added to `keys` and `data`, but lookups never reach it.
    if (firstIndex.count(kv.key)) {
      platform::Log("Localization: {}:{}: key \"{}\" appears again; the first text is used", sourceName, lineNo, kv.key);
    } else {
      firstIndex.emplace(kv.key, data.size());
    }
    keys.push_back(kv.key);
    data.push_back(std::move(kv));
  }
  if (!haveHeader) {
    platform::Log("Localization: {}: the text table is empty", sourceName);
    return false;
  }
  // Labels and the current language are left alone; labels already on screen keep their old text
  // until the next Initialize.
  t.languages = std::move(languages);
  t.keys = std::move(keys);
  t.data = std::move(data);
  t.firstIndex = std::move(firstIndex);
  t.loaded = true;
  t.loadTried = true;
  if (skipped > 0) platform::Log("Localization: {}: {} damaged line(s) skipped", sourceName, skipped);
  return true;
}

bool Localization::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    platform::Log("Localization: cannot open the text table {}", path);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return LoadFromText(ss.str(), path);
}

bool Localization::EnsureLoaded() {
  Table& t = T();
  if (t.loaded) return true;
  if (t.loadTried) return false;
  // Set before the attempt, so a missing or unusable file is not tried again until Reset. A
  // successful direct LoadFromText also ends that state.
  t.loadTried = true;
  std::string path = FindResourceFile(std::string(LocalizationPath) + ".tsv");
  if (path.empty()) {
    const std::string where = platform::ResourceSearchText();
    platform::Log("Localization: text table {}.tsv not found (looked in {}); every text stays empty",
                  LocalizationPath, where);
    return false;
  }
  return LoadFromFile(path);
}

void Localization::Reset() {
  T() = Table{};
}

const std::string& Localization::MainLanguage() { return T().mainLanguage; }

const std::vector<std::string>& Localization::Languages() {
  EnsureLoaded();
  return T().languages;
}

// The fallback 0 is also returned for an empty table, so the result is not proof that the column
// exists; Lookup checks the range itself.
int Localization::GetLanguageIndex(std::string_view language) {
  EnsureLoaded();
  const auto& langs = T().languages;
  for (size_t i = 0; i < langs.size(); ++i) {
    if (langs[i] == language) return static_cast<int>(i);
  }
  return 0;
}

// Does not load the table; callers run EnsureLoaded beforehand. An unknown key, or a row too short
// for the language, gives "".
std::string Localization::Lookup(std::string_view key, int languageIndex) {
  auto it = T().firstIndex.find(std::string(key));
  if (it == T().firstIndex.end()) return {};
  const auto& values = T().data[it->second].values;
  if (languageIndex < 0 || static_cast<size_t>(languageIndex) >= values.size()) return {};
  return values[languageIndex];
}

std::string Localization::GetText(std::string_view key) { return GetText(key, T().mainLanguage); }

std::string Localization::GetText(std::string_view key, std::string_view language) {
  EnsureLoaded();
  return Lookup(key, GetLanguageIndex(language));
}

bool Localization::HasKey(std::string_view key) {
  EnsureLoaded();
  return T().firstIndex.count(std::string(key)) > 0;
}

void Localization::SetLocalizationText(std::string_view key, const LocalizedLabelRef& label) {
  SetLocalizationText(key, label, T().mainLanguage);
}

// `language` applies to this one display and is not stored with the label: the next Initialize
// shows the label in the new main language.
void Localization::SetLocalizationText(std::string_view key, const LocalizedLabelRef& label,
                                       std::string_view language) {
  if (!label.Exists() || key.empty()) return;
  EnsureLoaded();
  Prune();
  auto& labels = T().labels;
  KeyAndLabel* entry = nullptr;
  for (size_t i = labels.size(); i-- > 0;) {
    if (labels[i].text.identity == label.identity) {
      entry = &labels[i];
      break;
    }
  }
  // A known label gets its setter replaced along with its key, so the newest reference is the one
  // called later.
  if (entry) {
    entry->key = std::string(key);
    entry->text = label;
  } else {
    labels.push_back(KeyAndLabel{std::string(key), label});
    entry = &labels.back();
  }
  // Without a table the label keeps the text it has, but stays registered, so an Initialize after
  // a later load fills it.
  if (T().languages.empty()) return;
  std::string text = Lookup(entry->key, GetLanguageIndex(language));
  auto setText = label.setText;  // the setter may touch the list; keep our own copy
  setText(text);
}

// The name is stored even when the table does not list it; texts then come from the first language
// column.
void Localization::Initialize(const std::string& language) {
  EnsureLoaded();
  T().mainLanguage = language;
  Prune();
  int index = GetLanguageIndex(language);
  // A label's setter may register or drop labels (a label shown by another's text change): walk a
  // copy so the list can change under us.
  std::vector<KeyAndLabel> snapshot = T().labels;
  // Exists is asked again for each entry, since an earlier setter in this walk may have ended a
  // later label's owner.
  for (auto& entry : snapshot) {
    if (entry.text.Exists()) entry.text.setText(Lookup(entry.key, index));
  }
}

int Localization::RegisteredLabelCount() {
  Prune();
  return static_cast<int>(T().labels.size());
}

LanguageLoader& Localization::Loader() {
  struct TableLoader : LanguageLoader {
    void Load(std::string_view language) override { Localization::Initialize(std::string(language)); }
  };
  static TableLoader loader;
  return loader;
}

std::string TextIn(std::string_view key, std::string_view language) {
  return language.empty() ? Localization::GetText(key) : Localization::GetText(key, language);
}

// The search resumes behind the inserted value, so a value containing `name` is not expanded
// again. Filling "{n} of {n}" with "12" replaces at 0, searches on from 2 and finds the second at
// 6. `name` must not be empty, as an empty one matches at every position.
void FillIn(std::string& text, std::string_view name, std::string_view value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
}
