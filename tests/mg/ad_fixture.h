/*
 * Gives the ad tests one starting state and the helpers to build a placement on it. AdTest
 * installs a scripted ad platform and a seeded random source as services, resets the scene and the
 * module's static state, and points the settings at the loopback server. A test then either runs
 * Initialize against that server or sets a finished configuration with UseConfiguration. Events
 * fired on ads_ pass through the views and launchers to Recorder objects, which write them to the
 * shared list heard_ in order of arrival.
 */
#pragma once
// The ad module under test: the loopback server as the ad configuration service, the scripted
// ad platform in place of the networks, a seeded random source, and a clean module state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mg/ad/ad_event.h"
#include "mg/ad/ad_launcher.h"
#include "mg/ad/ad_manager.h"
#include "mg/ad/ad_views.h"
#include "mg/ad/scripted_ad_platform.h"
#include "mg/mg_fixture.h"
#include "platform/random.h"
#include "platform/scene/scene.h"

namespace adtest {

using MG::Ad::AdArgs;
using MG::Ad::AdEventKind;

// Writes down every event it hears, as "<name>:<event>".
class Recorder : public MG::Ad::IAdEvent {
 public:
  // The list is borrowed, not owned, so it must outlive the recorder. Several recorders may share
  // one list, which is how the order between listeners is checked.
  Recorder(std::vector<std::string>* out, std::string name) : out_(out), name_(std::move(name)) {}
  void OnAdLoaded(const AdArgs& a) override { Note("Loaded", a); }
  void OnAdFailedToLoad(const AdArgs& a) override { Note("FailedToLoad", a); }
  void OnAdOpening(const AdArgs& a) override { Note("Opening", a); }
  void OnAdClosed(const AdArgs& a) override { Note("Closed", a); }
  void OnAdLeavingApplication(const AdArgs& a) override { Note("LeavingApplication", a); }
  void OnAdRewarded(const AdArgs& a) override {
    Note("Rewarded", a);
    // Keeps the values of the latest reward only; an earlier reward is overwritten.
    rewardArgs = a;
  }
  AdArgs rewardArgs;

 private:
  void Note(const char* what, const AdArgs&) { out_->push_back(name_ + ":" + what); }
  std::vector<std::string>* out_;
  std::string name_;
};

// The defaults make an active entry with no language filter, so a test names just what matters to
// it.
inline MG::Ad::AdParameter Entry(int id, int spot, int type, int percent, std::string language = "",
                                 bool active = true) {
  MG::Ad::AdParameter p;
  p.id = id;
  p.spot = spot;
  p.type = type;
  p.percent = percent;
  p.active = active;
  p.language = std::move(language);
  return p;
}

class AdTest : public mgtest::MgTest {
 protected:
  AdTest() : adService_(&ads_), randomService_(&random_) {
    // The scene and the module's statics outlive a test, so both are cleared before the new
    // settings go in.
    platform::Scene::Main().Reset();
    MG::Ad::AdManager::Reset();
    MG::Ad::AdManager settings;
    settings._url = server_.Base();
    MG::Ad::AdManager::SetInstance(settings);
  }
  // The scene is emptied here, while the scripted services are still installed, because members
  // are destroyed after this body has run.
  ~AdTest() override {
    MG::Ad::AdManager::Reset();
    MG::Ad::AdManager::SetInstance(std::nullopt);
    platform::Scene::Main().Reset();
  }

  // Returns the live settings by reference, so changes must be made before Initialize to have an
  // effect on the start.
  MG::Ad::AdManager& Settings() { return MG::Ad::AdManager::Instance(); }
  // The configuration settled at once, without a server.
  void UseConfiguration(std::vector<MG::Ad::AdParameter> list) {
    MG::Ad::AdManager::AdView = MG::Ad::AdInformation{std::move(list)};
    MG::Ad::AdManager::AdStatus = MG::Ad::AdStatus::Loaded;
  }
  // A launcher of `spot` on a fresh node.
  MG::Ad::AdLauncher* MakeLauncher(int spot, std::vector<std::shared_ptr<MG::Ad::AdViewBase>> views) {
    platform::Node* n = platform::Scene::Main().CreateNode("Launcher " + std::to_string(spot));
    auto* l = n->AddComponent<MG::Ad::AdLauncher>();
    l->_spot = spot;
    // Views are shared pointers, so a test can keep its own handle and look at a view's status
    // afterwards.
    l->_adViewList = std::move(views);
    return l;
  }
  bool Settled() { return MG::Ad::AdManager::AdStatus != MG::Ad::AdStatus::Loading; }

  // Order matters: each service object is declared before the scope that installs it, and so is
  // destroyed after that scope has ended.
  MG::Ad::ScriptedAdPlatform ads_;
  platform::ScopedService<MG::Ad::AdPlatform> adService_;
  platform::Random random_{20240601};
  platform::ScopedService<platform::Random> randomService_;
  std::vector<std::string> heard_;
};

}  // namespace adtest
