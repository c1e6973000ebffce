#pragma once
// The quit dialog of the title screen. The server may add a link button to it: its stored
// settings arrive with the app settings (prompt_data.cpp); the dialog reads them each time it is
// shown.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/ui/ui.h"

class ExitDialog : public platform::ComponentOf<ExitDialog> {
 public:
  static constexpr float SideNormalPosition = 150;
  static constexpr float SideUsePosition = 210;
  static constexpr float SideNormalSize = 220;
  static constexpr float SideUseSize = 175;

  // Stored by the server's app settings (prompt_data.cpp), keys "<name>Save".
  static int32_t ServerUrlButtonUse2();
  static void SetServerUrlButtonUse2(int32_t value);
  static std::string ServerButtonTitleString2();
  static void SetServerButtonTitleString2(const std::string& value);
  static std::string ServerButtonTitleStringEN2();
  static void SetServerButtonTitleStringEN2(const std::string& value);
  static std::string ServerButtonUrlString2();
  static void SetServerButtonUrlString2(const std::string& value);

  // Working values, taken from the stored ones each time the dialog is shown.
  static inline int32_t ServerUrlButtonUse = 0;
  static inline std::string ServerButtonTitleString;
  static inline std::string ServerButtonTitleStringEn;
  static inline std::string ServerButtonUrlString;

  platform::Text* buttonText = nullptr;
  platform::Node* urlButton = nullptr;
  platform::Node* leftButton = nullptr;
  platform::Node* rightButton = nullptr;

  void OnShow() override;
  void UrlButtonOpen();
  void Remap(const platform::CopyContext& ctx) override;

  // The lists a stored setting holds, split at "●" (U+25CF); an empty text gives none.
  static std::vector<std::string> SplitList(const std::string& stored);
};

