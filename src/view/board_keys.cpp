#include "view/board_keys.h"

#include <algorithm>
#include <cctype>

#include "game/game_notation.h"
#include "game/piece_manager.h"
#include "platform/input.h"
#include "platform/ui/event_system.h"
#include "notation/san.h"
#include "rules/rule_move.h"
#include "view/board_view.h"
#include "view/game_hud.h"
#include "view/observation_camera.h"

using namespace platform;

namespace {

constexpr Color EntryBack = Color::Rgb(30, 27, 25);
constexpr Color EntryInk = Color::Rgb(246, 241, 231);
constexpr Color EntryError = Color::Rgb(255, 170, 150);

// Characters a move can be written with; anything else typed on the board is ignored.
bool MoveChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '=' || c == '+' || c == '#';
}

// A button press as a tap would make it: only while it is shown, enabled and not covered.
bool PressReachable(Node* button) {
  auto* b = button ? button->GetComponent<Button>() : nullptr;
  if (!b || !button->ActiveInHierarchy() || !b->IsInteractable()) return false;
  Vec2 c[4];
  button->WorldCorners(c);
  const UiHit hit = button->GetScene().Events().Raycast((c[0] + c[2]) * 0.5f);
  for (Node* n = hit.node; n; n = n->Parent())
    if (n == button) {
      b->Click();
      return true;
    }
  return false;
}

// Whether a tap on the square would land on the UI instead of the board.
bool Covered(const BoardView& board, int x, int y) {
  const Vec2 at = board.SquareToCanvas(x, y, 0.02f);
  return board.boardRoot && board.boardRoot->GetScene().Events().Raycast(at).node != nullptr;
}

}  // namespace

namespace {

std::string WithoutSpaces(std::string_view entry) {
  std::string t;
  for (char c : entry)
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  return t;
}

// Coordinates, also "e2-e4" and with a capital promotion letter.
std::string AsCoordinates(std::string coords) {
  if (coords.size() >= 5 && coords[2] == '-') coords.erase(2, 1);
  if (coords.size() == 5) coords[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(coords[4])));
  return coords;
}

// Why a short form was refused: the key of its text, and what an ambiguous one could mean.
void RefusedSan(const SanRead& san, std::string& errorKey, std::string& detail) {
  switch (san.error) {
    case SanRead::Error::NoSuchMove: errorKey = BoardKeys::ErrorNoSuchMove; break;
    case SanRead::Error::Ambiguous:
      errorKey = BoardKeys::ErrorAmbiguous;
      for (const std::string& c : san.candidates) detail += (detail.empty() ? "" : " / ") + c;
      break;
    case SanRead::Error::NeedsPromotion: errorKey = BoardKeys::ErrorNeedsPromotion; break;
    default: errorKey = BoardKeys::ErrorMalformed; break;
  }
}

}  // namespace

KeyedMove ReadKeyedMove(PieceManager& pm, std::string_view entry) {
  KeyedMove r;
  const std::string t = WithoutSpaces(entry);
  if (auto m = ParseUciMove(AsCoordinates(t))) {
    r.move = m;
    return r;
  }
  const SanRead san = ReadSan(pm, t);
  if (san.move) {
    r.move = UciMoveText{san.move->fromX, san.move->fromY, san.move->toX, san.move->toY, san.move->promotion};
    return r;
  }
  RefusedSan(san, r.errorKey, r.detail);
  return r;
}

PositionEntry ReadPositionEntry(const rules::Position& p, std::string_view entry) {
  PositionEntry r;
  const std::string t = WithoutSpaces(entry);
  const rules::ReadMove coords = p.ReadUci(AsCoordinates(t));
  if (coords.move) {
    r.move = coords.move;
    return r;
  }
  // Well-formed coordinates of no legal move are not read again as a short form.
  if (coords.error != rules::ReadError::Malformed) {
    RefusedSan(rules::SanReadOf(coords), r.errorKey, r.detail);
    return r;
  }
  const rules::ReadMove san = p.ReadSan(t);
  if (san.move) {
    r.move = san.move;
    return r;
  }
  RefusedSan(rules::SanReadOf(san), r.errorKey, r.detail);
  return r;
}

bool TypeMoveEntry(std::string& entry) {
  bool changed = false;
  for (char c : Input::TextTyped())
    if (MoveChar(c) && entry.size() < BoardKeys::MaxEntry) {
      entry += c;
      changed = true;
    }
  if (Input::GetKeyDown(Key::Backspace) && !entry.empty()) {
    entry.pop_back();
    changed = true;
  }
  return changed;
}

std::string MoveEntryLabel(const std::string& entry, bool failed, const std::string& detail) {
  std::string t = "\xE2\x8C\xA8 " + entry;  // a keyboard sign before what is typed
  // Refused: marked here, the reason where the screen gives its reasons (room for a sentence).
  if (failed) t += detail.empty() ? "  \xE2\x9C\x97" : "  \xE2\x9C\x97 " + detail;
  else t += "_";
  return t;
}

void BoardKeys::Build(Scene& s, Node* canvas) {
  // Upright left of the copy buttons, in the move strip's place (the strip gives way while one
  // types); wide where the thinking gauge stands, hidden while the player has the move.
  entryBox = MakePanel(s, canvas, "Key Entry", {-114, 400}, {460, 44}, EntryBack, 22);
  InLandscape(entryBox, {360, 93}, {540, 44});
  entryBox->GetComponent<Image>()->raycastTarget = false;
  entryText = MakeText(s, entryBox, "Text", "", {0, 0}, {436, 40}, 26, EntryInk);
  InLandscape(entryText, {0, 0}, {516, 40});
  Pin(entryBox, PinTop, {1, 1});  // with the gauge, at the top (wide: of the column)
  entryText->bestFit = true;
  entryText->minFontSize = 18;
  entryText->wrap = false;
  entryBox->SetActive(false);
}

