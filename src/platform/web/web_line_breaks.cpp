// The browser build has no libunibreak: lines break by the smaller rule set.
#include "platform/ui/line_breaks.h"

namespace platform {

std::vector<LineBreak> LineBreaks(std::u32string_view text) { return BasicLineBreaks(text); }

}  // namespace platform
