#pragma once
// The keyboard on the game screen. Moves typed in ("e2e4", "e7e8q", "e4", "Nf3", "O-O") and
// confirmed with Enter are played as two touches, the piece and then its square, so the rules,
// effects, refusal reasons and the promotion panel are those of a touch. In a replay the arrow
// keys, Home and End press the step buttons; Ctrl+Z presses the take-back button and Ctrl+N the
// new-game button, each only while a tap could reach it. Escape reaches the entry and the
// selection through CloseLayer (the HUD's back key decides the order of the layers).
#include <optional>
#include <string>
#include <string_view>

#include "game/uci_move_text.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "rules/position.h"

class PieceManager;
class GameHud;

// What an entry names: the move's squares, or the key of the text that says why not.
struct KeyedMove {
  std::optional<UciMoveText> move;
  // Castling typed as the king's move or as O-O: the king's two squares.
  std::string errorKey;
  std::string detail;  // for an ambiguous short form: the moves it could mean
};
// Reads an entry against pm's position: coordinates first, then the short form.
KeyedMove ReadKeyedMove(PieceManager& pm, std::string_view entry);

// The same reading against a position of the rules, for the boards without a game behind them.
struct PositionEntry {
  std::optional<rules::Move> move;
  std::string errorKey;
  std::string detail;
};
PositionEntry ReadPositionEntry(const rules::Position& p, std::string_view entry);
// This frame's typing into `entry`: the characters a move is written with, and Backspace. True
// when the entry changed.
bool TypeMoveEntry(std::string& entry);
// The entry as shown: a keyboard sign before it, then a cursor, or the refusal mark and what an
// ambiguous entry could mean.
std::string MoveEntryLabel(const std::string& entry, bool failed, const std::string& detail);

class BoardKeys {
 public:
  static constexpr size_t MaxEntry = 12;
  static constexpr const char* ErrorMalformed = "keys.malformed";
  static constexpr const char* ErrorNoSuchMove = "keys.noSuchMove";
  static constexpr const char* ErrorAmbiguous = "keys.ambiguous";
  static constexpr const char* ErrorNeedsPromotion = "keys.needsPromotion";
  static constexpr const char* ErrorNoPiece = "keys.noPiece";
  static constexpr const char* ErrorNotYours = "keys.notYours";
  static constexpr const char* ErrorPromotionLetter = "keys.promotionLetter";

  PieceManager* pm = nullptr;
  GameHud* hud = nullptr;
  platform::Node* entryBox = nullptr;
  platform::Text* entryText = nullptr;

  void Build(platform::Scene& s, platform::Node* canvas);
  // Every frame, before the board's touch handler.
  void Update(float deltaTime);
  // Escape: drops the typed entry, else the selection on the board. False when neither was there.
  bool CloseLayer();
  const std::string& Entry() const { return entry_; }
  // Plays the typed entry (Enter). False, with the reason on screen, when it can not be played.
  bool Submit();

 private:
  void ShowEntry();
  void Fail(const std::string& key, const std::string& detail = {});
  std::string entry_;
  bool failed_ = false;  // the entry as it stands was refused
  std::string detail_;   // what an ambiguous entry could mean
  PieceType promotion_ = PieceType::Max;  // chosen for the move under way
};
