#pragma once
// The server's offer dialog: title, message, an accept and a decline button. When its screen opens
// it judges its spot against the offer list (fetched once per run) and shows the chosen offer;
// accepting opens the offer's link.
#include <memory>

#include "mg/incentive.h"
#include "platform/lifetime.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class IncentiveManager2 : public MG::IncentiveController {
 public:
  static constexpr int TitleSpot = 1;  // the title screen

  platform::Node* incentiveDialog = nullptr;
  platform::Text* titleText = nullptr;
  platform::Text* messageText = nullptr;
  platform::Text* yesButtonText = nullptr;
  platform::Text* noButtonText = nullptr;

  IncentiveManager2() = default;
  IncentiveManager2(const IncentiveManager2& o);
  std::unique_ptr<platform::Component> Clone() const override { return std::make_unique<IncentiveManager2>(*this); }

  void Start() override;
  void Yes();
  void No();
  void Remap(const platform::CopyContext& ctx) override;

  // Judges and, when an offer was chosen, fills the dialog and opens it.
  bool JudgeAndShow();

 private:
  // Lets a reply that comes after the screen closed find nothing to fill.
  platform::Lifetime<IncentiveManager2> life_{this};
};

// Builds the offer dialog (hidden) for `spot` into `canvas`.
IncentiveManager2* BuildIncentiveDialog(platform::Scene& s, platform::Node* canvas, int spot);
