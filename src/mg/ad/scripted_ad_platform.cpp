/*
 * Plays both ad networks without loading or displaying anything: creations, loads and shows are
 * written as text lines to `calls`. For a banner or interstitial, the event sink goes into a Slot
 * shared by slots_ and the returned Ad, so the platform can still inspect the slot after the ad's
 * owner has destroyed it. The Fire functions answer through the stored sink, while Send goes by
 * the receiver name registered for the format.
 */
#include "mg/ad/scripted_ad_platform.h"

#include <fmt/format.h>

#include <algorithm>

namespace MG::Ad {

// Its destructor still writes to `calls` through the reference, so the platform must outlive the
// ads it hands out.
class ScriptedAdPlatform::Ad : public NetworkAd {
 public:
  Ad(ScriptedAdPlatform& owner, std::shared_ptr<Slot> slot) : owner_(owner), slot_(std::move(slot)) {}
  ~Ad() override {
    // The slot itself stays in slots_; this flag is what makes Fire and the Live counts pass over
    // it.
    slot_->alive = false;
    owner_.calls.push_back(slot_->kind + ".destroy");
  }
  void Load() override { owner_.calls.push_back(slot_->kind + ".load"); }
  void Show() override { owner_.calls.push_back(slot_->kind + ".show"); }
  void Hide() override { owner_.calls.push_back(slot_->kind + ".hide"); }

 private:
  ScriptedAdPlatform& owner_;
  std::shared_ptr<Slot> slot_;
};

std::unique_ptr<NetworkAd> ScriptedAdPlatform::CreateBanner(const std::string& unitId, int width,
                                                            AdPosition position, AdEventSink sink) {
  calls.push_back(fmt::format("banner.create {} {} {}", unitId, width,
                              position == AdPosition::Bottom ? "bottom" : "top"));
  auto slot = std::make_shared<Slot>(Slot{"banner", std::move(sink)});
  slots_.push_back(slot);
  return std::make_unique<Ad>(*this, slot);
}

std::unique_ptr<NetworkAd> ScriptedAdPlatform::CreateInterstitial(const std::string& unitId, AdEventSink sink) {
  calls.push_back(fmt::format("interstitial.create {}", unitId));
  auto slot = std::make_shared<Slot>(Slot{"interstitial", std::move(sink)});
  slots_.push_back(slot);
  return std::make_unique<Ad>(*this, slot);
}

void ScriptedAdPlatform::LoadRewardedVideo(const std::string& unitId, const std::string&,
                                           const std::vector<std::string>& testDeviceIds, AdEventSink sink) {
  std::string devices;
  // Each id brings its own leading space: unit "u" with ids "a" and "b" gives "rewarded.load u a
  // b", and no ids leave no trailing space.
  for (const std::string& d : testDeviceIds) devices += " " + d;
  calls.push_back(fmt::format("rewarded.load {}{}", unitId, devices));
  rewardedSink_ = std::move(sink);
}

void ScriptedAdPlatform::Preload(SecondNetworkFormat format) {
  calls.push_back(format == SecondNetworkFormat::Interstitial ? "second.preload interstitial"
                                                              : "second.preload rewarded");
}

void ScriptedAdPlatform::Show(SecondNetworkFormat format) {
  calls.push_back(format == SecondNetworkFormat::Interstitial ? "second.show interstitial"
                                                              : "second.show rewarded");
}

void ScriptedAdPlatform::SetEventReceiver(SecondNetworkFormat format, const std::string& objectName) {
  receivers[static_cast<int>(format)] = objectName;
  calls.push_back("second.receiver " + objectName);
}

bool ScriptedAdPlatform::Fire(const std::string& kind, AdEventKind event, const AdArgs& args) {
  // Newest first: with two live banners, the one created last gets the event.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    if ((*it)->kind != kind || !(*it)->alive) continue;
    // The sink may destroy the ad it reports for; keep the slot alive over the call.
    std::shared_ptr<Slot> slot = *it;
    AdEventSink sink = slot->sink;
    // An empty sink still gives true: the result says that a live ad was found, not that a handler
    // ran.
    if (sink) sink(event, args);
    return true;
  }
  return false;
}

bool ScriptedAdPlatform::FireBanner(AdEventKind kind, const AdArgs& args) { return Fire("banner", kind, args); }
bool ScriptedAdPlatform::FireInterstitial(AdEventKind kind, const AdArgs& args) {
  return Fire("interstitial", kind, args);
}
bool ScriptedAdPlatform::FireRewardedVideo(AdEventKind kind, const AdArgs& args) {
  if (!rewardedSink_) return false;
  // Called through a copy, because the handler may load the next video, which replaces
  // rewardedSink_ during the call.
  AdEventSink sink = rewardedSink_;
  sink(kind, args);
  return true;
}

bool ScriptedAdPlatform::Send(SecondNetworkFormat format, const std::string& message) {
  const std::string& name = receivers[static_cast<int>(format)];
  return !name.empty() && SendReceiverMessage(name, message);
}

int ScriptedAdPlatform::LiveBanners() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const auto& s) { return s->kind == "banner" && s->alive; }));
}
int ScriptedAdPlatform::LiveInterstitials() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const auto& s) { return s->kind == "interstitial" && s->alive; }));
}
// Compares whole lines, so "banner.create" does not match "banner.create unit 720 bottom".
bool ScriptedAdPlatform::Called(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace MG::Ad
