/*
 * Builds the requests for named accounts. The three methods send the same three fields and differ
 * in the endpoint name given to Url::Account and in the record the reply is read into. Each
 * returns its controller by value, so the caller owns it, and the callbacks are moved into it.
 */
#include "mg/account.h"

#include "mg/url.h"

namespace MG {

// The braced list alternates key and value, so a new field has to be added as a pair.
Json::JsonController<AccountJson> Account::GetAccount(const std::string& name,
                                                      const std::string& password,
                                                      const std::string& generateId,
                                                      AccountSuccess success, Failure failure) {
  return Json::JsonController<AccountJson>(
      Url::Account("GetAccount"), std::move(success), std::move(failure),
      {"name", name, "password", password, "generateId", generateId});
}

Json::JsonController<AccountJson> Account::SignUp(const std::string& name,
                                                  const std::string& password,
                                                  const std::string& generateId,
                                                  AccountSuccess success, Failure failure) {
  return Json::JsonController<AccountJson>(
      Url::Account("SignUp"), std::move(success), std::move(failure),
      {"name", name, "password", password, "generateId", generateId});
}

// The reply is read as a plain JsonBase, so the success callback receives no AccountJson.
Json::JsonController<Json::JsonBase> Account::Login(const std::string& name,
                                                    const std::string& password,
                                                    const std::string& generateId,
                                                    BaseSuccess success, Failure failure) {
  return Json::JsonController<Json::JsonBase>(
      Url::Account("Login"), std::move(success), std::move(failure),
      {"name", name, "password", password, "generateId", generateId});
}

}  // namespace MG
