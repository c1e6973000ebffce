/*
 * Decides whether an ad entry applies to the device's language, ignoring case, and caches the
 * answer in the entry.
 */
#include "mg/ad/ad_parameter.h"

#include <algorithm>
#include <cctype>

#include "platform/device.h"
#include "platform/split.h"

namespace MG::Ad {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool AdParameter::JudgeLanguage(std::string_view filter, std::string_view systemLanguage) {
  if (filter.empty()) return true;
  const std::string name = Lower(systemLanguage);
  int counted = 0;
  for (const std::string_view part : platform::Split(filter, ',')) {
    // "!" parts are placeholders the server writes to switch a language off; they never count.
    if (!part.empty() && part.find('!') == std::string_view::npos) {
      ++counted;
      if (Lower(part).find(name) != std::string::npos) return true;
    }
  }
  // Reached without a match. "English,French" rejects Japanese, while "!English" has no counted
  // part and so accepts every language.
  return counted == 0;
}

bool AdParameter::JudgeLanguage() {
  if (!_judgeLanguage) _judgeLanguage = JudgeLanguage(language, platform::CurrentDevice().SystemLanguage());
  return *_judgeLanguage;
}

}  // namespace MG::Ad
