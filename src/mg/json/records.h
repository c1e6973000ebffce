/*
 * Turns a parsed reply into plain structs. JsonController hands FromJson a default record, and its
 * Read pairs each JSON name with one member, whose C++ type decides which JSON type is accepted.
 * The classes derived from JsonBase are whole replies: they let the base read its part, then take
 * a nested record, a list of records or plain values. A missing or mistyped field raises no error,
 * so callers see the default in its place.
 */
#pragma once
// Reply records of the game server, read field by field by name.
#include <cstdint>
#include <string>
#include <vector>

#include "mg/json/json_base.h"

namespace MG {

class UserDto {
 public:
  // A number outside the int32_t range is ignored like a missing one: 3000000000 leaves id at 0.
  int32_t id = 0;
  std::string generateId;
  std::string publicId;
  std::string language;
  std::string name;
  int32_t referrerType = 0;
  std::string insertDateTime;
  std::string insertDate;
  std::string updateDateTime;
  std::string updateDate;
  std::string appVer;
  std::string model;

  void Read(const Json::JsonReader& r) {
    r.Field("id", id);
    r.Field("generateId", generateId);
    r.Field("publicId", publicId);
    r.Field("language", language);
    r.Field("name", name);
    r.Field("referrerType", referrerType);
    r.Field("insertDateTime", insertDateTime);
    r.Field("insertDate", insertDate);
    r.Field("updateDateTime", updateDateTime);
    r.Field("updateDate", updateDate);
    r.Field("appVer", appVer);
    r.Field("model", model);
  }
};

class UserJson : public Json::JsonBase {
 public:
  // A reply without a "user" object leaves this at its defaults and still reads successfully, so
  // id 0 can mean that no user came.
  UserDto user;
  void Read(const Json::JsonReader& r) {
    // JsonController judges success by the base's error and eof; without this call they would keep
    // their defaults whatever the server sent.
    JsonBase::Read(r);
    r.Field("user", user);
  }
};

class AccountDto {
 public:
  int32_t id = 0;
  std::string name;
  std::string password;
  void Read(const Json::JsonReader& r) {
    r.Field("id", id);
    r.Field("name", name);
    r.Field("password", password);
  }
};

class AccountJson : public Json::JsonBase {
 public:
  AccountDto account;
  // Only a JSON true sets these two; 1 or "true" in the reply leaves them false.
  bool login = false;
  bool exists = false;
  void Read(const Json::JsonReader& r) {
    JsonBase::Read(r);
    r.Field("account", account);
    r.Field("login", login);
    r.Field("exists", exists);
  }
};

class GeneralDto {
 public:
  int32_t id = 0;
  bool active = false;
  int32_t int1 = 0, int2 = 0, int3 = 0, int4 = 0, int5 = 0;
  std::string string1, string2, string3, string4, string5;
  std::string common;
  std::string start;
  std::string end;
  void Read(const Json::JsonReader& r) {
    r.Field("id", id);
    r.Field("active", active);
    r.Field("int1", int1);
    r.Field("int2", int2);
    r.Field("int3", int3);
    r.Field("int4", int4);
    r.Field("int5", int5);
    r.Field("string1", string1);
    r.Field("string2", string2);
    r.Field("string3", string3);
    r.Field("string4", string4);
    r.Field("string5", string5);
    r.Field("common", common);
    r.Field("start", start);
    r.Field("end", end);
  }
};

class GeneralJson : public Json::JsonBase {
 public:
  // Replaced as a whole, with one entry per array element, so positions match the reply:
  // [{"id":7}, null] gives two entries with ids 7 and 0.
  std::vector<GeneralDto> generalList;
  void Read(const Json::JsonReader& r) {
    JsonBase::Read(r);
    r.Field("generalList", generalList);
  }
};

class IncentiveDto {
 public:
  int32_t id = 0;
  int32_t spot = 0;
  bool active = false;
  std::string language;
  int32_t firstView = 0;
  bool last = false;
  int32_t interval = 0;
  int32_t incentiveType = 0;
  int32_t incentiveVolume = 0;
  std::string title, message, textOk, textNg, imageName, url, appVer, start, end;
  void Read(const Json::JsonReader& r) {
    r.Field("id", id);
    r.Field("spot", spot);
    r.Field("active", active);
    r.Field("language", language);
    r.Field("firstView", firstView);
    r.Field("last", last);
    r.Field("interval", interval);
    r.Field("incentiveType", incentiveType);
    r.Field("incentiveVolume", incentiveVolume);
    r.Field("title", title);
    r.Field("message", message);
    r.Field("textOk", textOk);
    r.Field("textNg", textNg);
    r.Field("imageName", imageName);
    r.Field("url", url);
    r.Field("appVer", appVer);
    r.Field("start", start);
    r.Field("end", end);
  }
};

class IncentiveJson : public Json::JsonBase {
 public:
  std::vector<IncentiveDto> incentiveList;
  void Read(const Json::JsonReader& r) {
    JsonBase::Read(r);
    r.Field("incentiveList", incentiveList);
  }
};

namespace FeedBack {
class FeedBackJson : public Json::JsonBase {
 public:
  // Plays no part in the controller's status, so a success action has to look at it itself; 0 also
  // stands for a missing value.
  int32_t result = 0;
  void Read(const Json::JsonReader& r) {
    JsonBase::Read(r);
    r.Field("result", result);
  }
};
}  // namespace FeedBack

}  // namespace MG
