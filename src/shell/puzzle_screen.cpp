/*
 * Lets the player solve chess puzzles by tap, drag or typed move. Each of these ways ends in Play,
 * which asks the session for a verdict, picks the text and sets what the board shows. The session
 * holds the real state of the puzzle, while shown_ is only the position on the board and can
 * differ from it, as after a wrong move or while a solution is played out. Update counts frames
 * for the delayed reply and for the solution's moves. Finish records a result once per puzzle, and
 * Draw rebuilds the whole board from the current fields, so a change to them shows only after
 * Draw.
 */
#include "shell/puzzle_screen.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/localization.h"
#include "common/review_text.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/service.h"
#include "platform/store.h"
#include "puzzles/themes.h"
#include "review/reasons.h"
#include "shell/panel_kit.h"
#include "shell/screens.h"
#include "view/board_keys.h"

using namespace platform;
using namespace shell_style;
using panel_kit::InLandscapeButton;

namespace {

// Counted in calls of Update, not in time. ShowSolution uses half of it, 15, before its first move
// and the full 30 between the later ones.
constexpr int ReplyFrames = 30;  // the defender answers half a second after a move
constexpr Color HintColor = Color::Rgb(120, 80, 200, 150);
constexpr Color WrongArrow = Color::Rgb(190, 40, 30, 210);
constexpr Color RightArrow = Color::Rgb(46, 140, 80, 210);
constexpr Color EntryError = Color::Rgb(255, 170, 150);

// Takes the text by value and returns it, so calls can be nested to fill several placeholders, as
// Draw does for {r} and {s}.
std::string Filled(std::string text, std::string_view name, const std::string& value) {
  FillIn(text, name, value);
  return text;
}

// The local date with leading zeros, such as 2024-03-07. Daily picks its puzzle by this string and
// Finish records the result with it, so both must keep using the same form.
std::string Today() {
  const LocalDateTime d = CurrentClock().Now();
  return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day);
}

// An empty theme stands for no filter, which is why it has a text key of its own.
std::string ThemeName(const std::string& theme) {
  return theme.empty() ? Localization::GetText("puzzle.allThemes") : Localization::GetText("puzzle.theme." + theme);
}

// A null button, or a node without a Button, is passed over and the handler dropped.
void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

}  // namespace

// --- the trainer -----------------------------------------------------------------------------------

void PuzzleScreen::Start(const puzzles::Puzzle& p, bool daily) {
  // Only the address is kept, so the puzzle must stay where it is for as long as it is on the
  // screen; changing the set meanwhile could leave puzzle_ dangling.
  puzzle_ = &p;
  daily_ = daily;
  recorded_ = false;
  session_.emplace(p);
  selected_ = rules::NoSquare;
  // Below zero means that nothing is pending. Without this, a reply still counting down from the
  // puzzle before would be played in the new session.
  replyIn_ = showIn_ = -1;
  toShow_.clear();
  refutation_.reset();
  shown_ = p.start;
  Say(Localization::GetText(p.start.WhiteToMove() ? "puzzle.toMoveWhite" : "puzzle.toMoveBlack"));
  Draw();
}

void PuzzleScreen::Next() {
  // The counter goes up with every request, even one that finds no puzzle.
  const puzzles::Puzzle* p = puzzles::NextPuzzle(set, progress_, theme_, picks_++);
  if (!p) {
    Say(Localization::GetText(set.empty() ? "puzzle.missing" : "puzzle.none"));
    return;
  }
  Start(*p, false);
}

void PuzzleScreen::Daily() {
  // With no puzzle for the day, the one on the board stays as it is.
  if (const puzzles::Puzzle* p = puzzles::DailyPuzzle(set, Today())) Start(*p, true);
}

void PuzzleScreen::CycleTheme() {
  const std::vector<std::string>& all = puzzles::AllThemes();
  const auto it = std::find(all.begin(), all.end(), theme_);
  // Steps through the list with "no filter" as an extra stop at the end: for themes A and B the
  // order is empty, A, B, empty. The empty string is not found in the list and so leads to the
  // first entry, which means the list must not be empty.
  theme_ = it == all.end() ? all.front() : std::next(it) == all.end() ? std::string() : *std::next(it);
  if (themeText) themeText->text = ThemeName(theme_);
  Next();
}

void PuzzleScreen::Hint() {
  if (!session_ || !session_->SolverToMove()) return;
  session_->Hint();
  Draw();
}

