/*
 * Builds the feedback request: Send pairs field names with their values and moves both callbacks
 * into the JsonController it returns, so the caller holds the request's controller.
 */
#include "mg/feedback.h"

#include "mg/url.h"

namespace MG::FeedBack {

Json::JsonController<FeedBackJson> FeedBackManager::Send(
    const std::string& generate_id, int type, const std::string& comment, const std::string& app_ver,
    Json::JsonController<FeedBackJson>::SuccessAction success,
    Json::JsonController<FeedBackJson>::FailureAction failure) {
  return Json::JsonController<FeedBackJson>(
      Url::FeedBack("Send"), std::move(success), std::move(failure),
      {"generate_id", generate_id, "type", type, "comment", comment, "app_ver", app_ver});
}

}  // namespace MG::FeedBack
