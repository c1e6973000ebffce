#pragma once
// HTTP for the game's server requests: GET and form-encoded POST, advanced by Poll() on the main
// thread once per frame, never blocking it. A transfer reports its error text ("" when the reply
// arrived with a success status) and the reply body. Destroying a transfer cancels it cleanly.
//
//   auto t = platform::CurrentHttp().Start({.url = u, .post = true, .form = {{"k", "v"}}});
//   ... every frame: platform::CurrentHttp().Poll(); if (t->IsDone()) use t->Error(), t->Body();
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HttpField {
  std::string key;
  std::string value;
};

struct HttpRequest {
  // Replies are small JSON records; anything bigger than this is a failure, not a reply.
  static constexpr std::size_t DefaultMaxReplyBytes = 1 << 20;

  std::string url;
  bool post = false;               // true: POST of `form`, form-encoded (even when it is empty)
  std::vector<HttpField> form;     // in the order they are sent
  std::size_t maxReplyBytes = DefaultMaxReplyBytes;
};

class HttpTransfer {
 public:
  virtual ~HttpTransfer() = default;  // cancels a transfer still running
  virtual bool IsDone() const = 0;
  // Why the transfer failed: a network error, an HTTP error status, a reply over the size cap.
  // Empty while running and after a successful reply.
  virtual const std::string& Error() const = 0;
  virtual const std::string& Body() const = 0;
  virtual long StatusCode() const = 0;  // 0 until a status line arrived
};

class Http {
 public:
  virtual ~Http() = default;
  // Never fails to return a transfer: one that cannot start is done at once with an error.
  virtual std::unique_ptr<HttpTransfer> Start(const HttpRequest& request) = 0;
  // Moves every running transfer on without waiting; cheap to call more than once per frame.
  virtual void Poll() = 0;
  // Transfers started and not yet done nor destroyed.
  virtual int RunningCount() const = 0;
};

// libcurl's multi interface; TLS peers and host names are verified, only http and https are used.
std::unique_ptr<Http> MakeCurlHttp();

// The schemes a redirect of a request to `url` may lead to: after an https start only https, so
// a redirected POST never sends its fields (the identity among them) in the clear.
const char* RedirectProtocolsFor(std::string_view url);

// Service<Http> when one is installed, else a process-wide curl client.
Http& CurrentHttp();

}  // namespace platform