void PuzzleScreen::ShowSolution() {
  // Refused once the puzzle is solved, but still open after a wrong move, when the session is
  // finished and failed.
  if (!session_ || (session_->Finished() && !session_->Failed())) return;
  toShow_ = session_->PlaySolution();
  // Played out from the puzzle's position, one move at a time.
  shown_ = puzzle_->start;
  showIn_ = ReplyFrames / 2;
  // Draw takes its arrow and last-move squares from the refutation, which do not belong to the
  // position now shown.
  refutation_.reset();
  // After a wrong move the result is already recorded, and this call then changes nothing.
  Finish();
  Say(Localization::GetText("puzzle.shown"));
  Draw();
}

// Finds the reply that best shows why a move was wrong: a mate at once if there is one, otherwise
// the most valuable capture. Equal captures leave the first one found, and with neither mate nor
// capture the result is empty.
std::optional<rules::Move> PuzzleScreen::Refutation(const rules::Position& p) const {
  const rules::MoveList moves = p.LegalMoves();
  std::optional<rules::Move> best;
  int bestValue = 0;
  for (const rules::Move m : moves) {
    if (p.Play(m).IsCheckmate()) return m;
    if (!p.IsCapture(m)) continue;
    // En passant lands on an empty square, so the taken pawn has to be named. Its colour does not
    // matter, because the next line drops the sign.
    const PieceCode taken = m.IsEnPassant() ? W_PAWN : p.At(m.To());
    // Scaled by ten to leave room for the bonus below: a piece worth 3 counts 30, or 35 if it
    // cannot be taken back, which still loses to one worth 4 at 40.
    int v = PieceValue(static_cast<PieceType>(std::abs(taken) - 1)) * 10;
    // A piece nobody can take back is the clearer lesson.
    if (!puzzles::Attacked(p.Play(m), m.To(), !p.WhiteToMove())) v += 5;
    if (v > bestValue) {
      bestValue = v;
      best = m;
    }
  }
  return best;
}

// The solution lists the moves of both sides, so the plies played since the start give the index:
// from a start at ply 40, a position at ply 42 expects solution[2]. Past the end the last move is
// returned. Needs an open session and a solution with at least one move.
rules::Move PuzzleScreen::Expected() const {
  const rules::Position& pos = session_->Current();
  return puzzle_->solution[std::min(puzzle_->solution.size() - 1,
                                    static_cast<size_t>(pos.Plies() - puzzle_->start.Plies()))];
}

void PuzzleScreen::TapSquare(rules::Square s) {
  // While a reply is counting down the board takes no moves; Drop and SubmitEntry keep the same
  // rule.
  if (!session_ || !session_->SolverToMove() || replyIn_ >= 0) return;
  const rules::Position& pos = session_->Current();
  const PieceCode code = pos.At(s);
  // Codes are positive for White and negative for Black, so the sign is compared with the side to
  // move.
  const bool own = code != NO_PIECE && (code > 0) == pos.WhiteToMove();
  if (own) {
    // A second tap on the same piece puts it down; a tap on another own piece switches to that
    // one.
    selected_ = selected_ == s ? rules::NoSquare : s;
    Draw();
    return;
  }
  if (selected_ == rules::NoSquare) return;
  // The move from the selected piece to this square; a promotion as the solution has it, else a queen.
  std::optional<rules::Move> chosen;
  const rules::Move expected = Expected();
  for (const rules::Move m : pos.LegalMoves()) {
    if (m.From() != selected_ || m.To() != s) continue;
    if (m == expected) {
      chosen = m;
      break;
    }
    // Promotions share both squares and differ only in the piece. The first match is held until
    // the queen's replaces it, and the solution's own move, say to a knight, ends the search
    // above.
    if (!chosen || m.Promotion() == PieceType::Queen) chosen = m;
  }
  selected_ = rules::NoSquare;
  if (!chosen) {
    Draw();
    return;
  }
  Play(*chosen);
}

void PuzzleScreen::Drop(rules::Square from, rules::Square to) {
  if (!session_ || !session_->SolverToMove() || replyIn_ >= 0 || from == rules::NoSquare) return;
  const rules::Position& pos = session_->Current();
  auto own = [&pos](rules::Square s) {
    const PieceCode code = pos.At(s);
    return code != NO_PIECE && (code > 0) == pos.WhiteToMove();
  };
  if (!own(from)) return;
  // Let go where it was, off the board or on a piece of its own: it stays picked up, as a tap.
  selected_ = from;
  // These cases must not reach TapSquare: with the piece already selected, its own square would
  // toggle the selection off, and another own piece would take it over.
  if (to == rules::NoSquare || to == from || own(to)) {
    Draw();
    return;
  }
  TapSquare(to);
}

