/*
 * Plays through a recorded game with an engine's judgement beside it: board, score graph, move
 * list, the reason for a marked move and a chance to try that move again. OpenReview leaves a
 * request and fades to the scene, whose builder replays the record into a GameReview and lays out
 * the widgets. Update then steps the analysis each frame and copies new judgements into graph and
 * list, while taps and keys arrive through Go, TryAgain and TapSquare. These share a few fields
 * (shown_, trying_, tryShown_, tryEngine_, tryMessage_), and Refresh redraws from them.
 */
#include "shell/review_screen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/localization.h"
#include "common/review_text.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "review/review_store.h"
#include "review/stand_in_engine.h"

using namespace platform;
using namespace shell_style;

namespace {

constexpr Color PlayedArrow = Color::Rgb(214, 96, 48, 200);
constexpr Color BetterArrow = Color::Rgb(46, 140, 80, 210);
constexpr Color GraphBack = Color::Rgb(196, 188, 176);
// The bar colour of an unmarked move that leaves White level or ahead; with Black ahead the bar is
// Ink.
constexpr Color GraphWhite = Color::Rgb(238, 234, 226);

// The move line, graph and list all take their colours from here, so a mark looks the same in the
// three. None leaves the switch and gets plain Ink.
Color MarkColor(MoveMark m) {
  switch (m) {
    case MoveMark::Inaccuracy: return Color::Rgb(176, 128, 0);
    case MoveMark::Mistake: return Color::Rgb(204, 96, 20);
    case MoveMark::Blunder: return Color::Rgb(190, 30, 30);
    case MoveMark::None: break;
  }
  return Ink;
}

// Does nothing when the node is null or carries no Button.
void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// Starts empty, since Refresh and Update write the text later; long text shrinks to fit, down to
// size 18.
Text* Label(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, float fontSize, Color c) {
  Text* t = MakeText(s, parent, std::move(name), "", pos, size, fontSize, c);
  t->bestFit = true;
  t->minFontSize = 18;
  return t;
}

}  // namespace

// The request has to be in place before the fade, because the scene's builder takes no arguments
// for it and reads PendingReview instead.
void OpenReview(ReviewRequest request) {
  PendingReview() = std::move(request);
  SceneChange::FadeInOut("Review");
}

// --- the component ---------------------------------------------------------------------------------

void ReviewScreen::ShowBoard(const rules::Position& p, std::optional<rules::Move> last, rules::Square selected,
                             std::optional<rules::Move> played, std::optional<rules::Move> better) {
  // The state is built from nothing on each call, so a selection, highlight or arrow that the
  // caller leaves out disappears from the board.
  BoardState st;
  st.position = p;
  st.coordinates = false;
  st.selected = selected;
  if (last) st.lastMove = {{last->From(), last->To()}};
  if (played) st.arrows.push_back({played->From(), played->To(), PlayedArrow});
  if (better) st.arrows.push_back({better->From(), better->To(), BetterArrow});
  board->Show(st);
}

// Moves the view to the position after half-move `ply`, counted from 0; -1 is the start of the
// game. Out-of-range values are clamped, and a game without moves gives last = -1, so only the
// start remains. Leaving a move also drops an attempt in progress, its engine and its message.
void ReviewScreen::Go(int ply) {
  if (!review_) return;
  const int last = static_cast<int>(review_->Game().plies.size()) - 1;
  shown_ = std::clamp(ply, -1, last);
  // The list follows: the shown move's row a row under the top of the view.
  if (listScroll && shown_ >= 0 && static_cast<size_t>(shown_) < rowOfPly.size()) {
    // Scroll position 1 is the top and 0 the bottom. With 20 rows, 5 of them visible, a move in
    // row 8 gives (8 - 1) / 15 = 0.47 and so a position of 0.53; row 0 would give a negative share
    // and is clamped to the top. When all rows fit there is nothing to scroll and the division is
    // skipped.
    const float rows = listScroll->content->RectSize().y / RowHeight;
    const float visible = listScroll->GetNode().RectSize().y / RowHeight;
    if (rows > visible)
      listScroll->SetNormalizedPosition({0, 1.0f - std::clamp((rowOfPly[shown_] - 1) / (rows - visible), 0.0f, 1.0f)});
  }
  trying_ = false;
  tryShown_ = false;
  tryEngine_.reset();
  tryMessage_.clear();
  trySelected_ = rules::NoSquare;
  Refresh();
}

