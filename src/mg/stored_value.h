#pragma once
// Values from the server that the game keeps (the identity, the ad configuration, the app
// settings) have a size such a value can sanely have. A longer one is refused whole, with a log
// line, so that a broken or hostile reply neither fills the store nor takes a good value's place.
#include <cstddef>
#include <string_view>

namespace MG {

inline constexpr std::size_t MaxIdBytes = 256;              // generateId, publicId
inline constexpr std::size_t MaxSettingTextBytes = 4096;    // one text or address of the app settings
inline constexpr std::size_t MaxAdConfigurationBytes = 64 * 1024;  // the whole ad configuration reply

// True when `value` is at most `maxBytes` long; else false and logged, naming `what`.
bool FitsStore(std::string_view what, std::string_view value, std::size_t maxBytes);

}  // namespace MG
