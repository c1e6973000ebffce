/*
 * Turns a player's complaint and the device facts into text that can travel inside a mailto link.
 * CompleteAccount settles the address to quote, ComposeBody lays out the plain body, and MailLink
 * escapes the parts through EscapeDataString. The functions keep no state, so escaping happens
 * only in MailLink and the body must reach it unescaped, or its percent signs would be encoded
 * twice.
 */
#include "mg/feedback_mail.h"

namespace MG::FeedBack {

std::string EscapeDataString(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: each byte becomes three characters, so the string does not have to grow in the
  // loop.
  out.reserve(text.size() * 3);
  // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F; byte 0xE3 becomes "%E3", a
  // newline "%0A".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(Hex[c >> 4]);
      out.push_back(Hex[c & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> CompleteAccount(std::string_view input, std::string_view hint, std::string_view domain) {
  if (input.empty() || input == hint) return std::nullopt;
  const size_t at = input.find('@');
  if (at == 0) return std::nullopt;
  if (at != std::string_view::npos) input = input.substr(0, at);
  return std::string(input) + "@" + std::string(domain);
}

std::string ComposeBody(const MailFacts& f) {
  const std::string nl(NEW_LINE_STRING);
  std::string body;
  body += f.description + nl + nl;
  body += std::string(CAUTION_STATEMENT_BAR) + f.cautionText + std::string(CAUTION_STATEMENT_BAR) + nl + nl;
  body += "Gmail    : " + f.account + nl;
  body += f.publicId.empty() ? "ID       : null " + nl : "ID       : " + f.publicId + nl;
  body += "UserID   : " + f.generateId + nl;
  body += "Ver      : " + f.appVersion + nl;
  body += "OS       : " + f.operatingSystem + nl;
  body += "Device   : " + f.deviceModel + nl;
  body += "Language : " + f.language + nl;
  return body;
}

std::string MailLink(std::string_view address, std::string_view subject, std::string_view body) {
  std::string to;
  // The last "@" separates the domain, so an earlier one is escaped: "a@b@c" becomes "a%40b@c".
  const size_t at = address.rfind('@');
  if (at == std::string_view::npos) {
    to = EscapeDataString(address);
  } else {
    to = EscapeDataString(address.substr(0, at)) + "@" + EscapeDataString(address.substr(at + 1));
  }
  return "mailto:" + to + "?subject=" + EscapeDataString(subject) + "&body=" + EscapeDataString(body);
}

}  // namespace MG::FeedBack