// Only a move that is already judged and carries a mark can be tried again. This check is also
// what lets the code behind trying_ index plies and Moves() with shown_ directly.
void ReviewScreen::TryAgain() {
  if (!review_ || shown_ < 0 || static_cast<size_t>(shown_) >= review_->Moves().size()) return;
  if (review_->Moves()[shown_].judged.mark == MoveMark::None) return;
  trying_ = true;
  tryShown_ = false;
  trySelected_ = rules::NoSquare;
  tryEngine_.reset();
  tryMessage_ = Localization::GetText("review.tryPrompt");
  Refresh();
}

// Two taps make a move: the first picks a piece of the side to move, the second its target. A tap
// on another piece of the same side changes the choice instead. While the engine is judging an
// attempt taps are ignored, so tryMove_ stays the move it was asked about.
void ReviewScreen::TapSquare(int x, int y) {
  if (!trying_ || tryEngine_) return;
  const rules::Position& before = review_->Game().plies[shown_].before;
  const rules::Square s = rules::SquareAt(x, y);
  // Piece codes are positive for White, so the sign is compared with the side to move.
  const PieceCode c = before.At(s);
  if (c != NO_PIECE && (c > 0) == before.WhiteToMove()) {
    trySelected_ = s;
    Refresh();
    return;
  }
  if (trySelected_ == rules::NoSquare) return;
  std::optional<rules::Move> chosen;
  // One from-to pair matches four legal moves when a pawn promotes; only the queen is accepted, so
  // no choice has to be asked for.
  for (rules::Move m : before.LegalMoves())
    if (m.From() == trySelected_ && m.To() == s && (!m.IsPromotion() || m.Promotion() == PieceType::Queen)) chosen = m;
  // The selection is dropped whether or not the move is legal; after an illegal target the player
  // picks a piece anew.
  trySelected_ = rules::NoSquare;
  if (!chosen) {
    Refresh();
    return;
  }
  tryMove_ = *chosen;
  const ReviewedMove& judged = review_->Moves()[shown_];
  const std::string san = before.San(*chosen);
  // The engine's own best move needs no second analysis and is praised at once. Clearing trying_
  // and setting tryShown_ makes Refresh show the position after the move.
  if (before.Uci(*chosen) == judged.judged.bestMove) {
    tryMessage_ = Localization::GetText("review.tryFound");
    if (size_t at = tryMessage_.find("{san}"); at != std::string::npos) tryMessage_.replace(at, 5, san);
    trying_ = false;
    tryShown_ = true;
    Refresh();
    return;
  }
  // Any other move: the engine judges the position it leaves, a few frames away.
  if (!starter) {
    tryMessage_ = NoEngineText();
    Refresh();
    return;
  }
  // A set tryEngine_ marks an attempt being judged: Update calls JudgeTry while it is there, and
  // TapSquare and Update's redraw hold back.
  tryEngine_ = std::make_shared<UciEngine>(starter->Start(), UciEngine::Options{});
  tryAsked_ = false;
  // Drawn directly and not through Refresh: trying_ is still true, so Refresh would put the
  // position before the move back on the board.
  ShowBoard(before.Play(*chosen), std::nullopt, rules::NoSquare, *chosen);
  reasonText->text = Localization::GetText("review.analysing") + "…";
}

