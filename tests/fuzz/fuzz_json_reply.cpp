// Server replies: the body as the request client sees it. It is logged redacted, read by field
// name into every reply record, and what the game acts on is acted on: the app settings and each
// offer's rules (their counters in the store taken from the reply's own numbers, so that any
// stored state is reachable). The log text never holds the value of a field named like a secret.
#include <nlohmann/json.hpp>

#include <string>

#include "fuzz_support.h"
#include "mg/general.h"
#include "mg/incentive.h"
#include "mg/json/json_controller.h"
#include "mg/json/json_reader.h"
#include "mg/json/records.h"
#include "platform/device.h"

namespace {

// A value that sits in the text exactly once, quoted as it is, under a plain key named like a
// secret, must be gone from the log text.
void CheckRedacted(const std::string& body, const std::string& logged) {
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  for (const auto& [key, value] : j.items()) {
    if (!value.is_string() || !MG::Json::detail::IsSecretKey(key)) continue;
    const std::string v = value.get<std::string>();
    if (v.size() < 4 || v.find_first_of("\"\\*") != std::string::npos) continue;
    if (body.find("\"" + key + "\"") == std::string::npos) continue;  // the key was written with escapes
    if (body.find("\"" + v + "\"") == std::string::npos) continue;
    if (body.find(v, body.find(v) + 1) != std::string::npos) continue;
    FUZZ_CHECK(logged.find(v) == std::string::npos);
  }
}

template <class R>
R Read(const std::string& body) {
  R r;
  MG::Json::FromJson(body, r);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::FakeDevice device;
  platform::Service<platform::Device>::Set(&device);
  fuzzsupport::World& world = fuzzsupport::Fresh();
  const std::string body(fuzzsupport::Text(data, size));

  const std::string logged = MG::Json::detail::RedactedBody(body);
  CheckRedacted(body, logged);
  MG::Json::detail::RedactedUrl(body);

  Read<MG::Json::JsonBase>(body);
  Read<MG::UserJson>(body);
  Read<MG::AccountJson>(body);
  Read<MG::FeedBack::FeedBackJson>(body);
  GeneralController::Apply(Read<MG::GeneralJson>(body));
  GeneralController::RateDialogShowCount = 3;
  GeneralController::RateDialogShowWin = 0;

  const MG::IncentiveJson offers = Read<MG::IncentiveJson>(body);
  for (const MG::IncentiveDto& d : offers.incentiveList) {
    world.Store().SetInt(MG::Incentive::GetKey(d, MG::Incentive::FirstViewKey), d.incentiveType);
    world.Store().SetInt(MG::Incentive::GetKey(d, MG::Incentive::IntervalKey), d.incentiveVolume);
    world.Store().SetInt(MG::Incentive::GetKey(d, MG::Incentive::LastIntervalKey), d.spot);
    for (int i = 0; i < 3; ++i) MG::Incentive::Judge(d);
    MG::Incentive::ParseDateTime(d.start);
    MG::Incentive::ParseDateTime(d.end);
  }
  return 0;
}