// Reads refutation_, so Play has to set that first. A reason that is missing or says only that a
// better move existed gives way to the reply in notation, or to a plain text when there is no
// reply.
std::string PuzzleScreen::WrongMoveText(const rules::Position& before, rules::Move played,
                                        rules::Move expected) const {
  const rules::Position after = before.Play(played);
  Reason why = ExplainMove(before, played, expected, refutation_.value_or(rules::Move()), false);
  if (why.kind == ReasonKind::None || why.kind == ReasonKind::BetterMove) {
    return refutation_ ? Filled(Localization::GetText("puzzle.wrong"), "{reply}", after.San(*refutation_))
                       : Localization::GetText("puzzle.wrongPlain");
  }
  // The arrow shows the move that solves it; the reason need not name it again.
  const bool namesBetter = why.kind == ReasonKind::MissedMate || why.kind == ReasonKind::MissedCapture ||
                           why.kind == ReasonKind::MissedPromotion;
  if (!namesBetter) why.better.clear();
  return Filled(Localization::GetText("puzzle.wrongReason"), "{reason}", ReasonText(why));
}

void PuzzleScreen::Play(rules::Move chosen) {
  selected_ = rules::NoSquare;
  // Both are taken before Try, which can move the session on; the explanation needs the position
  // and the solution's move as they were when the player chose.
  const rules::Position before = session_->Current();
  const rules::Move expected = Expected();
  switch (session_->Try(chosen)) {
    case puzzles::PuzzleSession::Answer::Correct:
      Say(Localization::GetText("puzzle.correct"));
      replyIn_ = ReplyFrames;
      break;
    case puzzles::PuzzleSession::Answer::Solved:
      Say(Localization::GetText("puzzle.solved"));
      Finish();
      break;
    case puzzles::PuzzleSession::Answer::Wrong: {
      const rules::Position after = before.Play(chosen);
      refutation_ = Refutation(after);
      shown_ = refutation_ ? after.Play(*refutation_) : after;
      Say(WrongMoveText(before, chosen, expected));
      Finish();
      break;
    }
    case puzzles::PuzzleSession::Answer::NotYourTurn: break;
  }
  // A refutation exists only on the board and not in the session, so copying the session's
  // position here would wipe it out.
  if (!refutation_) shown_ = session_->Current();
  Draw();
}

// --- the keyboard ----------------------------------------------------------------------------------

void PuzzleScreen::ShowEntry() {
  if (!entryBox) return;
  const bool show = !entry_.empty();
  if (entryBox->ActiveSelf() != show) entryBox->SetActive(show);
  // The entry stands in the rating line's place while it is typed.
  if (rating && rating->GetNode().ActiveSelf() == show) rating->GetNode().SetActive(!show);
  if (!show) return;
  entryText->text = MoveEntryLabel(entry_, entryFailed_, entryDetail_);
  entryText->color = entryFailed_ ? EntryError : Card;
}

// True only when a move was played. An entry that cannot be read stays in the box with its error,
// so the player can correct it instead of typing it again.
bool PuzzleScreen::SubmitEntry() {
  if (entry_.empty() || !session_ || !session_->SolverToMove() || replyIn_ >= 0) return false;
  const PositionEntry read = ReadPositionEntry(session_->Current(), entry_);
  if (!read.move) {
    entryFailed_ = true;
    entryDetail_ = read.detail;
    Say(Localization::GetText(read.errorKey));
    ShowEntry();
    return false;
  }
  entry_.clear();
  entryFailed_ = false;
  ShowEntry();
  Play(*read.move);
  return true;
}

void PuzzleScreen::Keys() {
  // Escape drops what is typed, then the piece picked up, then leaves.
  if (Input::BackKeyDown()) {
    Input::UseKeyDown(Key::Escape);
    if (!entry_.empty()) {
      entry_.clear();
      ShowEntry();
    } else if (selected_ != rules::NoSquare) {
      selected_ = rules::NoSquare;
      Draw();
    } else {
      SceneChange::FadeInOut("Title");
    }
    return;
  }
  // Keys held with Control are not taken as letters of a move, nor is anything typed into a text
  // field.
  if (Input::TextInputActive() || Input::GetKey(Key::Control)) return;
  // A change to the entry makes the old error out of date, so the box goes back to its normal
  // colour.
  if (TypeMoveEntry(entry_)) {
    entryFailed_ = false;
    entryDetail_.clear();
    ShowEntry();
  }
  if (Input::GetKeyDown(Key::Enter) && !entry_.empty()) SubmitEntry();
}

