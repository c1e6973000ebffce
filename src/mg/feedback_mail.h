#pragma once
// The feedback mail: a subject, a body with the player's category and the diagnostic lines, and
// the mail link that hands them to the device's mail app. Nothing is sent from here.
#include <optional>
#include <string>
#include <string_view>

namespace MG::FeedBack {

inline constexpr std::string_view CAUTION_STATEMENT_BAR = "---------";
inline constexpr std::string_view NEW_LINE_STRING = "\n";

// Percent-encodes every byte that is not an unreserved URI character (A-Z a-z 0-9 - . _ ~), so
// that no text can add a header, a recipient or a line of its own to the link.
std::string EscapeDataString(std::string_view text);

// The mail account typed by the player, completed with the service's domain: nullopt when it
// cannot be (empty, the hint text itself, or nothing before the "@"). A full address keeps only
// its part before the first "@", so completing twice does not double the domain.
std::optional<std::string> CompleteAccount(std::string_view input, std::string_view hint, std::string_view domain);

struct MailFacts {
  std::string description;  // of the chosen category
  std::string cautionText;  // the line asking to leave the diagnostics alone
  std::string account;      // completed address
  std::string publicId;
  std::string generateId;
  std::string appVersion;
  std::string operatingSystem;
  std::string deviceModel;
  std::string language;  // English name of the system language
};

std::string ComposeBody(const MailFacts& facts);

// "mailto:" + address + "?subject=" + subject + "&body=" + body, each part percent-encoded (the
// address around its "@").
std::string MailLink(std::string_view address, std::string_view subject, std::string_view body);

}  // namespace MG::FeedBack
