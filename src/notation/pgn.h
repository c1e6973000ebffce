#pragma once
// PGN: saved games, logged games and the game being played written as PGN, and PGN files read
// back into saved-game slots. The game's own record stays what is stored; PGN is made from it and
// read into it, both through the rules of chess (NotationBoard on rules::Position).
//
//   PgnWriteResult w = WritePgn(PgnGameOfSlot(slot));            // one game
//   PgnImportResult r = ImportPgnText(text);                     // into the next free slots
//
// Written: the seven tag roster (Event "Tavelon Chess", the date played, "You",
// "Computer Lv.N" or "Player 2", the result; for a game from a PGN file its own players, event,
// site, round and date), SetUp and FEN for piece odds, Termination from the end reason, Time, the
// slot's Title and our own Handicap tag; the moves in SAN, 79 columns at most. A handicap start
// writes White's extra moves as they were played and Black's skipped turns as "--" with a comment.
//
// Read: any number of games, each on its own; comments, variations (nested), NAGs, annotation
// marks, %clk and other bracketed annotations, escape lines, LF, CRLF or CR line ends and odd
// spacing are passed over; each game's main line is played through the rules. A game that cannot
// be held (an illegal move, a start the game has no such odds for, no result, cut off, a "(" or
// "{" left open) is refused whole and the next one starts at the next tag section; a game held
// already is skipped; the others still go in.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "records/kifu_slots.h"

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
  SlotTags tags;       // what the PGN said beyond that (none for a game played here)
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
    Unclosed,         // a "(" or "{" (`move`) is not closed before the next game's tags
    Duplicate,        // the game is held already (`detail`: its slot)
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
  int imported = 0;        // games stored, and only those
  int notStored = 0;       // games after the slots were full (counted, not read through)
  int duplicates = 0;      // games held already, skipped (each one also in `refused`)
  int diskFull = 0;        // games the store could not take (a full disk): the first and the rest
  std::vector<int> slots;  // where they went
  std::vector<PgnProblem> refused;
  std::optional<PgnProblem> textProblem;
};

// An import that runs a slice at a time, so a window stays live over a large file: each Step
// reads and stores a few games, one transaction per stored game. Once every slot is full the rest
// of the text is only counted; on a full disk nothing more is written.
//
//   PgnImport import(text);
//   while (import.Step(16)) ShowProgress(import.Progress());
class PgnImport {
 public:
  explicit PgnImport(std::string text);
  // A text that is refused whole (too large, not text, unreadable) ends before the first step.
  explicit PgnImport(PgnProblem textProblem);
  ~PgnImport();
  PgnImport(const PgnImport&) = delete;
  PgnImport& operator=(const PgnImport&) = delete;

  // Takes up to `games` more games; false once the text is done.
  bool Step(int games);
  bool Done() const;
  // The share of the text read so far, 0 to 1.
  float Progress() const;
  const PgnImportResult& Result() const { return result_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  PgnImportResult result_;
};

// The import of a file: refused without reading it when it is not a regular file or larger than
// MaxPgnBytes.
std::unique_ptr<PgnImport> StartPgnFileImport(const std::string& path);

// Reads the text and saves each accepted game into the next free slot, all at once.
PgnImportResult ImportPgnText(std::string_view text);
// The same for a file.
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
