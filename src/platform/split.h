#pragma once
// A text cut at every separator, as the stored formats, the text table and the server's lists are
// read. The parts view `text`; an empty text is one empty part. The separator may be more than one
// byte (a UTF-8 character such as "●"). With Parts::NonEmpty the empty parts are left out, so a run
// of separators counts as one (words between spaces).
//   Split("a_b__c", '_')                   -> {"a", "b", "", "c"}
//   Split("", '_')                         -> {""}
//   Split(" a  b ", ' ', Parts::NonEmpty)  -> {"a", "b"}
#include <string_view>
#include <vector>

namespace platform {

enum class Parts { All, NonEmpty };

inline std::vector<std::string_view> Split(std::string_view text, std::string_view separator,
                                           Parts which = Parts::All) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    const std::string_view part = text.substr(0, at);
    if (which == Parts::All || !part.empty()) parts.push_back(part);
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

inline std::vector<std::string_view> Split(std::string_view text, char separator, Parts which = Parts::All) {
  return Split(text, std::string_view(&separator, 1), which);
}

}  // namespace platform
