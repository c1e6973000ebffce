/*
 * Turns a review's results into sentences for the player, in the language passed in or the current
 * one when that is empty. A reason's kind picks a text key, the looked-up template gets its
 * placeholders filled with pieces, squares and moves, and a sentence naming the better move may
 * follow. An empty string means there is nothing to say: no reason, no mark, or a review that has
 * not failed.
 */
#include "common/review_text.h"

#include "common/localization.h"
#include "platform/engine_channel.h"

namespace {

// The key ends in the enum's number, so value 2 reads "review.piece2"; reordering PieceType
// without renumbering the texts would name the wrong pieces. Max stands for no piece here and
// gives "".
std::string PieceName(PieceType t, std::string_view language) {
  if (t == PieceType::Max) return "";
  return TextIn("review.piece" + std::to_string(static_cast<int>(t)), language);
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
  std::string s = TextIn(KeyOf(r.kind), language);
  // The fields are filled in whatever the kind, so a template may use whichever placeholders its
  // wording needs.
  FillIn(s, "{piece}", PieceName(r.piece, language));
  FillIn(s, "{square}", rules::SquareName(r.square));
  FillIn(s, "{by}", PieceName(r.by, language));
  FillIn(s, "{bySquare}", rules::SquareName(r.bySquare));
  FillIn(s, "{other}", PieceName(r.other, language));
  FillIn(s, "{otherSquare}", rules::SquareName(r.otherSquare));
  FillIn(s, "{reply}", r.reply);
  FillIn(s, "{better}", r.better);
  // The tactic told, the better move follows when there is one to name.
  const bool namesBetter = r.kind == ReasonKind::MissedMate || r.kind == ReasonKind::MissedPromotion ||
                           r.kind == ReasonKind::MissedCapture || r.kind == ReasonKind::BetterMove;
  if (!namesBetter && !r.better.empty()) {
    std::string b = TextIn("review.better", language);
    FillIn(b, "{better}", r.better);
    // Japanese sentences join without a space. A named language decides alone; the main language
    // counts only when none is named.
    s += (language == "Japanese" || (language.empty() && Localization::MainLanguage() == "Japanese")) ? b : " " + b;
  }
  return s;
}

std::string MarkName(MoveMark mark, std::string_view language) {
  switch (mark) {
    case MoveMark::Inaccuracy: return TextIn("review.inaccuracy", language);
    case MoveMark::Mistake: return TextIn("review.mistake", language);
    case MoveMark::Blunder: return TextIn("review.blunder", language);
    case MoveMark::None: break;
  }
  return "";
}

std::string ReviewProblemText(const GameReview& review, std::string_view language) {
  if (review.GetState() != GameReview::State::Failed) return "";
  // An engine that cannot be started any more (the browser's that failed to load) is none at all.
  if (!review.NoEngine() && platform::CurrentEngineStarter()) return TextIn("review.engineFailed", language);
  return NoEngineText(language);
}

std::string NoEngineText(std::string_view language) {
  // A browser has nothing to install: its engine could not be loaded.
  return TextIn(platform::EngineRunsInBrowser() ? "review.noEngineBrowser" : "review.noEngine", language);
}
