#include "mg/ad/ad_parameter.h"

#include <algorithm>
#include <cctype>

#include "platform/device.h"

namespace MG::Ad {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool AdParameter::JudgeLanguage(std::string_view filter, std::string_view systemLanguage) {
  if (filter.empty()) return true;
  const std::string name = Lower(systemLanguage);
  int counted = 0;
  size_t pos = 0;
  for (;;) {
    const size_t comma = filter.find(',', pos);
    const std::string_view part =
        filter.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    // "!" parts are placeholders the server writes to switch a language off; they never count.
    if (!part.empty() && part.find('!') == std::string_view::npos) {
      ++counted;
      if (Lower(part).find(name) != std::string::npos) return true;
    }
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return counted == 0;
}

bool AdParameter::JudgeLanguage() {
  if (!_judgeLanguage) _judgeLanguage = JudgeLanguage(language, platform::CurrentDevice().SystemLanguage());
  return *_judgeLanguage;
}

}  // namespace MG::Ad
