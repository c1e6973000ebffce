// HTTP in the browser through Emscripten's fetch: the same rules as the desktop's curl client.
// Transfers run asynchronously in the browser and are only looked at by Poll(), once per frame;
// a reply is capped while it streams in; an HTTP error status is a failure; destroying a
// transfer aborts it. Form fields are never logged (a password may be among them).
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "platform/http.h"
#include "platform/links.h"
#include "platform/service.h"

namespace platform {
namespace {

// The request client has its own time limit; this one only ends a transfer the browser forgot.
constexpr unsigned kBrowserTimeoutMs = 60'000;

std::string FormEscape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

bool IsWebAddress(std::string_view url) {
  // Addresses come from settings; whatever they say, only the web is reached.
  return ClassifyLink(url) == LinkKind::Web;
}

class FetchTransfer;

struct FetchCore {
  std::set<FetchTransfer*> active;
};

class FetchTransfer final : public HttpTransfer {
 public:
  FetchTransfer(std::shared_ptr<FetchCore> core, const HttpRequest& request)
      : core_(std::move(core)), cap_(request.maxReplyBytes) {
    if (!IsWebAddress(request.url)) {
      error_ = "only http and https addresses are used";
      done_ = true;
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = kBrowserTimeoutMs;
    attr.userData = this;
    attr.onsuccess = &FetchTransfer::OnDone;
    attr.onerror = &FetchTransfer::OnDone;
    attr.onprogress = &FetchTransfer::OnProgress;
    static const char* kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    if (request.post) {
      for (const HttpField& f : request.form) {
        if (!body_.empty()) body_ += '&';
        body_ += FormEscape(f.key);
        body_ += '=';
        body_ += FormEscape(f.value);
      }
      attr.requestHeaders = kFormHeaders;
      attr.requestData = body_.data();
      attr.requestDataSize = body_.size();
    }
    fetch_ = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch_) {
      error_ = "the HTTP transfer could not be started";
      done_ = true;
      return;
    }
    core_->active.insert(this);
  }

  ~FetchTransfer() override { Release(); }

  bool IsDone() const override { return done_; }
  const std::string& Error() const override { return error_; }
  const std::string& Body() const override { return reply_; }
  long StatusCode() const override { return status_; }

 private:
  static void OnProgress(emscripten_fetch_t* f) {
    auto* t = static_cast<FetchTransfer*>(f->userData);
    if (!t || t->done_) return;
    // totalBytes is the announced length (0 when unknown); dataOffset + numBytes what has come.
    const uint64_t seen = std::max<uint64_t>(f->totalBytes, f->dataOffset + f->numBytes);
    if (seen > t->cap_) {
      t->overCap_ = true;
      t->Finish(f);
    }
  }

  static void OnDone(emscripten_fetch_t* f) {
    auto* t = static_cast<FetchTransfer*>(f->userData);
    if (t && !t->done_) t->Finish(f);
  }

  void Finish(emscripten_fetch_t* f) {
    status_ = f->status;
    if (overCap_ || f->numBytes > cap_) {
      error_ = fmt::format("reply larger than {} bytes", cap_);
    } else if (status_ == 0) {
      // The browser says no more than this about a refused connection, a blocked address or a
      // time-out (it keeps the reason to itself).
      error_ = f->readyState == 4 ? "the server could not be reached" : "the transfer was broken off";
    } else if (status_ >= 400) {
      error_ = fmt::format("HTTP error {}", status_);
    } else {
      reply_.assign(f->data ? f->data : "", static_cast<size_t>(f->numBytes));
    }
    done_ = true;
    Release();
  }

  void Release() {
    if (fetch_) {
      core_->active.erase(this);
      emscripten_fetch_t* f = fetch_;
      fetch_ = nullptr;
      f->userData = nullptr;
      // Aborts a transfer still running; its callbacks no longer reach this object.
      emscripten_fetch_close(f);
    }
  }

  std::shared_ptr<FetchCore> core_;
  emscripten_fetch_t* fetch_ = nullptr;
  std::size_t cap_;
  bool overCap_ = false;
  bool done_ = false;
  long status_ = 0;
  std::string body_;
  std::string reply_;
  std::string error_;
};

class FetchHttp final : public Http {
 public:
  std::unique_ptr<HttpTransfer> Start(const HttpRequest& request) override {
    return std::make_unique<FetchTransfer>(core_, request);
  }
  // The browser moves transfers on by itself; their callbacks run between frames.
  void Poll() override {}
  int RunningCount() const override { return static_cast<int>(core_->active.size()); }

 private:
  std::shared_ptr<FetchCore> core_ = std::make_shared<FetchCore>();
};

}  // namespace

Http& CurrentHttp() {
  if (Http* h = Service<Http>::TryGet()) return *h;
  static FetchHttp fallback;
  return fallback;
}

}  // namespace platform
