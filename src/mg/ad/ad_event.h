#pragma once
// Ad state and ad events of the in-house ad module.
//
// Listeners are held by weak reference (AdEventRef): a listener that has gone away is dropped
// from a list the next time an event passes, and never called.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lifetime.h"
#include "platform/scene/node.h"

namespace MG::Ad {

enum class AdStatus : int32_t { None = 0, Loading = 1, FailedToLoad = 2, Loaded = 3, Show = 4 };

const char* AdStatusName(AdStatus s);

// The arguments of one event, as the networks hand them over.
using AdArgs = std::vector<std::any>;

// The reward record of the first network's rewarded video.
struct Reward {
  std::string type;
  double amount = 0.0;
};

class IAdEvent;

class AdEventRef {
 public:
  AdEventRef() = default;
  AdEventRef(IAdEvent* e);  // NOLINT: lists are written as {launcher, listener}
  IAdEvent* Get() const;
  explicit operator bool() const { return Get() != nullptr; }

 private:
  platform::WeakRef<IAdEvent> ref_;
};

using AdEventList = std::vector<AdEventRef>;

class IAdEvent {
 public:
  IAdEvent() = default;
  // A copy is a listener of its own.
  IAdEvent(const IAdEvent&) {}
  IAdEvent& operator=(const IAdEvent&) { return *this; }
  virtual ~IAdEvent() = default;

  virtual void OnAdLoaded(const AdArgs& args) = 0;
  virtual void OnAdFailedToLoad(const AdArgs& args) = 0;
  virtual void OnAdOpening(const AdArgs& args) = 0;
  virtual void OnAdClosed(const AdArgs& args) = 0;
  virtual void OnAdLeavingApplication(const AdArgs& args) = 0;
  virtual void OnAdRewarded(const AdArgs& args) = 0;

 private:
  friend class AdEventRef;
  platform::Lifetime<IAdEvent> life_{this};
};

// Passes one event to every listener of `list`, from the last to the first. Listeners that have
// gone are removed; an error thrown by one listener is logged and the others still hear it.
// A listener may change the list while it runs: the visit works on the list as it was.
void ExecuteEvent(AdEventList& list, const std::function<void(IAdEvent&)>& event);

// The six events as callables for ExecuteEvent.
enum class AdEventKind : int32_t {
  Loaded = 0,
  FailedToLoad = 1,
  Opening = 2,
  Closed = 3,
  LeavingApplication = 4,
  Rewarded = 5,
};
const char* AdEventKindName(AdEventKind k);
void Raise(IAdEvent& target, AdEventKind kind, const AdArgs& args);
void RaiseAll(AdEventList& list, AdEventKind kind, const AdArgs& args);

// A screen component that listens to ad events; placements derive from AdEventBaseOf<T>.
class AdEventBase : public platform::Component, public IAdEvent {
 public:
  AdEventBase() = default;
  AdEventBase(const AdEventBase& o) : platform::Component(o), IAdEvent(o) {}
};

template <class T>
class AdEventBaseOf : public AdEventBase {
 public:
  std::unique_ptr<platform::Component> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

}  // namespace MG::Ad
