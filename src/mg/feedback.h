#pragma once
// A player's comment from the second rating dialog, passed on to the server.
#include <string>

#include "mg/json/json_controller.h"
#include "mg/json/records.h"

namespace MG::FeedBack {

class FeedBackManager {
 public:
  static Json::JsonController<FeedBackJson> Send(
      const std::string& generate_id, int type, const std::string& comment,
      const std::string& app_ver, Json::JsonController<FeedBackJson>::SuccessAction success = nullptr,
      Json::JsonController<FeedBackJson>::FailureAction failure = nullptr);
};

}  // namespace MG::FeedBack
