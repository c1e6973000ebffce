#pragma once
// Registers the install referrer with the maker's server once per installation.
#include <cstdint>
#include <string>

namespace MG {

class InstallReferrer {
 public:
  // Stored flag: 1 once the server took the referrer. The key is a setting of this module.
  static constexpr const char* IsRegisteredKey = "MG.InstallReferrer.IsRegisterKey";

  static bool IsRegistered();
  static void SetIsRegistered(bool value);

  // Sends nothing without an identity.
  static void Register(const std::string& generate_id, const std::string& referrer, int64_t click,
                       int64_t begin);
};

}  // namespace MG
