#pragma once
// Shell tests of the prompts: the world of ShellTest, plus the server's prompt settings put back
// after each test and an HTTP client that records what would be sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mg/general.h"
#include "mg/url.h"
#include "platform/http.h"
#include "platform/service.h"
#include "shell/market_induction.h"
#include "shell/rate_dialog.h"
#include "shell_fixture.h"

namespace prompt_test {

// Takes requests without a network: each ends at once, with a refusal or with `replyBody` when the
// test gave one, so what was asked for is left to look at.
class RecordingHttp : public platform::Http {
 public:
  std::vector<platform::HttpRequest> requests;
  std::string replyBody;

  std::unique_ptr<platform::HttpTransfer> Start(const platform::HttpRequest& request) override {
    requests.push_back(request);
    auto t = std::make_unique<Refused>();
    if (!replyBody.empty()) t->Answer(replyBody);
    return t;
  }
  void Poll() override {}
  int RunningCount() const override { return 0; }

 private:
  class Refused : public platform::HttpTransfer {
   public:
    bool IsDone() const override { return true; }
    const std::string& Error() const override { return error_; }
    const std::string& Body() const override { return body_; }
    long StatusCode() const override { return body_.empty() ? 0 : 200; }
    void Answer(std::string body) {
      error_.clear();
      body_ = std::move(body);
    }

   private:
    std::string error_ = "refused by the test";
    std::string body_;
  };
};

class PromptTest : public shell_test::ShellTest {
 protected:
  PromptTest() {
    MG::Url url;
    url._default._android._production = "http://127.0.0.1:9";
    MG::Url::SetInstance(url);
    MarketInduction::ResetRun();  // other suites may leave data that arrived
  }
  ~PromptTest() override {
    platform::FrameLoop::Main().Reset();
    MG::Url::SetInstance(std::nullopt);
    GeneralController::RateDialogShowCount = 3;
    GeneralController::RateDialogShowWin = 0;
    SecondRateDialog::ServerSecondRateUseFlg = 1;
    for (std::string* s : {&RateDialog::titleStringJP, &RateDialog::messageStringJP, &RateDialog::rateButtonStringJP,
                           &RateDialog::laterButtonStringJP, &RateDialog::refuseButtonStringJP,
                           &RateDialog::titleStringUS, &RateDialog::messageStringUS, &RateDialog::rateButtonStringUS,
                           &RateDialog::laterButtonStringUS, &RateDialog::refuseButtonStringUS}) {
      s->clear();
    }
    MarketInduction::ResetRun();
    MarketInduction::DataSet("1.0.0", "", "", "", "", 0, 0, 0);
    MarketInduction::ShowStart = false;
  }

  // Clicks the button at `path` below the node named `root`.
  void ClickIn(std::string_view root, std::string_view path) {
    platform::Node* r = Find(root);
    ASSERT_NE(r, nullptr) << root;
    platform::Node* n = r->Find(path);
    ASSERT_NE(n, nullptr) << root << "/" << path;
    auto* b = n->GetComponent<platform::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->Click();
  }
  std::string TextIn(std::string_view root, std::string_view path) {
    platform::Node* r = Find(root);
    platform::Node* n = r ? r->Find(path) : nullptr;
    if (!n) return "<missing>";
    auto* t = n->GetComponentInChildren<platform::Text>(true);
    return t ? t->text : "<no text>";
  }
  // Lets closing animations run out.
  void Settle() { world.Step(60); }

  RecordingHttp http;
  platform::ScopedService<platform::Http> httpService{&http};
};

}  // namespace prompt_test
