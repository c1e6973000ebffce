#pragma once
// PGN: saved games, logged games and the game being played written as PGN, and PGN files read
// back into saved-game slots. The game's own record stays what is stored; PGN is made from it and
// read into it, both through the rules of chess (NotationBoard on rules::Position).
//
//   PgnWriteResult w = WritePgn(PgnGameOfSlot(slot));            // one game
//   PgnImportResult r = ImportPgnText(text);                     // into the next free slots
//
// Written: the seven tag roster (Event "Tavelon Chess", the date played, "You",
// "Computer Lv.N" or "Player 2", the result), SetUp and FEN for piece odds, Termination from the
// end reason, Time and the slot's Title; the moves in SAN, 79 columns at most. A handicap start
// writes White's extra moves as they were played and Black's skipped turns as "--" with a comment.
//
// Read: any number of games; comments, variations (nested), NAGs, annotation marks, %clk and
// other bracketed annotations, escape lines, CRLF and odd spacing are passed over; each game's
// main line is played through the rules. A game that cannot be held (an illegal move, a start
// the game has no such odds for, no result, cut off) is refused whole; the others still go in.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

// What is written after a half-move: a NAG ($2, $4, $6; 0 for none) and a comment without its
// braces ("[%eval -3.10]"; empty for none).
struct PgnAnnotation {
  int nag = 0;
  std::string comment;
};

// One game as the slots and the log describe it.
struct PgnGame {
  platform::LocalDateTime date;
  int playerType = -1;  // computer level, or -1 for two players
  int sente = 0;        // 0: the human played White
  int result = -1;      // TaikyokuLogData WIN / LOSE / DRAW from the human's side; -1 still going
  int drop = 0;
  int handicap = 0;
  std::string title;
  std::string record;  // the game's own move record
  // Written after each half-move's SAN when given (the review's marks and scores).
  std::vector<PgnAnnotation> annotations;
};

// Why a game (or the whole text) is not taken.
struct PgnProblem {
  enum class Kind {
    IllegalMove = 0,  // `move` cannot be played in the game's position
    AmbiguousMove,    // `move` could be more than one move (`detail`: the choices)
    AfterEnd,         // `move` comes after the rules ended the game (`detail`: the reason)
    StartPosition,    // the FEN is not a start this game can play from
    Unfinished,       // the result is "*"
    ResultMismatch,   // the result contradicts the final position
    CutOff,           // the game text stops before its result
    Syntax,           // `move` is not PGN
    NotText,          // the file is not text (binary)
    TooLarge,         // the text is larger than MaxPgnBytes
    NoGames,          // no game found
    Unreadable,       // the file cannot be read (`detail`: why)
    BrokenRecord,     // exporting: a saved record does not replay (`move`: the half-move)
  };
  Kind kind = Kind::Syntax;
  int game = 0;       // 1-based number of the game in the text (slot number when exporting)
  std::string move;   // "12. Nxe5" / "12... Nxe5"
  std::string detail;
};

// Larger texts are refused unread: a season of games is well under it.
constexpr size_t MaxPgnBytes = 8u * 1024u * 1024u;

struct PgnWriteResult {
  std::string text;
  std::optional<PgnProblem> problem;
  bool ok() const { return !problem.has_value(); }
};

// One game as PGN (tags, a blank line, the moves, a blank line).
PgnWriteResult WritePgn(const PgnGame& game);

struct PgnRead {
  std::vector<PgnGame> games;         // accepted, in text order
  std::vector<int> gameNumbers;       // their numbers in the text
  std::vector<PgnProblem> refused;    // one per refused game
  std::optional<PgnProblem> textProblem;  // nothing was read at all
  int found = 0;                      // games seen in the text
};

// Reads every game of a PGN text; stores nothing.
PgnRead ReadPgn(std::string_view text);

struct PgnImportResult {
  int imported = 0;
  int notStored = 0;  // accepted, but no free slot was left
  std::vector<int> slots;  // where they went
  std::vector<PgnProblem> refused;
  std::optional<PgnProblem> textProblem;
};

// Reads the text and saves each accepted game into the next free slot.
PgnImportResult ImportPgnText(std::string_view text);
// The same for a file; a file over MaxPgnBytes is refused without reading it.
PgnImportResult ImportPgnFile(const std::string& path);

// --- what is exported ------------------------------------------------------------------------------

// A filled slot's game; none when the slot is not filled.
std::optional<PgnGame> PgnGameOfSlot(int slot);

struct PgnExportAll {
  std::string text;  // every saved game that could be written, in slot order
  int written = 0;
  std::vector<PgnProblem> skipped;  // damaged slots and records that do not replay
};
// `annotate` (when given) fills a slot's game's annotations before it is written (the review).
PgnExportAll ExportSavedGames(const std::function<void(int slot, PgnGame&)>& annotate = {});

// Where exports go: $XDG_DOCUMENTS_DIR (or its entry in user-dirs.dirs), else ~/Documents, and
// a name "tavelon-<what>-yyyymmdd-hhmmss.pgn" that no file there has yet.
std::string PgnExportPath(std::string_view what);

// The number of full moves a game of `plies` half-moves shows (Black's skipped handicap turns
// count too): "1. e4 e5 2. Nf3" is two.
int FullMoves(int plies, int handicap);