void BoardKeys::ShowEntry() {
  if (!entryBox) return;
  const bool show = !entry_.empty();
  if (entryBox->ActiveSelf() != show) entryBox->SetActive(show);
  if (hud) hud->moveList.coveredBy = entryBox;
  if (!show) return;
  entryText->text = MoveEntryLabel(entry_, failed_, detail_);
  entryText->color = failed_ ? EntryError : EntryInk;
}

void BoardKeys::Fail(const std::string& key, const std::string& detail) {
  failed_ = true;
  detail_ = detail;
  if (!key.empty() && hud) hud->guide.ShowReason(key);
  ShowEntry();
}

bool BoardKeys::CloseLayer() {
  if (!entry_.empty()) {
    entry_.clear();
    failed_ = false;
    ShowEntry();
    return true;
  }
  return pm && pm->ClearSelection();
}

bool BoardKeys::Submit() {
  if (!pm || entry_.empty()) return false;
  // The promotion panel is up: a letter (q, r, b, n) answers it as its button would.
  if (pm->stopTurn && hud && hud->promotionObject && hud->promotionObject->ActiveSelf()) {
    static constexpr std::pair<char, const char*> buttons[] = {
        {'q', "Queen Button"}, {'r', "Rook Button"}, {'b', "Bishop Button"}, {'n', "Knight Button"}};
    const char c = entry_.size() == 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(entry_[0]))) : 0;
    for (const auto& [letter, name] : buttons)
      if (c == letter && PressReachable(hud->promotionObject->Find(name))) {
        entry_.clear();
        failed_ = false;
        ShowEntry();
        return true;
      }
    Fail(ErrorPromotionLetter);
    return false;
  }
  if (!pm->AcceptsTouch()) {
    // The computer's turn: the board says so, as it does for a touch.
    pm->PressWhileClosed();
    return false;
  }
  const KeyedMove read = ReadKeyedMove(*pm, entry_);
  if (!read.move) {
    Fail(read.errorKey, read.detail);
    return false;
  }
  const UciMoveText m = *read.move;
  // As the two taps would: with something over the board (the legend, a dialog) nothing is played,
  // and the entry waits.
  if (!hud->board || Covered(*hud->board, m.fromX, m.fromY) || Covered(*hud->board, m.toX, m.toY)) return false;
  Piece* piece = pm->GetPieceFromXY(m.fromX, m.fromY);
  if (!piece) {
    Fail(ErrorNoPiece);
    return false;
  }
  // The two touches: the piece, then its square. No finger stays down to hold the camera.
  pm->PressBoard(piece, nullptr);
  ObservationCamera::StopCamera = false;
  if (!pm->moveOK || pm->hitPieceCurrent != piece) {
    // The other side's piece, or one without a move (the touch path's reason line says why).
    Fail(piece->isPlayer != pm->whiteTurn ? ErrorNotYours : "");
    return false;
  }
  const MoveEffect& marker = pm->moveEffectList[static_cast<size_t>(m.toY)][static_cast<size_t>(m.toX)];
  if (!marker.active) {
    pm->PressSquare(m.toX, m.toY);  // shows the reason a tap there gets
    Fail("");
    return false;
  }
  promotion_ = m.promotion;
  pm->PressBoard(nullptr, &marker);
  entry_.clear();
  failed_ = false;
  ShowEntry();
  return true;
}

void BoardKeys::Update(float) {
  if (!pm || !hud) return;
  // A promotion letter typed with the move answers the panel the slide opens.
  if (promotion_ != PieceType::Max && hud->promotionObject && hud->promotionObject->ActiveSelf() && pm->stopTurn) {
    const PieceType p = promotion_;
    promotion_ = PieceType::Max;
    pm->PromotionSuccess(p);
  } else if (promotion_ != PieceType::Max && !pm->AnimationNow()) {
    promotion_ = PieceType::Max;  // the move was no promotion after all
  }

  if (Input::CtrlKeyDown(LetterKey('z'))) {
    PressReachable(hud->prevTwoButton);
    return;
  }
  if (Input::CtrlKeyDown(LetterKey('n'))) {
    // After the game the result panel's button, else the one in the top bar.
    Node* again = hud->changeResultUI.root ? hud->changeResultUI.root->Find("Again Button") : nullptr;
    if (!PressReachable(again) && hud->footerButtons) PressReachable(hud->footerButtons->Find("Reset Button"));
    return;
  }
  if (hud->kifuPlayObject && hud->kifuPlayObject->ActiveInHierarchy()) {
    static constexpr Key steps[4] = {Key::Home, Key::Left, Key::Right, Key::End};
    for (int i = 0; i < 4; ++i)
      if (Input::GetKeyDown(steps[i])) PressReachable(hud->kifuPlayObject->Find("Replay" + std::to_string(i)));
  }

  // Typing: only on a board that is being played (not one under a move's preview), and not into a
  // text field.
  if (Input::TextInputActive() || Input::GetKey(Key::Control) || pm->gameSet || PieceManager::IsLoadKifu() ||
      hud->moveList.Previewing() >= 0) {
    if (!entry_.empty() && (pm->gameSet || PieceManager::IsLoadKifu())) CloseLayer();
    return;
  }
  if (TypeMoveEntry(entry_)) {
    failed_ = false;
    ShowEntry();
  }
  if (Input::GetKeyDown(Key::Enter) && !entry_.empty()) Submit();
}
