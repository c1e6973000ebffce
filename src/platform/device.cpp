#include "platform/device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/log.h"
#include "platform/service.h"
#include "platform/sha256.h"

namespace platform {
namespace {

struct LanguageName {
  const char* code;  // ISO 639-1
  const char* name;
};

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

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  line.erase(line.begin(), std::find_if(line.begin(), line.end(), notSpace));
  line.erase(std::find_if(line.rbegin(), line.rend(), notSpace).base(), line.end());
  return line;
}

std::string EnvLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return {};
}

}  // namespace

std::string LanguageNameOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  size_t end = locale.find_first_of("_-.@");
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (code.empty() || code == "c" || code == "posix") return "English";
  for (const LanguageName& l : kLanguages)
    if (code == l.code) return l.name;
  return "Unknown";
}

std::string DesktopDevice::SystemLanguage() { return LanguageNameOfLocale(EnvLocale()); }

std::string DesktopDevice::DeviceModel() {
  std::string name = ReadFirstLine(sources_.productNameFile);
  return name.empty() ? "Desktop" : name;
}

std::string DesktopDevice::OperatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string DesktopDevice::DeviceIdentifier() {
  std::string id = ReadFirstLine(sources_.machineIdFile);
  if (id.empty()) {
    Log("device identifier: no machine id in {}", sources_.machineIdFile);
    return {};
  }
  // Keyed by the app, so that other programs holding the same machine id get other values.
  return ToHex(HmacSha256(id, kPackageId), 16);
}

SafeArea DesktopDevice::ScreenSafeArea() {
  if (safeAreaSet_) return safeArea_;
  return {0, 0, width_, height_};
}

void DesktopDevice::SetScreenSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void DesktopDevice::SetSafeArea(SafeArea area) {
  safeArea_ = area;
  safeAreaSet_ = true;
}

DesktopDevice& DefaultDesktopDevice() {
  static DesktopDevice desktop;
  return desktop;
}

Device& CurrentDevice() {
  if (Device* d = Service<Device>::TryGet()) return *d;
  return DefaultDesktopDevice();
}

}  // namespace platform
