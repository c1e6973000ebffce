#pragma once
// Named accounts on the maker's server. The library offers them; no screen of the game uses them.
#include <string>

#include "mg/json/json_controller.h"
#include "mg/json/records.h"

namespace MG {

class Account {
 public:
  using AccountSuccess = Json::JsonController<AccountJson>::SuccessAction;
  using BaseSuccess = Json::JsonController<Json::JsonBase>::SuccessAction;
  using Failure = std::function<void()>;

  // The password is sent as the server needs it and never written to the log.
  static Json::JsonController<AccountJson> GetAccount(const std::string& name,
                                                      const std::string& password,
                                                      const std::string& generateId,
                                                      AccountSuccess success, Failure failure);
  static Json::JsonController<AccountJson> SignUp(const std::string& name,
                                                  const std::string& password,
                                                  const std::string& generateId,
                                                  AccountSuccess success, Failure failure);
  static Json::JsonController<Json::JsonBase> Login(const std::string& name,
                                                    const std::string& password,
                                                    const std::string& generateId,
                                                    BaseSuccess success, Failure failure);
};

}  // namespace MG
