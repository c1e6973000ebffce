#pragma once
// The one way to reach the game server: one request, watched once per frame, ending in exactly
// one of two optional actions.
//
//   MG::Json::JsonController<MG::UserJson> c(url, [](const MG::UserJson& j) {...}, nullptr,
//                                            {"generateId", id, "appVer", ver});
//
// Parameters are keys and values alternating; a value may be a string, an integer, a list of
// values (several fields under one key) or absent (nullptr: the pair is left out). An enumerator
// goes by its member name, so pass that name. With fields the request is a form POST, without
// them a GET. The controller is a handle: dropping it does not stop the request.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "mg/json/json_base.h"
#include "mg/json/json_reader.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene/node.h"

namespace MG::Json {

// One element of a request's parameter list.
class Param {
 public:
  Param(std::nullptr_t) {}
  Param(std::nullopt_t) {}
  Param(const char* s) : absent_(s == nullptr), text_(s ? s : "") {}
  Param(std::string s) : absent_(false), text_(std::move(s)) {}
  Param(std::string_view s) : absent_(false), text_(s) {}
  Param(bool b) : absent_(false), text_(b ? "True" : "False") {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  Param(T v) : absent_(false), text_(std::to_string(v)) {}
  Param(double v);
  Param(float v) : Param(static_cast<double>(v)) {}
  template <class T>
  Param(const std::optional<T>& v) {
    if (v) *this = Param(*v);
  }
  // Several values under one key.
  static Param List(std::vector<Param> items) {
    Param p;
    p.absent_ = false;
    p.isList_ = true;
    p.items_ = std::move(items);
    return p;
  }

  bool IsAbsent() const { return absent_; }
  bool IsList() const { return isList_; }
  const std::string& Text() const { return text_; }
  const std::vector<Param>& Items() const { return items_; }

 private:
  Param() = default;
  bool absent_ = true;
  bool isList_ = false;
  std::string text_;
  std::vector<Param> items_;
};

using Parameters = std::vector<Param>;

namespace detail {
// Adds the form fields of `parameter` to `out`; false (and logged) when keys and values do not pair.
bool BuildForm(const Parameters& parameter, std::vector<platform::HttpField>& out);
bool IsJsonShaped(const platform::HttpTransfer& t);
// "Url : ..." with one "Post key : value" line per field and the reply or the transfer's error.
// Secrets (passwords, tokens) are shown as "***", in the fields and in the reply.
std::string RequestLogText(const std::string& url, const std::vector<platform::HttpField>& fields,
                           const platform::HttpTransfer& t);
// A name whose value stays out of the log: a secret (password, token, ...), a session, or an id
// of a user, device or installation (generateId, generate_id, publicId, uid); not a bare "id",
// which numbers a record.
bool IsSecretKey(std::string_view key);
// The reply body as it may be logged: JSON members named like a secret get "***" as value, and
// so do the values of HTML tags that carry one (name="csrf_token" value="...") and of query
// parameters (?token=...). Linear in the body's length, whatever the body holds.
std::string RedactedBody(const std::string& body);
// The address with any user:password@ before the host shown as ***@, and the values of query
// parameters named like a secret as ***.
std::string RedactedUrl(const std::string& url);
}  // namespace detail

// The component of the persistent "Json Thread" object that owns the request routines of one
// reply type; the routines end when it goes.
class JsonThread : public platform::ComponentOf<JsonThread> {
 public:
  static constexpr const char* ObjectName = "Json Thread";
  JsonThread() = default;
  // A copy of the object starts without the original's requests.
  JsonThread(const JsonThread& other) : platform::ComponentOf<JsonThread>(other) {}
  platform::RoutineScope& Routines() { return routines_; }

 private:
  platform::RoutineScope routines_;
};

namespace detail {
// A new persistent "Json Thread" object carrying a JsonThread.
JsonThread* CreateHost(platform::NodeRef& node);
}  // namespace detail

template <class Result>
class JsonController {
 public:
  static constexpr float DefaultTimeLimit = 30.0f;
  using SuccessAction = std::function<void(const Result&)>;
  using FailureAction = std::function<void()>;

