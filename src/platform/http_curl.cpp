/*
 * Runs HTTP transfers on one curl multi handle that the client and its transfers share. Start
 * builds a transfer and attaches it; Poll lets curl move data, which calls Write with reply bytes,
 * and then hands each finished result to Finish. Finish sets the error text, lets go of the curl
 * handles and marks the transfer done. The set of attached transfers gives the running count and
 * tells whether a handle must be detached. Nothing here locks the shared state, so calls belong on
 * one thread.
 */
#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/http.h"
#include "platform/service.h"

namespace platform {
namespace {

class CurlTransfer;

// The multi handle and the transfers attached to it. Transfers keep it alive, so a transfer that
// outlives the Http object (a routine torn down at exit) still cleans up against a valid handle.
struct CurlCore {
  CURLM* multi = nullptr;
  // A transfer is in here only while its easy handle is attached to multi; the pointers are not
  // owned.
  std::set<CurlTransfer*> active;
  CurlCore() : multi(curl_multi_init()) {}
  ~CurlCore() {
    if (multi) curl_multi_cleanup(multi);
  }
};

class CurlTransfer final : public HttpTransfer {
 public:
  CurlTransfer(std::shared_ptr<CurlCore> core, const HttpRequest& request)
      : core_(std::move(core)), cap_(request.maxReplyBytes) {
    errorBuffer_[0] = '\0';
    easy_ = curl_easy_init();
    if (!easy_ || !core_->multi) {
      Fail("the HTTP client could not be started");
      return;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
    // Lets Poll get from a finished curl handle back to its transfer.
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::Write);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Addresses come from settings; whatever they say, only the web is reached.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocolsFor(request.url));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "TavelonChess");
    if (request.post) {
      std::string body;
      for (const HttpField& f : request.form) {
        if (!body.empty()) body += '&';
        body += Escape(f.key);
        body += '=';
        body += Escape(f.value);
      }
      // The size must be set before the copy, which relies on it. curl has to copy because body
      // ends with this block. A field a holding "1 2" and an empty field b are sent as a=1%202&b=.
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
      curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, body.c_str());
      // Long game records would otherwise wait for a "100 Continue" first.
      headers_ = curl_slist_append(headers_, "Expect:");
      curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }
    if (curl_multi_add_handle(core_->multi, easy_) != CURLM_OK) {
      Fail("the HTTP transfer could not be started");
      return;
    }
    core_->active.insert(this);
  }

  ~CurlTransfer() override { Release(); }

  bool IsDone() const override { return done_; }
  const std::string& Error() const override { return error_; }
  const std::string& Body() const override { return body_; }
  long StatusCode() const override { return status_; }

  void Finish(CURLcode result) {
    // Read first, as Release frees the handle.
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_);
    // The cap is tested before curl's result, since refusing the data also makes curl report a
    // write error, which would hide the real reason.
    if (overCap_) {
      error_ = fmt::format("reply larger than {} bytes", cap_);
    } else if (result != CURLE_OK) {
      error_ = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(result));
    } else if (status_ >= 400) {
      error_ = fmt::format("HTTP error {}", status_);
    }
    Release();
    done_ = true;
  }

 private:
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    // With a cap of 1000 and 900 bytes held, a chunk of 100 is kept and one of 101 is refused
    // whole, leaving the body at 900.
    if (t->body_.size() + n > t->cap_) {
      t->overCap_ = true;
      return 0;  // curl aborts the transfer
    }
    t->body_.append(data, n);
    return n;
  }

  std::string Escape(const std::string& s) {
    char* e = curl_easy_escape(easy_, s.data(), static_cast<int>(s.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
  }

  void Fail(std::string why) {
    error_ = std::move(why);
    Release();
    done_ = true;
  }

  // Runs from Fail, Finish and the destructor; a second call finds nothing to free. The handle is
  // detached before it is cleaned up, and the header list goes last because curl does not copy it.
  void Release() {
    if (easy_) {
      if (core_->active.erase(this)) curl_multi_remove_handle(core_->multi, easy_);
      curl_easy_cleanup(easy_);
      easy_ = nullptr;
    }
    if (headers_) {
      curl_slist_free_all(headers_);
      headers_ = nullptr;
    }
  }

  std::shared_ptr<CurlCore> core_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE];
  std::size_t cap_;
  bool overCap_ = false;
  bool done_ = false;
  long status_ = 0;
  std::string body_;
  std::string error_;
};

class CurlHttp final : public Http {
 public:
  CurlHttp() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    core_ = std::make_shared<CurlCore>();
  }

  std::unique_ptr<HttpTransfer> Start(const HttpRequest& request) override {
    auto t = std::make_unique<CurlTransfer>(core_, request);
    // Connecting starts now, not a frame later.
    Poll();
    return t;
  }

  void Poll() override {
    if (!core_->multi || core_->active.empty()) return;
    int running = 0;
    curl_multi_perform(core_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(core_->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CurlTransfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      // Finish detaches the handle, after which msg is no longer valid; the result is passed by
      // value before that.
      if (t && core_->active.count(t)) t->Finish(msg->data.result);
    }
  }

  int RunningCount() const override { return static_cast<int>(core_->active.size()); }

 private:
  std::shared_ptr<CurlCore> core_;
};

}  // namespace

std::unique_ptr<Http> MakeCurlHttp() { return std::make_unique<CurlHttp>(); }

const char* RedirectProtocolsFor(std::string_view url) {
  static constexpr std::string_view Https = "https:";
  // Letters are compared without regard to case, so HTTPS: passes. A plain http: fails at its
  // fifth character, where a colon meets the s, and a string shorter than the prefix skips the
  // loop.
  bool secure = url.size() >= Https.size();
  for (size_t i = 0; secure && i < Https.size(); ++i) {
    const char c = url[i];
    secure = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == Https[i];
  }
  return secure ? "https" : "http,https";
}

Http& CurrentHttp() {
  if (Http* h = Service<Http>::TryGet()) return *h;
  // Made on the first call that finds no installed client, and kept from then on.
  static std::unique_ptr<Http> fallback = MakeCurlHttp();
  return *fallback;
}

}  // namespace platform
