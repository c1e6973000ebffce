#pragma once
// The installation's identity on the game server. It lives in two places, the text file
// "GenerateId.txt" and the key-value store, so that either one alone still gives it back.
#include <functional>
#include <string>
#include <string_view>

#include "mg/json/json_controller.h"
#include "mg/json/records.h"

namespace MG {

class User {
 public:
  static constexpr const char* GenerateIdFilePath = "GenerateId.txt";
  static constexpr const char* GenerateIdKey = "MG.User.UserManager.GenerateIdKey";

  using Success = Json::JsonController<UserJson>::SuccessAction;
  using Failure = Json::JsonController<UserJson>::FailureAction;

  // The file's text when it has any, else the stored copy ("" before the first registration).
  std::string GenerateId() const;
  // Writes the file (a failure is logged and does not stop the rest) and the store; false (and
  // logged, nothing written) for a value longer than an id can be.
  bool SetGenerateId(std::string_view value);

  // Asks the server for a new identity; on success it is saved before `success` runs.
  Json::JsonController<UserJson> Register(Success success, Failure failure);
  // Tells the server this installation is back; the reply is passed on, the identity unchanged.
  Json::JsonController<UserJson> Login(Success success, Failure failure);
};

}  // namespace MG
