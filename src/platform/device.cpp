/*
 * Turns a locale name into an English language name by cutting off all but the language code,
 * lower-casing it and looking it up in a fixed table.
 */
#include "platform/device.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

struct LanguageName {
  const char* code;  // ISO 639-1
  const char* name;
};

// Codes are matched whole and in lower case, so an entry in capitals would never be found. Several
// codes may share a name, as nb, nn and no do.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"bn", "Bengali"},    {"ca", "Catalan"},    {"cs", "Czech"},
    {"cy", "Welsh"},      {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},
    {"en", "English"},    {"eo", "Esperanto"},  {"es", "Spanish"},    {"et", "Estonian"},
    {"fa", "Persian"},    {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},
    {"ga", "Irish"},      {"gl", "Galician"},   {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"},   {"hu", "Hungarian"},  {"hy", "Armenian"},   {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},    {"ja", "Japanese"},   {"ka", "Georgian"},
    {"kk", "Kazakh"},     {"km", "Khmer"},      {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"mk", "Macedonian"}, {"mn", "Mongolian"},  {"ms", "Malay"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sq", "Albanian"},   {"sr", "Serbian"},
    {"sv", "Swedish"},    {"sw", "Swahili"},    {"ta", "Tamil"},      {"th", "Thai"},
    {"tl", "Tagalog"},    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"ur", "Urdu"},
    {"uz", "Uzbek"},      {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

}  // namespace

std::string LanguageNameOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  size_t end = locale.find_first_of("_-.@");
  // Without a separator, end is npos and substr takes the whole name. For pt_BR.UTF-8 end is 2,
  // which leaves pt and gives Portuguese.
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // This test follows the cut, so C.UTF-8 arrives here as c and counts as English too, as does a
  // name that begins with a separator.
  if (code.empty() || code == "c" || code == "posix") return "English";
  for (const LanguageName& l : kLanguages)
    if (code == l.code) return l.name;
  return "Unknown";
}

}  // namespace platform
