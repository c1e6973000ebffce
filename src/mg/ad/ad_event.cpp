/*
 * Delivers ad events to listeners that may disappear at any time. RaiseAll wraps Raise, which maps
 * a kind to its handler, and passes it to ExecuteEvent, which walks the list and afterwards drops
 * dead entries. The name functions return an empty text for a value outside their enum.
 */
#include "mg/ad/ad_event.h"

#include <algorithm>
#include <exception>

#include "platform/log.h"

namespace MG::Ad {

const char* AdStatusName(AdStatus s) {
  switch (s) {
    case AdStatus::None: return "None";
    case AdStatus::Loading: return "Loading";
    case AdStatus::FailedToLoad: return "FailedToLoad";
    case AdStatus::Loaded: return "Loaded";
    case AdStatus::Show: return "Show";
  }
  return "";
}

const char* AdEventKindName(AdEventKind k) {
  switch (k) {
    case AdEventKind::Loaded: return "OnAdLoaded";
    case AdEventKind::FailedToLoad: return "OnAdFailedToLoad";
    case AdEventKind::Opening: return "OnAdOpening";
    case AdEventKind::Closed: return "OnAdClosed";
    case AdEventKind::LeavingApplication: return "OnAdLeavingApplication";
    case AdEventKind::Rewarded: return "OnAdRewarded";
  }
  return "";
}

AdEventRef::AdEventRef(IAdEvent* e) {
  // A null listener leaves the reference empty, and ExecuteEvent skips and removes it like one
  // that has gone.
  if (e) ref_ = e->life_.Ref();
}

IAdEvent* AdEventRef::Get() const { return ref_.Get(); }

void ExecuteEvent(AdEventList& list, const std::function<void(IAdEvent&)>& event) {
  const AdEventList snapshot = list;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    // Looked up at its own turn, so a listener destroyed by an earlier one in this pass is
    // skipped.
    IAdEvent* listener = it->Get();
    if (!listener) continue;
    try {
      event(*listener);
    } catch (const std::exception& e) {
      platform::Log("MG.Ad : 広告イベントの受け手でエラー : {}", e.what());
    } catch (...) {
      platform::Log("MG.Ad : 広告イベントの受け手でエラー");
    }
  }
  // Prunes the live list, not the snapshot, so entries added by a listener survive. The list
  // itself must therefore still exist after the last handler returns.
  list.erase(std::remove_if(list.begin(), list.end(), [](const AdEventRef& r) { return !r; }),
             list.end());
}

void Raise(IAdEvent& target, AdEventKind kind, const AdArgs& args) {
  switch (kind) {
    case AdEventKind::Loaded: target.OnAdLoaded(args); break;
    case AdEventKind::FailedToLoad: target.OnAdFailedToLoad(args); break;
    case AdEventKind::Opening: target.OnAdOpening(args); break;
    case AdEventKind::Closed: target.OnAdClosed(args); break;
    case AdEventKind::LeavingApplication: target.OnAdLeavingApplication(args); break;
    case AdEventKind::Rewarded: target.OnAdRewarded(args); break;
  }
}

void RaiseAll(AdEventList& list, AdEventKind kind, const AdArgs& args) {
  ExecuteEvent(list, [&](IAdEvent& e) { Raise(e, kind, args); });
}

}  // namespace MG::Ad
