/*
 * Turns saved game records into PGN and PGN back into records. Writing replays the record on a
 * NotationBoard, collects move tokens, then puts the tags before the wrapped moves. Reading takes
 * two passes: Scanner cuts the text into raw games without knowing chess, and Convert plays a raw
 * game's moves on a board and either builds a PgnGame or says why not. Import stores the accepted
 * games in slots one at a time, and export walks the slots and gathers what could be written. Both
 * directions count plies with Black's skipped turns included, so move numbers agree.
 */
#include "notation/pgn.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <variant>

#include "notation/san.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"

namespace {

constexpr size_t LineWidth = 79;
// Its spaces let Wrap break it over lines. When read back the comment is passed over; the "--"
// before it carries the meaning.
constexpr std::string_view SkippedTurnComment = "{Handicap: White moves again, Black's turn is skipped}";
constexpr size_t TitleLimit = 24;  // characters, as the title field allows

// Runs of spaces, and spaces at either end, give no empty entries. Tabs and newlines do not
// separate.
std::vector<std::string> SplitSpaces(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

// ReadTag undoes this: a"b is written as a\"b, so the quote does not end the value early.
std::string EscapeTag(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A number outside the listed reasons gives "", and WritePgn then leaves the Termination tag out.
const char* ReasonName(int reason) {
  switch (static_cast<ResultType>(reason)) {
    case ResultType::Checkmate: return "checkmate";
    case ResultType::Resign: return "resignation";
    case ResultType::Stalemate: return "stalemate";
    case ResultType::PowerLack: return "insufficient material";
    case ResultType::ThreefoldRepetition: return "threefold repetition";
    case ResultType::Count50: return "fifty-move rule";
  }
  return "";
}

// LevelOf is the way back, so the two must keep the same wording. Zero and negative types both
// read as "Player 2".
std::string OpponentName(int playerType) {
  return playerType > 0 ? "Computer Lv." + std::to_string(playerType) : "Player 2";
}

// "1-0", "0-1", "1/2-1/2" or "*" from the human's result.
std::string ResultText(const PgnGame& g) {
  if (g.result == TaikyokuLogData::DRAW) return "1/2-1/2";
  if (g.result != TaikyokuLogData::WIN && g.result != TaikyokuLogData::LOSE) return "*";
  // A human loss as Black is a White win: sente 1 with LOSE compares false == false, which gives
  // "1-0".
  const bool whiteWon = (g.result == TaikyokuLogData::WIN) == (g.sente == 0);
  return whiteWon ? "1-0" : "0-1";
}

// Joins movetext tokens into lines of at most LineWidth columns.
std::string Wrap(const std::vector<std::string>& tokens) {
  std::string out, line;
  for (const std::string& t : tokens) {
    // A comment may be broken at its spaces.
    for (const std::string& word : t.starts_with('{') ? SplitSpaces(t) : std::vector<std::string>{t}) {
      // The 1 is the joining space: 75 columns plus a word of 3 makes 79 and stays, a word of 4
      // starts a new line. A word longer than the limit gets a line to itself, uncut.
      if (!line.empty() && line.size() + 1 + word.size() > LineWidth) {
        out += line + '\n';
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
  }
  if (!line.empty()) out += line + '\n';
  return out;
}

// `ply` counts from 0 and includes skipped turns: 22 gives "12. Nxe5", 23 gives "12... Nxe5".
std::string MoveLabel(int ply, const std::string& san) {
  return fmt::format("{}{} {}", ply / 2 + 1, ply % 2 == 0 ? "." : "...", san);
}

// --- reading: tokens -------------------------------------------------------------------------------

struct RawGame {
  std::map<std::string, std::string> tags;
  std::vector<std::string> moves;  // main line, as written
  std::string result;               // the termination marker; empty when the text stops first
  bool cutOff = false;
  // Filled from the main line only; oddities inside variations are ignored.
  std::string syntax;  // the first token that is not PGN
};

bool IsResult(std::string_view t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// One pass over the text with a single cursor, i_. It judges form, not chess: a misspelt move is
// kept as written and left for Convert to refuse. The text is viewed, not copied, so it must
// outlive the scanner.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  std::vector<RawGame> Games() {
    std::vector<RawGame> games;
    RawGame game;
    // `started` means there is something to report as a game; `inMoves` means its move text has
    // begun, so the next tag must belong to another game.
    bool started = false, inMoves = false;
    int depth = 0;
    auto finish = [&](bool cut) {
      // With nothing started no game is added, so blank space or comments after the last result do
      // not count as one.
      if (started) {
        game.cutOff = cut;
        games.push_back(std::move(game));
      }
      game = RawGame{};
      started = inMoves = false;
      depth = 0;
    };
    while (i_ < s_.size()) {
      const char c = s_[i_];
      // A '%' elsewhere is not an escape. One inside a comment, as in {[%clk 0:01:00]}, never gets
      // here because the braces are jumped as a whole.
      if (c == '%' && AtLineStart()) {
        SkipLine();
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i_;
        continue;
      }
      // Inside a variation a '[' is no tag; it falls through and is dropped as an unknown
      // character.
      if (c == '[' && depth == 0) {
        // A tag after moves without a result: the game before was cut off.
        if (inMoves) finish(true);
        started = true;
        // The text ran out inside the tag, so there is nothing left to scan.
        if (!ReadTag(game)) {
          finish(true);
          return games;
        }
        continue;
      }
      // Comments do not nest: the first '}' closes one. They are jumped at any depth, so
      // parentheses inside them never change `depth`.
      if (c == '{') {
        const size_t end = s_.find('}', i_);
        if (end == std::string_view::npos) {
          // An unclosed comment swallows the rest, including any result, so the game is reported
          // as cut off even if the comment is all there was.
          started = true;
          finish(true);
          return games;
        }
        i_ = end + 1;
        continue;
      }
      if (c == ';') {
        SkipLine();
        continue;
      }
      started = true;
      // Whatever reaches this point counts as move text, even an unknown character, so a game
      // without tags is still a game.
      inMoves = true;
      if (c == '(') {
        ++depth, ++i_;
        continue;
      }
      if (c == ')') {
        // A stray ')' is passed over; below zero, the count would no longer match later
        // variations.
        if (depth > 0) --depth;
        ++i_;
        continue;
      }
      if (c == '$') {
        ++i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        continue;
      }
      std::string token = Symbol();
      if (token.empty()) {
        // Something that is no part of PGN.
        if (depth == 0 && game.syntax.empty()) game.syntax = std::string(1, c);
        // Symbol did not move the cursor, so without this step the loop would never end.
        ++i_;
        continue;
      }
      // Drops a variation's moves and also its result markers, which would otherwise finish the
      // whole game.
      if (depth > 0) continue;
      // Must come before the move-number handling: "1-0" starts with a digit but has no dot after
      // it, and would be kept as a move.
      if (IsResult(token)) {
        game.result = token;
        finish(false);
        continue;
      }
      // Move numbers ("12." "12..." and "12.e4" run together); bare annotation marks.
      size_t k = 0;
      while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) ++k;
      // For "12.e4" k stops at 2, passes the dot to 3, and "e4" remains. For "12..." nothing
      // remains and the token is dropped below.
      if (k > 0 && k < token.size() && token[k] == '.') {
        while (k < token.size() && token[k] == '.') ++k;
        token.erase(0, k);
      } else if (k == token.size()) {
        continue;  // a number alone
      }
      while (!token.empty() && token.front() == '.') token.erase(0, 1);
      // Marks attached to a move, as in "e4!?", stay on it and are left to the board's reader.
      if (token.empty() || token.find_first_not_of("!?") == std::string::npos) continue;
      game.moves.push_back(token);
    }
    // Reached at the end of the text. A game ended by its result has already been taken, so one
    // still open here has none.
    finish(true);
    return games;
  }

 private:
  bool AtLineStart() const { return i_ == 0 || s_[i_ - 1] == '\n' || s_[i_ - 1] == '\r'; }
  void SkipLine() {
    while (i_ < s_.size() && s_[i_] != '\n') ++i_;
  }
  // Returns "" without moving the cursor when the current character cannot be part of a token.
  std::string Symbol() {
    std::string t;
    while (i_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (!(std::isalnum(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '-' || c == '/' ||
            c == '.' || c == '!' || c == '?' || c == '*'))
        break;
      t += static_cast<char>(c);
      ++i_;
      // A '*' closes its token at once, so "*1." splits into a result and a move number.
      if (c == '*') break;
    }
    return t;
  }
  // [Name "value"]; false when the text stops inside it.
  bool ReadTag(RawGame& game) {
    // Starts on the '[' and, on success, leaves the cursor just after the ']'.
    ++i_;
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    std::string name;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) name += s_[i_++];
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    std::string value;
    if (i_ < s_.size() && s_[i_] == '"') {
      ++i_;
      for (;;) {
        if (i_ >= s_.size()) return false;
        const char c = s_[i_++];
        // The character after a backslash is taken as it is, so an escaped quote does not close
        // the value.
        if (c == '\\' && i_ < s_.size()) {
          value += s_[i_++];
          continue;
        }
        if (c == '"') break;
        value += c;
      }
    }
    // Searched from behind the closing quote, so a ']' inside the value does not end the tag.
    const size_t close = s_.find(']', i_);
    if (close == std::string_view::npos) return false;
    // A tag line is one line: anything else on it before ']' is passed over.
    i_ = close + 1;
    // A repeated tag keeps its last value.
    if (!name.empty()) game.tags[name] = value;
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// --- reading: games ----------------------------------------------------------------------------------

std::string Tag(const RawGame& g, const std::string& name) {
  const auto it = g.tags.find(name);
  return it == g.tags.end() ? std::string() : it->second;
}

bool Unknown(const std::string& v) { return v.empty() || v == "?" || v == "-"; }

// Keeps whole UTF-8 characters only (a Latin-1 name loses its odd bytes), at most `limit` of them.
std::string CleanTitle(std::string_view s, size_t limit) {
  std::string out;
  size_t count = 0;
  for (size_t i = 0; i < s.size() && count < limit;) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE3 >> 4 is 14, so 3. A
    // continuation byte matches none and gives 0.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      // Drops one byte, not the supposed length, so the next byte gets its own chance. In Latin-1,
      // 0xE9 before "r" claims 3 bytes, fails, and the "r" is kept.
      ++i;
      continue;
    }
    // Control characters would break a one-line title; they do not count towards the limit.
    if (len == 1 && (c < 0x20 || c == 0x7F)) {
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
    ++count;
  }
  return TaikyokuLogData::ReplaceSplit(out);
}

std::optional<int> ReadNumber(std::string_view s) {
  // Four digits at most keeps the sum far from overflow. Signs, spaces and the '?' of an unknown
  // date are refused below.
  if (s.empty() || s.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

platform::LocalDateTime DateOf(const RawGame& g) {
  platform::LocalDateTime now = platform::CurrentClock().Now();
  const std::string date = Tag(g, "Date");
  if (date.size() != 10 || date[4] != '.' || date[7] != '.') return now;
  const auto y = ReadNumber(date.substr(0, 4)), m = ReadNumber(date.substr(5, 2)), d = ReadNumber(date.substr(8, 2));
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return now;
  platform::LocalDateTime t{*y, *m, *d, 0, 0, 0};
  const std::string time = Tag(g, "Time");
  // A missing or odd time leaves midnight and does not cost the date.
  if (time.size() == 8 && time[2] == ':' && time[5] == ':') {
    const auto h = ReadNumber(time.substr(0, 2)), mi = ReadNumber(time.substr(3, 2)), s = ReadNumber(time.substr(6, 2));
    if (h && mi && s && *h < 24 && *mi < 60 && *s < 60) t.hour = *h, t.minute = *mi, t.second = *s;
  }
  return t;
}

// "Computer Lv.3" -> 3.
int LevelOf(const std::string& name) {
  constexpr std::string_view prefix = "Computer Lv.";
  if (!name.starts_with(prefix)) return -1;
  const auto n = ReadNumber(std::string_view(name).substr(prefix.size()));
  // Anything but levels 1 to 10 counts as two players: "Computer Lv.11" gives -1, as any other
  // name does.
  return n && *n >= 1 && *n <= 10 ? *n : -1;
}

bool IsNull(const std::string& t) { return t == "--" || t == "Z0" || t == "0000"; }

// The first four fields of a FEN (the counters do not decide which start it is).
std::string FenPosition(std::string_view fen) {
  std::vector<std::string> parts = SplitSpaces(fen);
  // The min keeps a short FEN short; resizing up would add empty fields.
  parts.resize(std::min<size_t>(parts.size(), 4));
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

std::string SanErrorDetail(const SanRead& r) {
  std::string s;
  for (const std::string& c : r.candidates) s += (s.empty() ? "" : ", ") + c;
  return s;
}

// Plays one game's main line; the game, or why it is refused.
std::variant<PgnGame, PgnProblem> Convert(const RawGame& raw, int number) {
  auto problem = [&](PgnProblem::Kind kind, std::string move = {}, std::string detail = {}) {
    return PgnProblem{kind, number, std::move(move), std::move(detail)};
  };
  // These refusals come before any move is played. A cut-off game has an empty result, which the
  // code further down would take for a draw.
  if (raw.cutOff) return problem(PgnProblem::Kind::CutOff);
  if (!raw.syntax.empty()) return problem(PgnProblem::Kind::Syntax, raw.syntax);
  if (raw.result == "*") return problem(PgnProblem::Kind::Unfinished);

  // The start: the standard one, or one of the piece-odds starts.
  int drop = 0;
  const std::string fen = Tag(raw, "FEN");
  if (!fen.empty()) {
    // -1 stands for no match. Start 0 is tried too, so a FEN that spells out the ordinary start is
    // accepted.
    drop = -1;
    for (int d = 0; d < 8 && drop < 0; ++d)
      if (FenPosition(NotationBoard(d, 0).Fen()) == FenPosition(fen)) drop = d;
    if (drop < 0) return problem(PgnProblem::Kind::StartPosition, {}, fen);
  }
  // A handicap start: White's moves with Black's turns skipped ("--") right at the beginning.
  int skipped = 0;
  // Odd entries are Black's turns. In "e4 -- d4 -- Nf3 e5" entries 1 and 3 are null and 5 is not,
  // so `skipped` becomes 2. A null on White's own turn stops the count.
  while (static_cast<size_t>(2 * skipped + 1) < raw.moves.size() && IsNull(raw.moves[2 * skipped + 1]) &&
         !IsNull(raw.moves[2 * skipped]))
    ++skipped;
  // Skipped turns go up to two and do not combine with piece odds. The label names the turn too
  // many: three skips give ply 5, "3... --".
  if (skipped > 2 || (skipped > 0 && drop > 0)) {
    return problem(PgnProblem::Kind::IllegalMove, MoveLabel(2 * std::min(skipped, 3) - 1, "--"));
  }
  NotationBoard board(drop, skipped);
  int ply = 0;
  for (const std::string& text : raw.moves) {
    if (IsNull(text)) {
      // Only the handicap's skipped turns are allowed.
      if (ply % 2 != 1 || ply / 2 >= skipped) return problem(PgnProblem::Kind::IllegalMove, MoveLabel(ply, text));
      ++ply;
      continue;
    }
    // Tested before a move, not after it, so a game whose last move ends it passes.
    if (board.Ended()) return problem(PgnProblem::Kind::AfterEnd, MoveLabel(ply, text), ReasonName(board.EndReason()));
    const SanRead r = board.Read(text);
    if (!r.move) {
      // Errors other than these two are reported as an illegal move.
      const auto kind = r.error == SanRead::Error::Ambiguous ? PgnProblem::Kind::AmbiguousMove
                        : r.error == SanRead::Error::Malformed ? PgnProblem::Kind::Syntax
                                                                : PgnProblem::Kind::IllegalMove;
      return problem(kind, MoveLabel(ply, text), SanErrorDetail(r));
    }
    board.Play(*r.move);
    ++ply;
  }
  if (board.Plies() == 0) return problem(PgnProblem::Kind::NoGames);

  // The result must agree with an end the rules found.
  const bool whiteWon = raw.result == "1-0", blackWon = raw.result == "0-1";
  if (board.Ended()) {
    const bool mate = board.EndReason() == static_cast<int>(ResultType::Checkmate);
    // After mate the side to move is the one mated, so White to move demands "0-1". The other ends
    // demand a draw. If the board has not ended, any result stands, since a player may resign.
    const bool ok = mate ? (board.WhiteToMove() ? blackWon : whiteWon) : (!whiteWon && !blackWon);
    if (!ok) return problem(PgnProblem::Kind::ResultMismatch, raw.result, ReasonName(board.EndReason()));
  }

  PgnGame g;
  g.date = DateOf(raw);
  const std::string white = Tag(raw, "White"), black = Tag(raw, "Black");
  // Black must be "You" and White must not be; when both or neither carry the name, the human is
  // taken to be White. The level is then read from the other side's name.
  g.sente = black == "You" && white != "You" ? 1 : 0;
  g.playerType = LevelOf(g.sente == 0 ? black : white);
  // Black's view flips the score: "0-1" with sente 1 compares false == false and is a WIN.
  g.result = !whiteWon && !blackWon ? TaikyokuLogData::DRAW
             : whiteWon == (g.sente == 0) ? TaikyokuLogData::WIN
                                          : TaikyokuLogData::LOSE;
  g.drop = drop;
  g.handicap = skipped;
  g.record = board.Record();
  // Title, then the two names, then Event, then "PGN 3" for the third game. Cleaning can empty a
  // candidate, so emptiness is tested again after each attempt.
  std::string title = CleanTitle(Tag(raw, "Title"), TitleLimit);
  if (title.empty() && !Unknown(white) && !Unknown(black)) title = CleanTitle(white + " - " + black, TitleLimit);
  if (title.empty() && !Unknown(Tag(raw, "Event"))) title = CleanTitle(Tag(raw, "Event"), TitleLimit);
  if (title.empty()) title = "PGN " + std::to_string(number);
  g.title = title;
  return g;
}

std::optional<PgnProblem> TextProblem(std::string_view text) {
  if (text.size() > MaxPgnBytes) {
    return PgnProblem{PgnProblem::Kind::TooLarge, 0, {}, std::to_string(text.size() / (1024 * 1024)) + " MB"};
  }
  for (char c : text) {
    // Plain char may be signed; without the cast, bytes of accented letters would be negative and
    // look like control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0 || (u < 0x20 && u != '\n' && u != '\r' && u != '\t' && u != '\f' && u != '\v' && u != 0x1A))
      return PgnProblem{PgnProblem::Kind::NotText, 0, {}, {}};
  }
  return std::nullopt;
}

// A variable set to nothing counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs.
std::string DocumentsDir() {
  const std::string home = EnvOr("HOME", ".");
  // The environment wins over the configuration file, and its value is used as it stands.
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) return d;
  const std::string config = EnvOr("XDG_CONFIG_HOME", home + "/.config");
  // If the file is missing the loop does not run and the fallback at the end applies.
  std::ifstream in(config + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    if (!line.starts_with(key)) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // 5 is the length of "$HOME": with HOME=/home/u, "$HOME/Papers" becomes /home/u/Papers. A
    // value that is still not absolute is passed over and the search goes on.
    if (v.starts_with("$HOME")) v = home + v.substr(5);
    if (!v.empty() && v.front() == '/') return v;
  }
  return home + "/Documents";
}

}  // namespace

// --- writing ----------------------------------------------------------------------------------------

PgnWriteResult WritePgn(const PgnGame& g) {
  PgnWriteResult out;
  NotationBoard board(g.drop, g.handicap);
  std::vector<std::string> tokens;
  // `half` counts the moves in the record and indexes the annotations; `ply` also counts skipped
  // turns and gives the move numbers.
  int ply = 0, half = 0;
  for (const std::string& token : SplitSpaces(g.record)) {
    ++half;
    const std::optional<RuleMove> m = board.MoveOfToken(token);
    if (!m) {
      // The tags are added after this loop, so a broken record returns with no text at all.
      out.problem = PgnProblem{PgnProblem::Kind::BrokenRecord, 0, std::to_string(half), token};
      return out;
    }
    // Side to move, skip and SAN all depend on the position before the move, so they are taken
    // before Play.
    const bool white = board.WhiteToMove();
    const bool skipNext = white && board.NextBlackTurnSkipped();
    if (white) tokens.push_back(std::to_string(ply / 2 + 1) + ".");
    else if (tokens.empty()) tokens.push_back(std::to_string(ply / 2 + 1) + "...");
    tokens.push_back(board.San(*m));
    // `half` starts at 1. The list may be shorter than the game; later moves then go without
    // marks.
    if (static_cast<size_t>(half) <= g.annotations.size()) {
      const PgnAnnotation& a = g.annotations[half - 1];
      if (a.nag > 0) tokens.push_back("$" + std::to_string(a.nag));
      // Braces end a comment: none is kept inside one.
      std::string c = a.comment;
      std::erase_if(c, [](char ch) { return ch == '{' || ch == '}'; });
      if (!c.empty()) tokens.push_back("{" + c + "}");
    }
    board.Play(*m);
    ++ply;
    if (skipNext) {
      tokens.emplace_back("--");
      tokens.emplace_back(SkippedTurnComment);
      // Keeps numbering in step: after "1. e4 --" ply is 2, so White's next move is numbered 2.
      ++ply;
    }
  }
  const std::string result = ResultText(g);
  tokens.push_back(result);

  const std::string opponent = OpponentName(g.playerType);
  auto tag = [&](std::string_view name, std::string_view value) {
    out.text += fmt::format("[{} \"{}\"]\n", name, EscapeTag(value));
  };
  tag("Event", "Tavelon Chess");
  tag("Site", "?");
  tag("Date", fmt::format("{:04}.{:02}.{:02}", g.date.year, g.date.month, g.date.day));
  tag("Round", "-");
  tag("White", g.sente == 0 ? "You" : opponent);
  tag("Black", g.sente == 0 ? opponent : "You");
  tag("Result", result);
  // The FEN is built with no handicap, since skipped turns show as "--" in the moves.
  if (g.drop > 0) {
    tag("SetUp", "1");
    tag("FEN", NotationBoard(g.drop, 0).Fen());
  }
  // A win on a board that has not ended must be a resignation. A draw the rules do not see stays
  // empty, and the tag is left out.
  std::string termination;
  // Mate and stalemate end a game; a drawn one names the draw the rules of chess see at its end.
  if (board.Ended() || (result == "1/2-1/2" && board.Status() != rules::Status::Ongoing))
    termination = ReasonName(board.EndReason());
  else if (result == "*") termination = "unterminated";
  else if (result != "1/2-1/2") termination = ReasonName(static_cast<int>(ResultType::Resign));
  if (!termination.empty()) tag("Termination", termination);
  tag("Time", fmt::format("{:02}:{:02}:{:02}", g.date.hour, g.date.minute, g.date.second));
  if (!g.title.empty()) tag("Title", g.title);
  out.text += '\n';
  out.text += Wrap(tokens);
  out.text += '\n';
  return out;
}

// --- reading ----------------------------------------------------------------------------------------

PgnRead ReadPgn(std::string_view text) {
  PgnRead read;
  // Checked before scanning, so oversized or binary input never reaches the parser.
  if (auto p = TextProblem(text)) {
    read.textProblem = p;
    return read;
  }
  // A byte-order mark at the start is no part of the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<RawGame> raw = Scanner(text).Games();
  int number = 0;
  for (const RawGame& g : raw) {
    // Refused games take a number too: if the second of three is refused, gameNumbers is 1, 3.
    ++number;
    auto converted = Convert(g, number);
    if (auto* game = std::get_if<PgnGame>(&converted)) {
      read.games.push_back(std::move(*game));
      read.gameNumbers.push_back(number);
    } else {
      read.refused.push_back(std::get<PgnProblem>(converted));
    }
  }
  read.found = number;
  if (number == 0) read.textProblem = PgnProblem{PgnProblem::Kind::NoGames, 0, {}, {}};
  return read;
}

PgnImportResult ImportPgnText(std::string_view text) {
  PgnImportResult out;
  PgnRead read = ReadPgn(text);
  out.refused = std::move(read.refused);
  out.textProblem = read.textProblem;
  for (const PgnGame& g : read.games) {
    // The move count is the record's own tokens, without skipped turns. The title goes to KifuSave
    // separately, hence the empty last argument.
    const TaikyokuLogData entry(g.date, static_cast<PlayerType>(g.playerType), g.sente,
                                static_cast<int>(SplitSpaces(g.record).size()), g.result, g.drop, g.handicap, "");
    // One game, one transaction: a stop half-way leaves the slot empty or whole.
    platform::StoreTransaction transaction(platform::Service<platform::KeyValueStore>::Get());
    const KifuSaveOutcome o = KifuSlots::KifuSave(g.record, entry.GetToString(), g.title);
    transaction.Commit();
    if (o.result == KifuSaveResult::Saved) {
      ++out.imported;
      out.slots.push_back(o.slot);
    } else {
      // Any outcome but Saved counts here, and the loop still tries the remaining games.
      ++out.notStored;
    }
  }
  return out;
}

PgnImportResult ImportPgnFile(const std::string& path) {
  struct stat st {};
  // The size means something for regular files only; other input is measured after reading, in
  // TextProblem.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) > MaxPgnBytes) {
    PgnImportResult out;
    out.textProblem = PgnProblem{PgnProblem::Kind::TooLarge, 0, {},
                                 std::to_string(static_cast<size_t>(st.st_size) / (1024 * 1024)) + " MB"};
    return out;
  }
  const platform::TextFileRead file = platform::ReadTextFile(path);
  if (!file.ok()) {
    PgnImportResult out;
    out.textProblem = PgnProblem{PgnProblem::Kind::Unreadable, 0, {}, file.message};
    return out;
  }
  return ImportPgnText(file.text);
}

// --- exporting --------------------------------------------------------------------------------------

std::optional<PgnGame> PgnGameOfSlot(int slot) {
  // Annotations stay empty here; ExportSavedGames lets its callback fill them.
  const std::optional<KifuData> data = KifuSlots::KifuLoad(slot);
  if (!data) return std::nullopt;
  PgnGame g;
  g.date = data->log.date;
  g.playerType = static_cast<int>(data->log.playerType);
  g.sente = data->log.sente;
  g.result = data->log.result;
  g.drop = data->log.drop;
  g.handicap = data->log.handicap;
  g.title = data->log.title;
  g.record = data->kifu;
  return g;
}

PgnExportAll ExportSavedGames(const std::function<void(int slot, PgnGame&)>& annotate) {
  PgnExportAll out;
  for (const KifuSlotRow& row : KifuSlots::List()) {
    if (row.Damaged()) {
      out.skipped.push_back({PgnProblem::Kind::BrokenRecord, row.slot, {}, {}});
      continue;
    }
    std::optional<PgnGame> g = PgnGameOfSlot(row.slot);
    // A slot with no game is passed over without a report, unlike a damaged one.
    if (!g) continue;
    if (annotate) annotate(row.slot, *g);
    PgnWriteResult w = WritePgn(*g);
    if (!w.ok()) {
      // WritePgn does not know the slot and leaves 0, so the number is filled in here.
      w.problem->game = row.slot;
      out.skipped.push_back(*w.problem);
      continue;
    }
    out.text += w.text;
    ++out.written;
  }
  return out;
}

std::string PgnExportPath(std::string_view what) {
  const std::string dir = DocumentsDir();
  const platform::LocalDateTime t = platform::CurrentClock().Now();
  const std::string stem = fmt::format("{}/tavelon-{}-{:04}{:02}{:02}-{:02}{:02}{:02}", dir, what, t.year, t.month,
                                       t.day, t.hour, t.minute, t.second);
  std::string path = stem + ".pgn";
  // Starts at 2 because the plain name counts as the first: "...-120000.pgn", then
  // "...-120000-2.pgn". The file itself is not created here.
  for (int n = 2; Exists(path); ++n) path = fmt::format("{}-{}.pgn", stem, n);
  return path;
}

int FullMoves(int plies, int handicap) {
  if (plies <= 0) return 0;
  const int handiTurn = handicap == 1 ? 2 : handicap == 2 ? 3 : 0;
  // A short game has not reached all its skips, hence the min. With handicap 2, 3 plies give (3 +
  // 2 + 1) / 2 = 3 moves, and 1 ply gives (1 + 1 + 1) / 2 = 1.
  const int skipped = handiTurn > 0 ? std::min(plies, handiTurn - 1) : 0;
  return (plies + skipped + 1) / 2;
}