// Called once a frame while tryEngine_ is set. The engine is stepped, asked once when it first is
// idle, and dropped as soon as it fails or answers. After a failure or a marked move trying_ stays
// true, so the player can tap another move straight away.
void ReviewScreen::JudgeTry(double now) {
  tryEngine_->Step(now);
  const rules::Position& before = review_->Game().plies[shown_].before;
  const rules::Position after = before.Play(tryMove_);
  if (tryEngine_->Failed()) {
    tryEngine_.reset();
    tryMessage_ = Localization::GetText("review.engineFailed");
    Refresh();
    return;
  }
  // tryAsked_ keeps the question from being sent again when the engine is idle in a later frame.
  if (!tryAsked_ && tryEngine_->Idle()) {
    tryEngine_->Analyse(after.Fen());
    tryAsked_ = true;
  }
  if (std::optional<PositionAnalysis> a = tryEngine_->TakeResult()) {
    tryEngine_.reset();
    // The position before the move was analysed by the review itself, so only the one after it
    // needed the engine. The last argument tells JudgeMove when the same side is to move again
    // after the attempt.
    const JudgedMove j = JudgeMove(review_->Positions()[shown_], *a, before.WhiteToMove(), before.Uci(tryMove_),
                                   after.WhiteToMove() == before.WhiteToMove());
    const std::string san = before.San(tryMove_);
    tryMessage_ = Localization::GetText(j.mark == MoveMark::None ? "review.tryFound" : "review.tryNotYet");
    if (size_t at = tryMessage_.find("{san}"); at != std::string::npos) tryMessage_.replace(at, 5, san);
    // A move without a mark counts as found even if it is not the engine's first choice.
    if (j.mark == MoveMark::None) {
      trying_ = false;
      tryShown_ = true;
    }
    Refresh();
  }
}

// Writes board, texts, buttons and cursor from the current fields, so whoever changes one of them
// calls this afterwards. The order of the branches matters: an attempt in progress comes first,
// then the start position, which has no ply to index, then a found move, and last the move as
// played.
void ReviewScreen::Refresh() {
  if (!review_) return;
  const ReviewGame& g = review_->Game();
  // Moves() fills up while the analysis runs, so the shown move may not have a judgement yet; it
  // is then drawn without mark, score or better move.
  const bool judged = shown_ >= 0 && static_cast<size_t>(shown_) < review_->Moves().size();
  if (trying_) {
    ShowBoard(g.plies[shown_].before, std::nullopt, trySelected_);
    reasonText->text = tryMessage_;
  } else if (shown_ < 0) {
    ShowBoard(g.start);
    reasonText->text = tryMessage_;
  } else if (tryShown_) {
    // The better move the player found stays on the board with its praise.
    ShowBoard(g.plies[shown_].before.Play(tryMove_), tryMove_, rules::NoSquare, std::nullopt, tryMove_);
    reasonText->text = tryMessage_;
  } else {
    const ReviewPly& ply = g.plies[shown_];
    std::optional<rules::Move> better;
    // A message already set, such as the one for a failed engine, takes precedence over the move's
    // own reason until Go clears it.
    std::string reason = tryMessage_;
    if (judged) {
      const ReviewedMove& m = review_->Moves()[shown_];
      if (m.judged.mark != MoveMark::None) {
        better = ply.before.ReadUci(m.judged.bestMove).move;
        if (reason.empty()) reason = ReasonText(m.reason);
      }
    }
    ShowBoard(ply.before.Play(ply.move), ply.move, rules::NoSquare, ply.move, better);
    reasonText->text = reason;
  }
  // The move line: "12... Nf6?? Blunder  +3.10".
  if (shown_ < 0) {
    moveText->text = "";
  } else {
    const ReviewPly& ply = g.plies[shown_];
    std::string line = fmt::format("{}{} {}", ply.before.FullmoveNumber(), ply.before.WhiteToMove() ? "." : "...", ply.san);
    moveText->color = Ink;
    if (judged) {
      const ReviewedMove& m = review_->Moves()[shown_];
      line += MarkSymbol(m.judged.mark);
      if (m.judged.mark != MoveMark::None) line += "  " + MarkName(m.judged.mark);
      line += "  " + ScoreText(m.judged.after);
      moveText->color = MarkColor(m.judged.mark);
    }
    moveText->text = line;
  }
  const bool offerStandIn = !standIn && review_->GetState() == GameReview::State::Failed;
  if (standInButton) standInButton->SetActive(offerStandIn);
  if (tryButton)
    tryButton->SetActive(judged && !trying_ && !offerStandIn && review_->Moves()[shown_].judged.mark != MoveMark::None);
  if (cursor) {
    const size_t n = std::max<size_t>(1, g.plies.size());
    // The cursor stands in the middle of the move's column: with 4 half-moves, the first is at 0.5
    // / 4 = 0.125 of the width. At the start of the game it stands at the left edge.
    const float x = shown_ < 0 ? 0.0f : (shown_ + 0.5f) / static_cast<float>(n);
    cursor->Rect().anchorMin = {x, 0};
    cursor->Rect().anchorMax = {x, 1};
    cursor->Rect().sizeDelta = {3, 0};
  }
  for (size_t i = 0; i < listItems.size(); ++i) listItems[i].text->bold = static_cast<int>(i) == shown_;
}

