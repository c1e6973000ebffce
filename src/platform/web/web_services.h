#pragma once
// The browser's link handler, device facts and clipboard.
#include <memory>
#include <string>
#include <string_view>

#include "platform/clipboard.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/links.h"

namespace platform {

// Web pages and mail links open through window.open in a new tab; store links are refused (no
// browser has a handler for them), as is every other scheme.
class WebLinkHandler : public LinkHandler {
 public:
  bool OpenLink(std::string_view url) override;
};

// The system clipboard through the page. Writing hands the text to the browser (it wants the
// touch that asked for it to be recent; the older copy command where the clipboard API is
// missing). Reading can only be asked for, with the answer coming later, so GetText gives the
// text seen last (copied here, pasted into the page, or read when last asked) and asks again for
// the next time; the first ask may bring the browser's own permission question.
class WebClipboard : public Clipboard {
 public:
  bool SetText(std::string_view text) override;
  std::string GetText() override;
  // Asks the browser and waits for it: the text as it is now, or why it was refused.
  void ReadText(ReadDone done) override;
};

// Exported files go to the player as a download, or through the share sheet where there is one.
class WebFileOffer : public FileOffer {
 public:
  bool Offer(std::string_view name, std::string_view text, std::string_view mimeType, std::string* why) override;
};

// The browser's language, its platform, and an identifier made once for this browser.
class WebDevice : public AppDevice {
 public:
  std::string SystemLanguage() override;
  std::string DeviceModel() override;
  std::string OperatingSystem() override;
  // 32 random hex digits made on the first visit and kept in local storage.
  std::string DeviceIdentifier() override;
  SafeArea ScreenSafeArea() override { return {0, 0, width_, height_}; }
  bool CanQuit() override { return false; }

 private:
  std::string id_;
};

}  // namespace platform
