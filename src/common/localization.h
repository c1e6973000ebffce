#pragma once
// The text table: every label's text by key, in the current language ("Japanese" or "English").
// Labels registered here are all re-texted at once when the language changes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lifetime.h"

class LanguageLoader;

// A label that shows a keyed text. It is held weakly: once `exists` says no (its screen closed)
// the entry is dropped the next time the list is walked. `identity` tells two references to the
// same label apart.
struct LocalizedLabelRef {
  std::function<bool()> exists;
  const void* identity = nullptr;
  std::function<void(const std::string&)> setText;

  // A label that lives as long as its owner's platform::Lifetime.
  template <class T>
  static LocalizedLabelRef Weak(platform::WeakRef<T> owner, std::function<void(const std::string&)> setText) {
    const void* identity = owner.Get();
    return {[owner = std::move(owner)] { return owner.Get() != nullptr; }, identity, std::move(setText)};
  }
  bool Exists() const { return identity && setText && exists && exists(); }
};

class Localization {
 public:
  struct KeyValue {
    std::string key;
    std::vector<std::string> values;  // one per language, in the order of _languages
  };
  struct KeyAndLabel {
    std::string key;
    LocalizedLabelRef text;
  };

  static constexpr const char* LocalizationPath = "Localization";
  static constexpr char _split = '\t';

  // Sets the current language and re-texts every registered label.
  static void Initialize(const std::string& language);
  // The text of `key` in the current language; "" for an unknown key.
  static std::string GetText(std::string_view key);
  static std::string GetText(std::string_view key, std::string_view language);
  // Registers `label` for `key` (or moves it to `key` when already registered) and shows the text.
  static void SetLocalizationText(std::string_view key, const LocalizedLabelRef& label);
  static void SetLocalizationText(std::string_view key, const LocalizedLabelRef& label,
                                  std::string_view language);
  // Position of `language` in the table's columns; 0 when it is not listed.
  static int GetLanguageIndex(std::string_view language);

  static const std::string& MainLanguage();
  static const std::vector<std::string>& Languages();
  static bool HasKey(std::string_view key);
  // Labels currently registered (pruned of those that no longer exist).
  static int RegisteredLabelCount();

  // Reads the table from the app's resources on first use; true when a table is loaded.
  static bool EnsureLoaded();
  // Replaces the table by `tsv` (header line, then key TAB Japanese TAB English). Damaged lines
  // are logged with `sourceName` and their line number and skipped. Registered labels stay.
  static bool LoadFromText(std::string_view tsv, std::string_view sourceName);
  static bool LoadFromFile(const std::string& path);
  // Drops the table, the labels and the language (tests, shutdown).
  static void Reset();

  // What SaveData::SetLanguage() loads the table of the chosen language through (app/wiring plugs
  // it in as platform::Service<LanguageLoader>).
  static LanguageLoader& Loader();

 private:
  static std::string Lookup(std::string_view key, int languageIndex);
  static void Prune();
};

// The text of `key` in `language` ("Japanese", "English"; empty: the current one).
std::string TextIn(std::string_view key, std::string_view language);
// Writes `value` for every `name` (a placeholder such as "{n}") in `text`.
void FillIn(std::string& text, std::string_view name, std::string_view value);