// barsShown_ remembers how far the graph has got, so each bar is set once, when its judgement
// arrives. Bars and Moves() share the ply as index.
void ReviewScreen::SyncGraph() {
  const std::vector<ReviewedMove>& moves = review_->Moves();
  for (; barsShown_ < moves.size() && barsShown_ < bars.size(); ++barsShown_) {
    Node* bar = bars[barsShown_];
    const double v = std::clamp(moves[barsShown_].judged.whiteAfter, -1.0, 1.0);
    const float half = static_cast<float>(v) * 0.5f;
    // Bars grow from the middle line, up for White and down for Black. A value of 0.6 gives half =
    // 0.3 and a bar from 0.5 to 0.8 of the height; -0.6 gives one from 0.2 to 0.5.
    bar->Rect().anchorMin = {0.1f, half >= 0 ? 0.5f : 0.5f + half};
    bar->Rect().anchorMax = {0.9f, half >= 0 ? 0.5f + half : 0.5f};
    // Even scores still show a sliver.
    bar->Rect().sizeDelta = {0, std::abs(half) < 0.01f ? 2.0f : 0.0f};
    const MoveMark mark = moves[barsShown_].judged.mark;
    bar->GetComponent<Image>()->color = mark != MoveMark::None ? MarkColor(mark) : v >= 0 ? GraphWhite : Ink;
    bar->SetActive(true);
  }
}

// Works like SyncGraph with its own counter. An entry begins in the soft ink and takes its mark's
// symbol and colour here, so unmarked moves darken to Ink once judged.
void ReviewScreen::SyncList() {
  const std::vector<ReviewedMove>& moves = review_->Moves();
  for (; listShown_ < moves.size() && listShown_ < listItems.size(); ++listShown_) {
    const MoveMark mark = moves[listShown_].judged.mark;
    ListItem& item = listItems[listShown_];
    item.text->text = review_->Game().plies[listShown_].san + MarkSymbol(mark);
    item.text->color = MarkColor(mark);
  }
}