  JsonController(std::string url, SuccessAction success, FailureAction failure,
                 Parameters parameter = {})
      : JsonController(std::move(url), DefaultTimeLimit, std::move(success), std::move(failure),
                       std::move(parameter)) {}

  // An absent time limit means the request never times out.
  JsonController(std::string url, std::optional<float> timeLimit, SuccessAction success,
                 FailureAction failure, Parameters parameter = {})
      : state_(std::make_shared<State>()) {
    Initialise(std::move(url), timeLimit, std::move(success), std::move(failure),
               std::move(parameter));
  }

  bool IsComplete() const { return state_->complete; }
  JsonConnectionStatus CurrentStatus() const { return state_->status; }
  const std::string& Log() const { return state_->log; }

  // Made on first use, and again should the object ever be destroyed (a scene reset in tests).
  static JsonThread& Host() {
    static platform::NodeRef node;
    static JsonThread* host = nullptr;
    if (!node || !host) host = detail::CreateHost(node);
    return *host;
  }

 private:
  struct State {
    bool complete = false;
    JsonConnectionStatus status = JsonConnectionStatus::Connecting;
    std::string log;
  };

  // A routine torn down before it finished still counts as complete.
  struct CompleteOnExit {
    std::shared_ptr<State> state;
    ~CompleteOnExit() { state->complete = true; }
  };

  void Initialise(std::string url, std::optional<float> timeLimit, SuccessAction success,
                  FailureAction failure, Parameters parameter) {
    if (url.empty()) {
      platform::Log("urlが設定されていません。");
      return;
    }
    state_->log.clear();
    Host().Routines().Start(Run(state_, std::move(url), timeLimit, std::move(success),
                                std::move(failure), std::move(parameter)));
  }

  static platform::Routine Run(std::shared_ptr<State> state, std::string url,
                               std::optional<float> timeLimit, SuccessAction success,
                               FailureAction failure, Parameters parameter) {
    CompleteOnExit guard{state};
    platform::HttpRequest request;
    request.url = url;
    request.post = !parameter.empty() && detail::BuildForm(parameter, request.form);
    if (!request.post) request.form.clear();

    state->status = JsonConnectionStatus::Connecting;
    const double start = platform::CurrentClock().SteadySeconds();
    platform::Http& http = platform::CurrentHttp();
    // Leaving the routine (or tearing it down) destroys the transfer, which cancels it, so a
    // reply that comes after a time-out is never read.
    std::unique_ptr<platform::HttpTransfer> transfer = http.Start(request);
    for (;;) {
      http.Poll();
      if (transfer->IsDone()) {
        HandleReply(*state, request, *transfer, success, failure);
        break;
      }
      if (timeLimit && platform::CurrentClock().SteadySeconds() - start >= *timeLimit) {
        state->status = JsonConnectionStatus::TimeOut;
        platform::Log("JsonController : TimeOut\n{}",
                      detail::RequestLogText(url, request.form, *transfer));
        if (failure) failure();
        break;
      }
      co_await platform::NextFrame{};
    }
    state->complete = true;
  }

  static void HandleReply(State& state, const platform::HttpRequest& request,
                          const platform::HttpTransfer& transfer, const SuccessAction& success,
                          const FailureAction& failure) {
    if (!detail::IsJsonShaped(transfer)) {
      state.status = JsonConnectionStatus::JsonLack;
      if (failure) failure();
    } else {
      Result result{};
      if (!FromJson(transfer.Body(), result)) {
        state.status = JsonConnectionStatus::JsonDeserializationFailure;
        platform::Log("Jsonのデシリアライズに失敗 : \n{}", detail::RedactedBody(transfer.Body()));
        state.status = JsonConnectionStatus::Failure;
        if (failure) failure();
      } else if (result.error.empty() && result.eof) {
        state.status = JsonConnectionStatus::Success;
        if (success) success(result);
      } else {
        state.status = JsonConnectionStatus::Failure;
        if (failure) failure();
      }
    }
    state.log = std::string("JsonController : ") + JsonConnectionStatusName(state.status) + "\n" +
                detail::RequestLogText(request.url, request.form, transfer);
    platform::Log("{}", state.log);
  }

  std::shared_ptr<State> state_;
};

}  // namespace MG::Json
