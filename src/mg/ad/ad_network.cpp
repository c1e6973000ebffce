#include "mg/ad/ad_network.h"

#include "mg/ad/ad_views.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/service.h"

namespace MG::Ad {
namespace {

// A first-network ad that never fills. Its pending report dies with it.
class NoFillAd : public NetworkAd {
 public:
  NoFillAd(std::string what, AdEventSink sink) : what_(std::move(what)), sink_(std::move(sink)) {}
  void Load() override {
    // Cancels a report still waiting, so loading twice in a row yields one failure, not two.
    routines_.StopAll();
    routines_.Start(Report(what_, sink_));
  }
  void Show() override {}

 private:
  // Static and with its own copies, because the banner and interstitial views drop this ad while
  // the sink runs, and its members go with it.
  static platform::Routine Report(std::string what, AdEventSink sink) {
    // Reporting at once would make the view destroy the ad while its Load is still on the stack.
    co_await platform::NextFrame{};
    platform::Log("MG.Ad : {} : この環境に広告はありません (no fill)", what);
    if (sink) sink(AdEventKind::FailedToLoad, AdArgs{std::string("no fill")});
  }
  std::string what_;
  AdEventSink sink_;
  platform::RoutineScope routines_;
};

// Takes the strings by value, since the caller's may be gone when the routine resumes.
platform::Routine SendLater(std::string objectName, std::string message) {
  co_await platform::NextFrame{};
  SendReceiverMessage(objectName, message);
}

}  // namespace

bool SendReceiverMessage(const std::string& objectName, const std::string& message) {
  platform::Node* node = platform::Scene::Main().Find(objectName);
  SecondNetworkReceiver* receiver = node ? node->GetComponent<SecondNetworkReceiver>() : nullptr;
  if (!receiver) {
    platform::Log("MG.Ad : 受け手 {} が見つかりません : {}", objectName, message);
    return false;
  }
  // Runs the listeners directly, before this function returns.
  receiver->OnMessage(message);
  return true;
}

std::unique_ptr<NetworkAd> DesktopAdPlatform::CreateBanner(const std::string&, int, AdPosition,
                                                           AdEventSink sink) {
  return std::make_unique<NoFillAd>("banner", std::move(sink));
}

std::unique_ptr<NetworkAd> DesktopAdPlatform::CreateInterstitial(const std::string&, AdEventSink sink) {
  return std::make_unique<NoFillAd>("interstitial", std::move(sink));
}

void DesktopAdPlatform::LoadRewardedVideo(const std::string&, const std::string&,
                                          const std::vector<std::string>&, AdEventSink sink) {
  // The sink is passed as a parameter, which the coroutine frame keeps. A capture would live in
  // the temporary lambda and be gone after the first suspension.
  routines_.Start([](AdEventSink s) -> platform::Routine {
    co_await platform::NextFrame{};
    platform::Log("MG.Ad : rewarded video : この環境に広告はありません (no fill)");
    if (s) s(AdEventKind::FailedToLoad, AdArgs{std::string("no fill")});
  }(std::move(sink)));
}

void DesktopAdPlatform::Initialize() { platform::Log("MG.Ad : 二つ目の広告ネットワークはこの環境にありません"); }

void DesktopAdPlatform::Preload(SecondNetworkFormat format) {
  const auto i = static_cast<size_t>(format);
  const std::string& name = receivers_[i];
  // With no receiver registered for the format, there is nobody to tell.
  if (name.empty()) return;
  routines_.Start(SendLater(name, format == SecondNetworkFormat::Interstitial ? "LOADINTERFAILED"
                                                                              : "LOADREWARDEDFAILED"));
}

void DesktopAdPlatform::SetEventReceiver(SecondNetworkFormat format, const std::string& objectName) {
  // The format's value is the index: Interstitial uses slot 0, RewardedVideo slot 1.
  receivers_[static_cast<size_t>(format)] = objectName;
}

AdPlatform& CurrentAdPlatform() {
  // Looked up on each call, so a service installed later takes over from the desktop platform.
  if (AdPlatform* p = platform::Service<AdPlatform>::TryGet()) return *p;
  static DesktopAdPlatform desktop;
  return desktop;
}

}  // namespace MG::Ad