void ReviewScreen::Update() {
  if (!review_) return;
  // The keys of a replay: a move back and on, the start and the end; Escape leaves.
  if (Input::GetKeyDown(Key::Left)) Step(-1);
  if (Input::GetKeyDown(Key::Right)) Step(1);
  if (Input::GetKeyDown(Key::Home)) Go(-1);
  if (Input::GetKeyDown(Key::End)) Go(static_cast<int>(review_->Game().plies.size()) - 1);
  if (Input::BackKeyDown()) {
    Input::UseKeyDown(Key::Escape);
    SceneChange::FadeInOut(returnTo);
  }
  review_->Step();
  // Kept from before SyncGraph so that the moves judged in this frame can be told apart below.
  const size_t before = barsShown_;
  SyncGraph();
  SyncList();
  if (progressFill) progressFill->fillAmount = static_cast<float>(review_->Progress());
  const GameReview::State state = review_->GetState();
  if (progressBar) progressBar->SetActive(state == GameReview::State::Running);
  if (tryEngine_) JudgeTry(CurrentClock().SteadySeconds());
  // True when the shown move is among those just judged. If the count went from 5 to 7, that means
  // ply 5 or 6; the board and move line then need a redraw to show the mark.
  const bool newly = barsShown_ > before && shown_ >= 0 && static_cast<size_t>(shown_) < barsShown_ &&
                     static_cast<size_t>(shown_) >= before;
  // A turned window lays the board out anew: the arrows follow its new size.
  const Vec2 boardNow = board->GetNode().RectSize();
  const bool resized = boardNow.x != drawnBoard_.x || boardNow.y != drawnBoard_.y;
  drawnBoard_ = boardNow;
  // Redraws only on a change of state, a judgement for the shown move or a new board size. A
  // resize during an attempt is left out, since Refresh would take the tried move off the board;
  // JudgeTry refreshes when it ends.
  if (state != lastState_ || newly || (resized && !tryEngine_)) {
    lastState_ = state;
    // Set before the Refresh below, which prints it in the reason text.
    if (state == GameReview::State::Failed) tryMessage_ = ReviewProblemText(*review_);
    // The stand-in's weaker judgement is not kept: Stockfish's is made when it can run.
    if (state == GameReview::State::Done && !review_->FromStore() && !standIn) StoreReview(slot, record, review_->Positions());
    if (state == GameReview::State::Done || state == GameReview::State::Failed) {
      const SideAccuracy a = review_->Accuracy();
      // Indexed by the numeric value of MoveMark, so its values must stay within 0 to 3 with
      // inaccuracy, mistake and blunder at 1, 2 and 3, as the line below prints them. After a
      // failure the counts cover just the moves judged until then.
      int counts[4] = {0, 0, 0, 0};
      for (const ReviewedMove& m : review_->Moves()) ++counts[static_cast<int>(m.judged.mark)];
      accuracyText->text = fmt::format("{} {} {:.0f}  {} {:.0f}   ?! {}  ? {}  ?? {}", Localization::GetText("review.accuracy"),
                                       Localization::GetText("review.white"), a.white,
                                       Localization::GetText("review.black"), a.black, counts[1], counts[2], counts[3]);
    }
    if (!tryEngine_) Refresh();
  }
}

// --- layout ----------------------------------------------------------------------------------------

namespace {

// Widgets are placed for the upright canvas, and InLandscape gives the place and size for the wide
// one. The click handlers hold a plain pointer to the ReviewScreen on root, under which their
// nodes are built.
void BuildReviewScreen(Scene& s) {
  Node* canvas = s.CreateCanvas("Canvas");
  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Paper);
  bg->Stretch();
  bg->GetComponent<Image>()->raycastTarget = false;
  Node* root = s.CreateUiNode("Review", canvas);
  root->Stretch();
  auto* rv = root->AddComponent<ReviewScreen>();

  const ReviewRequest request = PendingReview();
  std::optional<ReviewGame> game = ReviewGameOfRecord(request.record, request.drop, request.handicap);
  if (!game) {
    Log("review: the record does not replay");
    // A record that cannot be replayed still opens the screen, with the set-up position and no
    // moves.
    game = ReviewGame{rules::Position::Setup(request.drop, request.handicap), {}};
  }
  // Read now because the game is moved into the GameReview below.
  const size_t plies = game->plies.size();
  // A saved game reviewed before is not analysed again.
  std::optional<std::vector<PositionAnalysis>> known = StoredReview(request.slot, request.record);
  rv->standIn = request.standIn;
  rv->starter = request.standIn ? &StandInEngine() : CurrentEngineStarter();
  rv->review_ = known ? std::make_shared<GameReview>(std::move(*game), std::move(*known), rv->starter)
                      : std::make_shared<GameReview>(std::move(*game), rv->starter);
  rv->request = request;
  rv->slot = request.slot;
  rv->record = request.record;

  // Heading.
  // Judged by the stand-in: said at the top, where it is seen first.
  Text* title = MakeKeyedText(s, root, "Title", request.standIn ? "review.titleStandIn" : "review.title", {40, 590},
                              {440, 60}, 38, Felt);
  title->bold = true;
  title->bestFit = true;
  title->minFontSize = 20;
  InLandscape(title, {260, 318}, {420, 56});
  Node* back = MakeKeyedButton(s, root, "Back Button", "common.back", {-268, 590}, {150, 64}, ButtonKind::Quiet, 28, true);
  InLandscape(back, {560, 318}, {130, 56});
  const std::string returnTo = request.returnTo;
  OnClick(back, [returnTo] { SceneChange::FadeInOut(returnTo); });
  rv->returnTo = returnTo;