void PuzzleScreen::Finish() {
  // Called wherever a puzzle may have ended, so it checks for itself. The flag is set before
  // storing, which means a failed write is logged but not tried again.
  if (recorded_ || !session_ || !session_->Finished()) return;
  recorded_ = true;
  KeyValueStore* store = Service<KeyValueStore>::TryGet();
  if (!store || !puzzles::RecordResult(*store, *puzzle_, session_->Score(), daily_, Today(), progress_))
    Log("puzzles: the result could not be stored");
}

void PuzzleScreen::Update() {
  Keys();
  // Fires on the step from 0 to -1, so a count of 30 runs out on the 31st call, and the counter is
  // then idle again by itself.
  if (replyIn_ >= 0 && --replyIn_ < 0 && session_) {
    session_->Reply();
    shown_ = session_->Current();
    Say(Localization::GetText(shown_.WhiteToMove() ? "puzzle.toMoveWhite" : "puzzle.toMoveBlack"));
    Draw();
  }
  if (showIn_ >= 0 && --showIn_ < 0 && !toShow_.empty()) {
    shown_ = shown_.Play(toShow_.front());
    toShow_.erase(toShow_.begin());
    // Armed again only while moves are left, so the playback stops on the last position.
    if (!toShow_.empty()) showIn_ = ReplyFrames;
    Draw();
  }
}

void PuzzleScreen::Draw() {
  if (rating)
    rating->text = Filled(Filled(Localization::GetText("puzzle.rating"), "{r}",
                                   std::to_string(static_cast<int>(std::lround(progress_.rating.rating)))),
                           "{s}", std::to_string(progress_.streak));
  if (!session_ || !board) return;
  BoardState st;
  st.position = shown_;
  // Taken from the start position and not from the side to move now, so the board does not turn
  // round after each move.
  st.flipped = !puzzle_->start.WhiteToMove();
  st.selected = selected_;
  if (selected_ != rules::NoSquare)
    for (const rules::Move m : shown_.LegalMoves())
      if (m.From() == selected_) st.destinations.push_back(m.To());
  if (const auto last = session_->LastMove()) st.lastMove = {{last->From(), last->To()}};
  // Replaces the session's last move, since the session was never told of this reply.
  if (refutation_) st.lastMove = {{refutation_->From(), refutation_->To()}};
  if (shown_.InCheck())
    for (rules::Square s = 0; s < 64; ++s)
      if (shown_.At(s) == (shown_.WhiteToMove() ? W_KING : B_KING)) st.check = s;
  if (const auto from = session_->HintFrom()) st.marks.push_back({*from, HintColor});
  if (const auto to = session_->HintTo()) st.marks.push_back({*to, HintColor});
  // After a wrong move: the move that solved it, as an arrow.
  if (session_->Failed() && !session_->UsedSolution()) {
    const rules::Move m = puzzle_->solution.front();
    st.arrows.push_back({m.From(), m.To(), RightArrow});
    if (refutation_) st.arrows.push_back({refutation_->From(), refutation_->To(), WrongArrow});
  }
  board->Show(st);
  const bool open = !session_->Finished();
  if (hintButton) hintButton->SetActive(open);
  // Matches the check in ShowSolution: the button outlives a failed try but goes away after a
  // solved puzzle.
  if (solutionButton) solutionButton->SetActive(open || session_->Failed());
}

// --- layout ----------------------------------------------------------------------------------------

namespace {

// Each widget is placed for the upright canvas first, and the InLandscape calls give its place on
// a wide one, so moving a widget means changing both.
void BuildPuzzleScreen(Scene& s) {
  Node* canvas = s.CreateCanvas("Canvas");
  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Paper);
  bg->Stretch();
  bg->GetComponent<Image>()->raycastTarget = false;
  Node* root = s.CreateUiNode("Puzzles", canvas);
  root->Stretch();
  auto* ps = root->AddComponent<PuzzleScreen>();

  const TextFileRead file = ReadResourceFile("puzzles.txt");
  if (file.ok()) {
    puzzles::ReadResult read = puzzles::ReadSet(file.text);
    // Problems in the file are only logged; the puzzles that were read are used all the same.
    for (const std::string& why : read.problems) Log("puzzles: {}", why);
    ps->set = std::move(read.puzzles);
  } else {
    // The screen is still built without the file: the set stays empty and Next shows the
    // "puzzle.missing" text.
    Log("puzzles: {}", file.message);
  }

