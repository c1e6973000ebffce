#pragma once
// Where the server requests go. Per-service base addresses come from the built-in settings record
// "Url" (resources/Url.json); the game server's history calls use the fixed paths of `URL`.
// Every address ships empty: a fresh install sends nothing. TAVELON_SERVER, when set, is the one
// base address of every service (a local server for development and tests).
#include <optional>
#include <string>
#include <string_view>

#include "mg/json/json_reader.h"

namespace MG {

// TAVELON_SERVER without its trailing '/': the one local server that replaces every built-in
// address; empty when it is not set.
std::string LocalServerBase();

class Url {
 public:
  class Environment {
   public:
    class Platform {
     public:
      bool _testMode = false;
      std::string _production;
      std::string _testing;
      const std::string& Url() const { return _testMode ? _testing : _production; }
      void Read(const Json::JsonReader& r) {
        r.Field("_testMode", _testMode);
        r.Field("_production", _production);
        r.Field("_testing", _testing);
      }
    };
    Platform _android;
    Platform _ios;  // kept with the record, never read on this platform
    const std::string& Url() const { return _android.Url(); }
    void Read(const Json::JsonReader& r) {
      r.Field("_android", _android);
      r.Field("_ios", _ios);
    }
  };

  Environment _feedBack;
  Environment _installReferrer;
  Environment _default;
  Environment _account;
  Environment _general;
  Environment _incentive;
  Environment _referrer;
  Environment _user;
  // Base of the game server's history calls (`URL.AWSMain` adds "/Tavelon"); an https address.
  std::string _gameServer;

  void Read(const Json::JsonReader& r);

  // The record, loaded on first use from the resource "Url" and the TAVELON_SERVER override.
  static const Url& Instance();
  // Replaces the record (tests, tools); nullopt loads it again on next use.
  static void SetInstance(std::optional<Url> url);
  // Reads a record; a damaged text is logged and gives the empty record.
  static Url Parse(std::string_view text);

  static std::string Account(std::string_view add);
  static std::string FeedBack(std::string_view add);
  static std::string General(std::string_view add);
  static std::string Incentive(std::string_view add);
  static std::string InstallReferrer(std::string_view add);
  static std::string Referrer(std::string_view add);
  static std::string User(std::string_view add);

  // base + path + add, the base being the service's own address or else the default one. With no
  // base configured at all the address is empty, which the request client refuses to send.
  std::string Address(const Environment& service, std::string_view path, std::string_view add) const;
};

}  // namespace MG

// The game server's history calls.
class URL {
 public:
  static std::string AWSMain();
  static std::string InsertKifu();
  static std::string UpdateTutorial();
};