  // The board, drawn from the state the screen shows.
  rv->board = StateBoard::Build(s, root, "Board", {0, 290}, {520, 520});
  InLandscape(rv->board->NodePtr(), {-330, -10}, {600, 600});
  // The board reports a square, while TapSquare takes file and rank.
  rv->board->onSquare = [rv](rules::Square sq) { rv->TapSquare(rules::FileOf(sq), rules::RankOf(sq)); };

  // Progress while the engine runs.
  Node* progress = MakePanel(s, root, "Progress", {0, 18}, {680, 14}, Color::Rgb(220, 212, 198), 7);
  InLandscape(progress, {310, 272}, {600, 12});
  progress->GetComponent<Image>()->raycastTarget = false;
  Node* fillNode = MakeFraction(s, progress, "Fill", {0, 0}, {1, 1});
  rv->progressFill = AddFill(fillNode, Accent);
  rv->progressFill->type = Image::Type::Filled;
  rv->progressFill->fillAmount = 0;
  rv->progressBar = progress;

  // The graph: a column per half-move, tapped to go there.
  Node* graph = MakePanel(s, root, "Graph", {0, -60}, {680, 120}, GraphBack, 8);
  InLandscape(graph, {310, 196}, {600, 110});
  graph->GetComponent<Image>()->raycastTarget = false;
  rv->graph = graph;
  Node* mid = MakeFraction(s, graph, "Middle", {0, 0.5f}, {1, 0.5f});
  mid->Rect().sizeDelta = {0, 1};
  AddFill(mid, Color::Rgb(150, 144, 136));
  const size_t columns = std::max<size_t>(1, plies);
  for (size_t i = 0; i < plies; ++i) {
    Node* col = MakeFraction(s, graph, "Column " + std::to_string(i + 1), {i / float(columns), 0},
                         {(i + 1) / float(columns), 1});
    // The clear fill spans the whole column, so a tap counts anywhere above or below the bar,
    // however short it is.
    AddFill(col, Color::Clear(), true);
    const int ply = static_cast<int>(i);
    col->AddComponent<Button>()->onClick.AddListener([rv, ply] { rv->Go(ply); });
    Node* bar = MakeFraction(s, col, "Bar", {0.1f, 0.5f}, {0.9f, 0.5f});
    AddFill(bar, GraphWhite);
    // Hidden until SyncGraph has a judgement for this ply.
    bar->SetActive(false);
    rv->bars.push_back(bar);
  }
  rv->cursor = MakeFraction(s, graph, "Cursor", {0, 0}, {0, 1});
  AddFill(rv->cursor, Accent);

  rv->moveText = Label(s, root, "Move Text", {0, -150}, {680, 48}, 32, Ink);
  rv->moveText->bold = true;
  rv->moveText->wrap = false;
  InLandscape(rv->moveText, {310, 116}, {600, 46});
  rv->reasonText = Label(s, root, "Reason Text", {0, -240}, {680, 120}, 28, Ink);
  rv->reasonText->alignment = TextAnchor::UpperLeft;
  InLandscape(rv->reasonText, {310, 36}, {600, 100});
  rv->accuracyText = Label(s, root, "Accuracy Text", {0, -322}, {680, 40}, 26, InkSoft);
  rv->accuracyText->wrap = false;
  InLandscape(rv->accuracyText, {310, -38}, {600, 40});

