#include "common/review_text.h"

#include "common/localization.h"

namespace {

std::string Text(std::string_view key, std::string_view language) {
  return language.empty() ? Localization::GetText(key) : Localization::GetText(key, language);
}

void Replace(std::string& s, std::string_view name, std::string_view value) {
  for (size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + value.size()))
    s.replace(at, name.size(), value);
}

std::string PieceName(PieceType t, std::string_view language) {
  if (t == PieceType::Max) return "";
  return Text("review.piece" + std::to_string(static_cast<int>(t)), language);
}

const char* KeyOf(ReasonKind k) {
  switch (k) {
    case ReasonKind::AllowsMate: return "review.allowsMate";
    case ReasonKind::MissedMate: return "review.missedMate";
    case ReasonKind::HangingPiece: return "review.hanging";
    case ReasonKind::Fork: return "review.fork";
    case ReasonKind::Pin: return "review.pin";
    case ReasonKind::AllowsForcedMate: return "review.forcedMate";
    case ReasonKind::MissedPromotion: return "review.missedPromotion";
    case ReasonKind::MissedCapture: return "review.missedCapture";
    case ReasonKind::BetterMove: return "review.better";
    case ReasonKind::None: break;
  }
  return "";
}

}  // namespace

std::string ReasonText(const Reason& r, std::string_view language) {
  if (r.kind == ReasonKind::None) return "";
  std::string s = Text(KeyOf(r.kind), language);
  Replace(s, "{piece}", PieceName(r.piece, language));
  Replace(s, "{square}", rules::SquareName(r.square));
  Replace(s, "{by}", PieceName(r.by, language));
  Replace(s, "{bySquare}", rules::SquareName(r.bySquare));
  Replace(s, "{other}", PieceName(r.other, language));
  Replace(s, "{otherSquare}", rules::SquareName(r.otherSquare));
  Replace(s, "{reply}", r.reply);
  Replace(s, "{better}", r.better);
  // The tactic told, the better move follows when there is one to name.
  const bool namesBetter = r.kind == ReasonKind::MissedMate || r.kind == ReasonKind::MissedPromotion ||
                           r.kind == ReasonKind::MissedCapture || r.kind == ReasonKind::BetterMove;
  if (!namesBetter && !r.better.empty()) {
    std::string b = Text("review.better", language);
    Replace(b, "{better}", r.better);
    s += (language == "Japanese" || (language.empty() && Localization::MainLanguage() == "Japanese")) ? b : " " + b;
  }
  return s;
}

std::string MarkName(MoveMark mark, std::string_view language) {
  switch (mark) {
    case MoveMark::Inaccuracy: return Text("review.inaccuracy", language);
    case MoveMark::Mistake: return Text("review.mistake", language);
    case MoveMark::Blunder: return Text("review.blunder", language);
    case MoveMark::None: break;
  }
  return "";
}

std::string ReviewProblemText(const GameReview& review, std::string_view language) {
  if (review.GetState() != GameReview::State::Failed) return "";
  return Text(review.NoEngine() ? "review.noEngine" : "review.engineFailed", language);
}
