/*
 * Gives requests a shared set of outcome codes with printable names, and replies a base that reads
 * their common fields from a JsonReader.
 */
#pragma once
// The common head of every game-server reply, and the states of one request.
#include <cstdint>
#include <string>

#include "mg/json/json_reader.h"

namespace MG::Json {

// The values are written out, so reordering the entries does not change their numbers.
enum class JsonConnectionStatus : int32_t {
  Connecting = 0,
  Success = 1,
  Failure = 2,
  Error = 3,
  WWWError = 4,
  JsonLack = 5,
  JsonDeserializationFailure = 6,
  TimeOut = 7,
};

constexpr const char* JsonConnectionStatusName(JsonConnectionStatus s) {
  // There is no default case, so compilers can warn when a new status lacks a name; a number
  // outside the enum falls through to "".
  switch (s) {
    case JsonConnectionStatus::Connecting: return "Connecting";
    case JsonConnectionStatus::Success: return "Success";
    case JsonConnectionStatus::Failure: return "Failure";
    case JsonConnectionStatus::Error: return "Error";
    case JsonConnectionStatus::WWWError: return "WWWError";
    case JsonConnectionStatus::JsonLack: return "JsonLack";
    case JsonConnectionStatus::JsonDeserializationFailure: return "JsonDeserializationFailure";
    case JsonConnectionStatus::TimeOut: return "TimeOut";
  }
  return "";
}

class JsonBase {
 public:
  bool eof = false;
  std::string error;
  std::string serverDateTime;

  // Not virtual: a derived reply that declares its own Read hides this one and has to call it to
  // fill these fields.
  void Read(const JsonReader& r) {
    r.Field("eof", eof);
    r.Field("error", error);
    r.Field("serverDateTime", serverDateTime);
  }
};

}  // namespace MG::Json