  // The move list: a row per full move, each half-move tapped to go there.
  ScrollRect* scroll = MakeScrollView(s, root, "Move List", {0, -445}, {680, 180}, {680, 100});
  InLandscape(&scroll->GetNode(), {310, -160}, {600, 180});
  scroll->horizontal = false;
  rv->listContent = scroll->content;
  const float rowH = ReviewScreen::RowHeight;
  rv->listScroll = scroll;
  // One row more than a game opened by White needs. With Black to move first, 4 half-moves take 3
  // rows (Black, White and Black, White), and (4 + 1) / 2 + 1 = 3.
  const size_t rows = (plies + 1) / 2 + 1;
  scroll->content->Rect().sizeDelta.y = rows * rowH;
  {
    const ReviewGame& g = rv->review_->Game();
    int row = -1, lastNumber = -1;
    for (size_t i = 0; i < plies; ++i) {
      const rules::Position& b = g.plies[i].before;
      // A White move opens a row, and so does a Black move whose number has not been seen, as when
      // the game begins with Black to move. Otherwise the Black move joins the row of the White
      // one.
      if (b.FullmoveNumber() != lastNumber || b.WhiteToMove()) {
        ++row;
        lastNumber = b.FullmoveNumber();
        Text* num = MakeText(s, scroll->content, "Number", fmt::format("{}.", lastNumber), {0, 0}, {80, rowH}, 26, InkSoft);
        num->GetNode().Rect().anchorMin = num->GetNode().Rect().anchorMax = {0, 1};
        num->GetNode().Rect().anchoredPosition = {50, -rowH * row - rowH / 2};
      }
      Node* item = MakeButton(s, scroll->content, "Ply " + std::to_string(i + 1), "", {0, 0}, {200, rowH - 4},
                              Color::Clear(), Ink, 8);
      item->Rect().anchorMin = item->Rect().anchorMax = {0, 1};
      // Measured from the top left corner of the list: row 2 is centred 2.5 row heights down.
      // White's moves stand in the left column, Black's in the right.
      item->Rect().anchoredPosition = {(b.WhiteToMove() ? 200.0f : 420.0f), -rowH * row - rowH / 2};
      Text* t = MakeText(s, item, "Text", g.plies[i].san, {0, 0}, {200, rowH - 4}, 28, InkSoft);
      t->GetNode().Stretch(4);
      t->alignment = TextAnchor::MiddleLeft;
      const int ply = static_cast<int>(i);
      OnClick(item, [rv, ply] { rv->Go(ply); });
      // Items and row numbers are added in ply order, because Go, Refresh and SyncList look them
      // up by ply.
      rv->listItems.push_back({item, t});
      rv->rowOfPly.push_back(static_cast<float>(row));
    }
  }

  // Stepping and Try again.
  Node* prev = MakePlainButton(s, root, "Previous Button", {-290, -580}, {110, 72}, ButtonKind::Secondary, 34);
  ButtonLabel(prev)->text = "<";
  InLandscape(prev, {70, -300}, {100, 64});
  OnClick(prev, [rv] { rv->Step(-1); });
  Node* next = MakePlainButton(s, root, "Next Button", {-166, -580}, {110, 72}, ButtonKind::Secondary, 34);
  ButtonLabel(next)->text = ">";
  InLandscape(next, {186, -300}, {100, 64});
  OnClick(next, [rv] { rv->Step(1); });
  Node* tryAgain = MakeKeyedButton(s, root, "Try Again Button", "review.tryAgain", {150, -580}, {300, 72}, ButtonKind::Primary, 30);
  InLandscape(tryAgain, {440, -300}, {280, 64});
  OnClick(tryAgain, [rv] { rv->TryAgain(); });
  rv->tryButton = tryAgain;
  tryAgain->SetActive(false);
  Node* standIn = MakeKeyedButton(s, root, "Stand In Button", "review.useStandIn", {150, -580}, {300, 72},
                                  ButtonKind::Primary, 26);
  InLandscape(standIn, {440, -300}, {280, 64});
  OnClick(standIn, [rv] {
    ReviewRequest again = rv->request;
    again.standIn = true;
    OpenReview(std::move(again));
  });
  rv->standInButton = standIn;
  standIn->SetActive(false);

  if (rv->review_->GetState() == GameReview::State::Failed) rv->reasonText->text = ReviewProblemText(*rv->review_);
  // Has to come last: it ends in Refresh, which writes to the board and the texts without testing
  // that they exist.
  rv->Go(-1);
}

}  // namespace

// The name must match the one OpenReview fades to.
void RegisterReviewScreen() { RegisterScreen("Review", BuildReviewScreen, ScreenShape::Turns); }