  Text* title = MakeKeyedText(s, root, "Title", "puzzle.title", {40, 590}, {440, 60}, 38, Felt);
  title->bold = true;
  InLandscape(title, {300, 318}, {400, 56});
  Node* back = MakeKeyedButton(s, root, "Back Button", "common.back", {-268, 590}, {150, 88}, ButtonKind::Quiet, 28, true);
  InLandscapeButton(back, {570, 310}, {120, 88});
  OnClick(back, [] { SceneChange::FadeInOut("Title"); });

  // A square is 88 units, a thumb's width on the smallest phone, in both orientations.
  ps->rating = MakeText(s, root, "Rating", "", {0, 510}, {660, 50}, 30, Ink);
  InLandscape(ps->rating, {365, 240}, {520, 50});
  ps->board = StateBoard::Build(s, root, "Board", {0, 120}, {704, 704});
  InLandscape(ps->board->NodePtr(), {-280, 0}, {704, 704});
  ps->board->onSquare = [ps](rules::Square sq) { ps->TapSquare(sq); };
  ps->board->onDrop = [ps](rules::Square from, rules::Square to) { ps->Drop(from, to); };
  // A move typed on the keyboard shows where the rating line stands.
  ps->entryBox = MakePanel(s, root, "Key Entry", {0, 510}, {460, 48}, Ink, 22);
  InLandscape(ps->entryBox, {365, 240}, {460, 48});
  ps->entryBox->GetComponent<Image>()->raycastTarget = false;
  ps->entryText = MakeText(s, ps->entryBox, "Text", "", {0, 0}, {436, 44}, 28, Card);
  ps->entryText->wrap = false;
  ps->entryBox->SetActive(false);
  ps->status = MakeText(s, root, "Status", "", {0, -290}, {660, 90}, 30, Ink);
  ps->status->bestFit = true;  // a reason can take a long sentence
  ps->status->minFontSize = 18;
  InLandscape(ps->status, {365, 150}, {520, 110});

  ps->hintButton = MakeKeyedButton(s, root, "Hint Button", "puzzle.hint", {-230, -400}, {210, 88}, ButtonKind::Secondary, 30, true);
  InLandscapeButton(ps->hintButton, {190, 40}, {160, 88});
  OnClick(ps->hintButton, [ps] { ps->Hint(); });
  ps->solutionButton =
      MakeKeyedButton(s, root, "Solution Button", "puzzle.solution", {0, -400}, {210, 88}, ButtonKind::Secondary, 30, true);
  InLandscapeButton(ps->solutionButton, {365, 40}, {160, 88});
  OnClick(ps->solutionButton, [ps] { ps->ShowSolution(); });
  ps->nextButton = MakeKeyedButton(s, root, "Next Button", "puzzle.next", {230, -400}, {210, 88}, ButtonKind::Primary, 30, true);
  InLandscapeButton(ps->nextButton, {540, 40}, {160, 88});
  OnClick(ps->nextButton, [ps] { ps->Next(); });

  // Starts with the text for an empty theme; CycleTheme writes the later names straight into this
  // label through themeText.
  Node* theme = MakeButton(s, root, "Theme Button", Localization::GetText("puzzle.allThemes"), {-160, -515}, {360, 88},
                           Card, Ink, 16);
  InLandscapeButton(theme, {250, -80}, {280, 88});
  ps->themeText = theme->GetComponentInChildren<Text>(true);
  OnClick(theme, [ps] { ps->CycleTheme(); });
  Node* daily = MakeKeyedButton(s, root, "Daily Button", "puzzle.daily", {190, -515}, {300, 88}, ButtonKind::Quiet, 28, true);
  InLandscapeButton(daily, {510, -80}, {220, 88});
  OnClick(daily, [ps] { ps->Daily(); });

  // Has to come before Next, which chooses by this progress and draws the rating from it. Without
  // a store the screen runs on the default progress.
  if (KeyValueStore* store = Service<KeyValueStore>::TryGet()) {
    // Kept between runs under our own keys.
    const_cast<puzzles::PuzzleProgress&>(ps->Progress()) = puzzles::LoadProgress(*store);
  }
  // Comes last because it writes the status and draws the board and buttons, which must exist by
  // then.
  ps->Next();
}

}  // namespace

void RegisterPuzzleScreen() { RegisterScreen("Puzzles", BuildPuzzleScreen, ScreenShape::Turns); }
