/*
 * Keeps the server-issued id in a text file and in the key-value store, and builds the two
 * requests that use it. Register's reply passes through SetGenerateId before the caller hears of
 * success, and Login sends back whatever GenerateId finds, the file first and then the store.
 */
#include "mg/user.h"

#include "mg/file_extensions.h"
#include "mg/stored_value.h"
#include "mg/url.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"

namespace MG {

std::string User::GenerateId() const {
  std::string fromFile = FileExtensions::ReadTextFile(GenerateIdFilePath);
  if (!fromFile.empty()) return fromFile;
  return platform::Service<platform::KeyValueStore>::Get().GetString(GenerateIdKey, "");
}

bool User::SetGenerateId(std::string_view value) {
  if (!FitsStore("generateId", value, MaxIdBytes)) return false;
  // The file is read back and compared, so a write that reports success but left other bytes is
  // logged as a failure.
  if (FileExtensions::WriteTextFile(GenerateIdFilePath, value) &&
      FileExtensions::ReadTextFile(GenerateIdFilePath) == value) {
    platform::Log("GenerateId をファイルに保存しました");
  } else {
    platform::Log("GenerateId をファイルに保存できませんでした。ストアの値を使います");
  }
  // Runs whatever became of the file, so the store holds the new id even when the file does not.
  auto& store = platform::Service<platform::KeyValueStore>::Get();
  store.SetString(GenerateIdKey, value);
  store.Flush();
  return true;
}

Json::JsonController<UserJson> User::Register(Success success, Failure failure) {
  platform::Device& device = platform::CurrentDevice();
  return Json::JsonController<UserJson>(
      Url::User("Register"),
      // Captures no User: the identity lives in the file and the store, not in the object.
      // An identity refused for its size is no registration: the next start registers again.
      [success = std::move(success), failure](const UserJson& json) {
        if (!User{}.SetGenerateId(json.user.generateId)) {
          // `failure` was copied into this lambda, not moved, because the same callback is also
          // the controller's own failure action.
          if (failure) failure();
          return;
        }
        if (success) success(json);
      },
      failure,
      {"language", device.SystemLanguage(), "appVer", device.AppVersion(), "model",
       device.DeviceModel()});
}

Json::JsonController<UserJson> User::Login(Success success, Failure failure) {
  platform::Device& device = platform::CurrentDevice();
  return Json::JsonController<UserJson>(
      Url::User("Login"), std::move(success), std::move(failure),
      {"generateId", GenerateId(), "appVer", device.AppVersion(), "model", device.DeviceModel()});
}

}  // namespace MG
