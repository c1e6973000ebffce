#pragma once
// The desktop clipboard through SDL (the window's video subsystem must be up).
#include "platform/clipboard.h"

namespace platform {

class SdlClipboard : public Clipboard {
 public:
  bool SetText(std::string_view text) override;
  std::string GetText() override;
};

}  // namespace platform
