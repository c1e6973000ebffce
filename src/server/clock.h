#pragma once
// Time stamps of the server's rows: UTC text that sorts as it reads, and the day of it.
#include <cstdint>
#include <string>

namespace server {

// "2027-01-03 21:04:05" (UTC).
std::string NowText();
// "2027-01-03" (UTC), the day reports group by.
std::string TodayText();
// Seconds since the epoch.
int64_t NowSeconds();

}  // namespace server
