#pragma once
// A text cut at every separator, as the stored formats, the text table and the server's lists are
// read. The parts view `text`; an empty text is one empty part.
//   Split("a_b__c", '_')  -> {"a", "b", "", "c"}
//   Split("", '_')        -> {""}
#include <string_view>
#include <vector>

namespace platform {

inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace platform
