#pragma once
// Opening links with the system: web pages (http, https), mail (mailto) and the app store's page
// (market, only where the desktop has a handler for it). Everything else is refused.
//   platform::CurrentLinkHandler().OpenLink("https://...");
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class LinkKind { Refused = 0, Web, Mail, Market };

// What a link is by its scheme (case-insensitive). A bare path, an empty text, "file:",
// "javascript:" and any other scheme are Refused, as is a text with a NUL byte in it.
LinkKind ClassifyLink(std::string_view url);

class LinkHandler {
 public:
  virtual ~LinkHandler() = default;
  // True when the link was handed to the system; false when it was refused or nothing could take
  // it (a log line says which).
  virtual bool OpenLink(std::string_view url) = 0;
  // Whether a link of this kind could open here at all (a store page needs a store), so that
  // what cannot be followed is not offered.
  virtual bool CanOpen(LinkKind kind) { return kind == LinkKind::Web || kind == LinkKind::Mail; }
};

// Hands links to xdg-open, started directly with an argument vector (no shell sees the link).
class DesktopLinkHandler : public LinkHandler {
 public:
  // The programs used; tests point these at scripts of their own.
  struct Programs {
    std::string opener = "xdg-open";
    std::string mimeQuery = "xdg-mime";  // asked: query default x-scheme-handler/market
  };

  DesktopLinkHandler() : DesktopLinkHandler(Programs{}) {}
  explicit DesktopLinkHandler(Programs programs) : programs_(std::move(programs)) {}
  ~DesktopLinkHandler() override;
  DesktopLinkHandler(const DesktopLinkHandler&) = delete;
  DesktopLinkHandler& operator=(const DesktopLinkHandler&) = delete;

  bool OpenLink(std::string_view url) override;
  bool CanOpen(LinkKind kind) override;

  // Whether the desktop has a handler for store links (asked once, then remembered).
  bool HasMarketHandler();
  // Waits for every opener started so far to finish (tests, shutdown).
  void WaitForStarted();

 private:
  void ReapFinished();

  Programs programs_;
  std::optional<bool> marketHandler_;
  std::vector<pid_t> children_;
};

// Records the links it is given and opens nothing (tests, headless runs). It applies the same
// scheme rules; store links are taken while `acceptMarket` is true.
class RecordingLinkHandler : public LinkHandler {
 public:
  bool OpenLink(std::string_view url) override;
  bool CanOpen(LinkKind kind) override { return kind == LinkKind::Market ? acceptMarket : LinkHandler::CanOpen(kind); }

  bool acceptMarket = true;
  std::vector<std::string> opened;
  std::vector<std::string> refused;
};

// The installed Service<LinkHandler>, else a process-wide RecordingLinkHandler (nothing opens
// until a backend installs a real handler).
LinkHandler& CurrentLinkHandler();

}  // namespace platform
