/*
 * Weighs a value in bytes, not characters; a refusal logs its name and sizes, never the value
 * itself.
 */
#include "mg/stored_value.h"

#include "platform/log.h"

namespace MG {

bool FitsStore(std::string_view what, std::string_view value, std::size_t maxBytes) {
  if (value.size() <= maxBytes) return true;
  platform::Log("{} from the server is {} bytes, more than the {} it may have; refused, not kept", what,
                value.size(), maxBytes);
  return false;
}

}  // namespace MG
