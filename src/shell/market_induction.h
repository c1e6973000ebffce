#pragma once
// The update prompt: when the server's app settings announce a newer version, the title shows a
// dialog leading to the store page, at most once per run. A forced update has no close button.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "shell/feedback_form.h"

namespace MG {

class ApplicationExtensions {
 public:
  // 1 when `target` is the newer version, -1 when older, 0 when equal; -2 when a part of either
  // is not a whole number. An empty version is older than any other.
  static int CompareVersion(std::string_view target, std::string_view compare);
};

}  // namespace MG

class MarketInduction : public platform::ComponentOf<MarketInduction> {
 public:
  // Set by the server's app settings (DataSet, prompt_data.cpp).
  static inline std::string ServerAppVer = "1.0.0";
  static inline std::string ServerAppMessage;
  static inline std::string ServerAppMessageEn;
  static inline std::string ServerAppTitle;
  static inline std::string ServerAppTitleEn;
  static inline int32_t ServerAppShow = 0;
  static inline int32_t ServerAppVerLower = 0;  // kept only
  static inline int32_t ServerAppForce = 0;
  // A web page with the update (record 1's `common`), offered where no app store takes the link.
  static inline std::string ServerAppWebPage;
  static inline bool ShowStart = false;        // new data arrived
  static inline bool ShowFlg = false;          // shown in this run
  static inline bool MarketUpdateFlg = false;  // an update is being offered

  // Stores the eight values and tells the dialog that new data arrived.
  static void DataSet(const std::string& serverAppVer, const std::string& serverAppMessage,
                      const std::string& serverAppMessageEn, const std::string& serverAppTitle,
                      const std::string& serverAppTitleEn, int32_t serverAppShow,
                      int32_t serverAppVerLower, int32_t serverAppForce);

  platform::Node* dialogObject = nullptr;
  platform::Node* closeButton = nullptr;
  platform::Node* yesButton = nullptr;
  platform::Text* titleText = nullptr;
  platform::Text* titleSubText = nullptr;

  // Looks for new data once per frame; the data may arrive while the screen is already open.
  void Update() override;
  // Opens the store page. Where nothing takes it, the dialog offers the server's web page instead,
  // or says why it cannot update here and lets the player go on, even from a forced update.
  void YesButton();
  void NoButton();
  void Remap(const platform::CopyContext& ctx) override;

  // Forgets that the prompt was shown in this run (tests).
  static void ResetRun();

 private:
  void NoStoreHere();
  bool webPageOffered_ = false;
};

// Builds the update dialog (hidden) into `canvas`; its component watches for new data.
MarketInduction* BuildMarketInduction(platform::Scene& s, platform::Node* canvas);

// What the title adds on top of its menu: the update prompt, the server's offer dialog and the
// contact button with its form (returned). The title screen calls it once while it is built.
ContactForm BuildTitlePrompts(platform::Scene& s, platform::Node* canvas);
