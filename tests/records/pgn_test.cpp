// PGN export and import of saved games: games played through the rules go out and come back the
// same, an independent PGN reader accepts what is written, loosely written files import into the
// right main lines, and bad files are refused without touching what is stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "game/game_notation.h"
#include "game/piece_manager.h"
#include "game/replay.h"
#include "notation/pgn.h"
#include "notation/san.h"
#include "platform/env_guard.h"
#include "platform/files.h"
#include "platform/routine.h"
#include "records/kifu_slots.h"
#include "records/play_uci.h"
#include "records/records_fixture.h"
#include "records/save_data.h"
#include "support/touch_move.h"

namespace {

using records_test::RecordsTest;

// The moves are in long algebraic form, separated by spaces. Turns skipped by a handicap are
// simply absent: handicap_three opens with three White moves in a row. The resigning side follows
// from the list: odds_as_black ends on a Black move, so White resigns and the result is 0-1.
struct Played {
  const char* name;
  int drop, handicap;
  bool humanWhite;
  const char* moves;
  bool resign;  // the side to move resigns after the moves
};

// Checkmate, special moves and a resignation, a stalemate, odds with the human as Black, and a
// three-move handicap.
const Played kGames[] = {
    {"fools_mate", 0, 0, true, "f2f3 e7e5 g2g4 d8h4", false},
    {"special_moves", 0, 0, true,
     "e2e4 g8f6 e4e5 d7d5 e5d6 c7d6 g1f3 b8c6 f1e2 c8f5 e1g1 d8d7 d2d4 e8c8 c2c4 g7g5 c4c5 g5g4 c5d6 g4f3 d6e7 "
     "f3e2 e7d8q c8d8 d1e2",
     true},
    {"stalemate", 0, 0, true,
     "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6", false},
    {"odds_as_black", 3, 0, false, "e2e4 e7e5 g1f3 b8c6", true},
    {"handicap_three", 0, 2, true, "b1c3 c3d5 d5f6 e7f6 e2e4", true},
};

class PgnTest : public RecordsTest {
 protected:
  PgnTest() {
    testsupport::FreshRun();
    SaveData::SetCPU(false);
    SaveData::SetChessAnime(false);
  }
  ~PgnTest() override {
    testsupport::FreshRun();
    SaveData::SetDrop(0);
    SaveData::SetHandicap(0);
  }

  // Plays the game by touches on a game controller, ends it, saves it; the slot it went into.
  int PlayAndSave(const Played& g) {
    // Odds, handicap and colour are written before Start so that the game begins under them, and
    // are put back after the save so that the next game in the same test starts plain.
    SaveData::SetDrop(g.drop);
    SaveData::SetHandicap(g.handicap);
    SaveData::SetWhite(g.humanWhite);
    PieceManager pm;
    pm.Start();
    std::istringstream in(g.moves);
    for (std::string m; in >> m;) {
      if (!testsupport::TouchMove(pm, m)) {
        ADD_FAILURE() << g.name << ": refused " << m;
        // Slots count from 1, so 0 can stand for no slot.
        return 0;
      }
    }
    // Mate and stalemate end the game on the board; a game listed with a resignation needs this
    // call before gameSet is expected to be true.
    if (g.resign) pm.Resign();
    EXPECT_TRUE(pm.gameSet) << g.name;
    const KifuSaveOutcome o = KifuSlots::KifuSave(pm.kifu, pm.log, g.name);
    EXPECT_EQ(o.result, KifuSaveResult::Saved) << g.name;
    SaveData::SetDrop(0);
    SaveData::SetHandicap(0);
    SaveData::SetWhite(true);
    return o.slot;
  }

  std::string Export(int slot) {
    const std::optional<PgnGame> g = PgnGameOfSlot(slot);
    EXPECT_TRUE(g) << slot;
    // An ASSERT macro needs a function returning void, so the check above only records the failure
    // and this return keeps the empty optional from being dereferenced.
    if (!g) return {};
    PgnWriteResult w = WritePgn(*g);
    EXPECT_TRUE(w.ok());
    return w.text;
  }

  // Everything the slots and the log hold.
  std::string Stored() {
    // Joined into one text, so a single comparison before and after an import shows a change in
    // the slot count, the log, or any slot's moves or entry.
    std::string s = std::to_string(SaveData::UserKifuMax()) + "|" + TaikyokuLogManager::LogData();
    for (int i = 1; i <= SaveData::UserKifuMax(); ++i) s += "|" + SaveData::UserKifuLoad(i) + "#" + SaveData::UserLogLoad(i);
    return s;
  }

  // The record of a main line played from the standard start.
  static std::string RecordOf(const std::string& uci, int drop = 0, int handicap = 0) {
    NotationBoard board(drop, handicap);
    std::istringstream in(uci);
    for (std::string m; in >> m;) EXPECT_TRUE(recordstest::PlayUciMove(board, m)) << m;
    return board.Record();
  }
};

TEST_P(PgnTest, ExportImportExportGivesTheSameText) {
  for (const Played& g : kGames) {
    SCOPED_TRACE(g.name);
    const int slot = PlayAndSave(g);
    ASSERT_GT(slot, 0);
    const std::string first = Export(slot);
    // Into a list that no longer holds it (a game held already is skipped).
    const std::string kifu = SaveData::UserKifuLoad(slot), log = SaveData::UserLogLoad(slot);
    KifuSlots::Delete(slot);
    const PgnImportResult r = ImportPgnText(first);
    ASSERT_EQ(r.imported, 1) << first;
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(SaveData::UserKifuLoad(r.slots[0]), kifu);
    EXPECT_EQ(SaveData::UserLogLoad(r.slots[0]), log);
    EXPECT_EQ(Export(r.slots[0]), first);
  }
}

TEST_P(PgnTest, WritesTheRosterTerminationOddsAndSkippedTurns) {
  const int mate = PlayAndSave(kGames[0]);
  EXPECT_EQ(Export(mate),
            "[Event \"Tavelon Chess\"]\n[Site \"?\"]\n[Date \"2024.05.01\"]\n[Round \"-\"]\n[White \"White\"]\n"
            "[Black \"Black\"]\n[Result \"0-1\"]\n[Termination \"checkmate\"]\n[Time \"13:45:07\"]\n"
            "[Title \"foolsmate\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n");
  const std::string stalemate = Export(PlayAndSave(kGames[2]));
  EXPECT_NE(stalemate.find("[Result \"1/2-1/2\"]\n[Termination \"stalemate\"]"), std::string::npos);
  EXPECT_NE(stalemate.find("10. Qe6 1/2-1/2"), std::string::npos);
  const std::string odds = Export(PlayAndSave(kGames[3]));
  // A two-player game the owner played as Black: the colours name the sides, "You" keeps the owner's.
  EXPECT_NE(odds.find("[White \"White\"]\n[Black \"You\"]\n[Result \"0-1\"]\n[SetUp \"1\"]\n"
                      "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QK1NR w KQkq - 0 1\"]\n"
                      "[Termination \"resignation\"]"),
            std::string::npos)
      << odds;
  const std::string handicap = Export(PlayAndSave(kGames[4]));
  EXPECT_NE(handicap.find("1. Nc3 -- {Handicap: White moves again, Black's turn is skipped} 2. Nd5 --"),
            std::string::npos)
      << handicap;
  EXPECT_NE(handicap.find("3. Nf6+ exf6 4. e4 1-0"), std::string::npos) << handicap;
  // A computer game names the level; every line stays within 79 columns.
  const std::string record = SaveData::UserKifuLoad(2);
  SaveData::UserKifuRecord(9, record, "2024/05/01 13:45:07,3,1,25,0,0,0,long");
  const std::string cpu = Export(9);
  EXPECT_NE(cpu.find("[White \"Computer Lv.3\"]\n[Black \"You\"]\n[Result \"0-1\"]"), std::string::npos);
  std::istringstream lines(cpu);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// The move text is read, move for move, by chess.js (a PGN reader nobody here wrote; test only).
TEST_P(PgnTest, AnIndependentReaderAcceptsEveryMove) {
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed: no independent PGN reader to check against";
  // scripts/setup installs it into tests/records/node_modules (npm ci, as package-lock.json says).
  const char* src = std::getenv("TAVELON_SOURCE_DIR");
  const std::string modules = std::string(src && *src ? src : TAVELON_SOURCE_DIR) + "/tests/records/node_modules";
  ASSERT_EQ(access((modules + "/chess.js/package.json").c_str(), R_OK), 0)
      << "chess.js, the independent PGN reader, is missing under " << modules
      << ": run scripts/setup (it runs npm ci in tests/records)";
  std::string all;
  std::vector<std::string> ours;
  for (const Played& g : kGames) {
    const std::string text = Export(PlayAndSave(g));
    all += text;
    // Our moves: the movetext without numbers, comments and the result.
    std::string moves, body = text.substr(text.find("\n\n") + 2);
    std::istringstream in(body);
    bool comment = false;
    for (std::string t; in >> t;) {
      if (t.front() == '{') comment = true;
      if (comment) {
        if (t.back() == '}') comment = false;
        continue;
      }
      if (t.back() == '.' || t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*") continue;
      moves += (moves.empty() ? "" : " ") + t;
    }
    ours.push_back(moves);
  }
  const std::string file = dir_.File("games.pgn"), out = dir_.File("read.txt");
  std::ofstream(file) << all;
  const std::string script = std::string(TAVELON_SOURCE_DIR) + "/tests/records/read_pgn.js";
  const std::string cmd = "NODE_PATH='" + modules + "' node '" + script + "' '" + file + "' > '" + out + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::vector<std::string> theirs;
  for (std::string line; std::getline(in, line);) theirs.push_back(line);
  ASSERT_EQ(rc, 0) << (theirs.empty() ? "" : theirs.back());
  EXPECT_EQ(theirs, ours);
}

TEST_P(PgnTest, LooseRealWorldTextImportsItsMainLines) {
  // CRLF, a byte-order mark, escape lines, ; and {} comments, nested variations with their own
  // comments, NAGs, annotation marks, clock annotations, numbers glued to moves, odd spacing.
  const std::string text =
      "\xEF\xBB\xBF% exported by some program\r\n"
      "[Event \"Club \\\"open\\\"\"]\r\n[Site \"Town\"]\r\n[Date \"2023.11.04\"]\r\n[Round \"3\"]\r\n"
      "[White \"Ann\"]\r\n[Black \"Bo\"]\r\n[Result \"1-0\"]\r\n\r\n"
      "1.e4 {[%clk 0:05:00]} e5 {[%clk 0:04:58] (not a variation)} 2. Nf3 $1 Nc6!? 3.Bb5 a6\r\n"
      "( 3... Nf6 4. O-O ( 4. d3 {quiet} Bc5 ) 4... Nxe4 ) ; the Berlin\r\n"
      "4. Ba4   Nf6\t5. 0-0 Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 1-0\r\n"
      "\r\n"
      "[Event \"Blitz\"]\n[White \"Cy\"]\n[Black \"Di\"]\n[Result \"0-1\"]\n\n"
      "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bxf6 Bxf6 8. cxd5 exd5 ! \n"
      "{ (; } 9. Qb3 c6 10. Bd3 Qb6 11. Qxb6 axb6 0-1\n";
  const PgnImportResult r = ImportPgnText(text);
  ASSERT_EQ(r.imported, 2) << (r.refused.empty() ? "" : r.refused[0].move + " " + r.refused[0].detail);
  // Black's third move is a7a6 from the main line, not the g8f6 of the variation. Castling written
  // with zeros, as in 5. 0-0, must be read as e1g1.
  EXPECT_EQ(SaveData::UserKifuLoad(1),
            RecordOf("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3"));
  // The comment holding an open bracket and a semicolon must start neither a variation nor a line
  // comment, or 9. Qb3 and what follows would be lost.
  EXPECT_EQ(SaveData::UserKifuLoad(2), RecordOf("d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 h7h6 "
                                                "g5f6 e7f6 c4d5 e6d5 d1b3 c7c6 f1d3 d8b6 b3b6 a7b6"));
  const std::optional<KifuData> first = KifuSlots::KifuLoad(1);
  ASSERT_TRUE(first);
  // The text has no Title tag, so the title is made from the two names. The 17 counts half-moves:
  // nine by White and eight by Black.
  EXPECT_EQ(first->log.title, "Ann - Bo");
  EXPECT_EQ(first->log.nante, 17);
  EXPECT_EQ(first->log.result, TaikyokuLogData::WIN);
  EXPECT_EQ(first->log.playerType, PlayerType::Player);
  EXPECT_EQ(first->log.date.year, 2023);
  EXPECT_EQ(first->log.date.day, 4);
}

TEST_P(PgnTest, BadGamesAreRefusedOneByOneAndTheRestImported) {
  struct Case {
    const char* name;
    std::string game;
    PgnProblem::Kind kind;
    std::string move;
  };
  const std::string roster = "[Event \"x\"]\n[White \"A\"]\n[Black \"B\"]\n";
  const Case cases[] = {
      {"illegal", "1. e4 e5 2. Nf3 Nc6 3. Nxe5 Nxe5 4. Ke3 1-0", PgnProblem::Kind::IllegalMove, "4. Ke3"},
      {"illegal_black", "1. e4 e5 2. Nf3 Qxe4+ 0-1", PgnProblem::Kind::IllegalMove, "2... Qxe4+"},
      {"after_mate", "1. f3 e5 2. g4 Qh4# 3. a3 0-1", PgnProblem::Kind::AfterEnd, "3. a3"},
      {"wrong_result", "1. f3 e5 2. g4 Qh4# 1-0", PgnProblem::Kind::ResultMismatch, "1-0"},
      {"unfinished", "1. e4 e5 *", PgnProblem::Kind::Unfinished, ""},
      {"null_move", "1. e4 -- 2. d4 e5 3. Nf3 -- 1-0", PgnProblem::Kind::IllegalMove, "3... --"},
      {"ambiguous", "1. d4 a6 2. Nf3 b6 3. Nd2 1-0", PgnProblem::Kind::AmbiguousMove, "3. Nd2"},
      {"junk_move", "1. e4 e5 2. Q@h5 1-0", PgnProblem::Kind::Syntax, "@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store().DeleteAll();
    const std::string good = roster + "\n1. d4 d5 1/2-1/2\n\n", good2 = roster + "\n1. c4 c5 1/2-1/2\n\n";
    const std::string text = good + roster + "\n" + c.game + "\n\n" + good2;
    const PgnImportResult r = ImportPgnText(text);
    EXPECT_EQ(r.imported, 2);
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].game, 2);
    EXPECT_EQ(r.refused[0].kind, c.kind);
    EXPECT_EQ(r.refused[0].move, c.move);
    EXPECT_EQ(SaveData::UserKifuLoad(3), "");
  }
}

TEST_P(PgnTest, BadFilesChangeNothingStored) {
  // Something must be stored first, otherwise the comparisons with the earlier state could not
  // reveal a lost or overwritten game.
  PlayAndSave(kGames[0]);
  const std::string before = Stored();
  struct Case {
    const char* name;
    std::string text;
    PgnProblem::Kind kind;  // of the text, or of its one game
    bool wholeText;
  };
  std::string junk = "[Event \"x\"]\n1. e4 ";
  // 37 is odd and so shares no factor with 256: the loop yields each byte value once, starting 0,
  // 37, 74. The text before it is ordinary PGN, so the refusal must come from these bytes.
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i * 37 % 256);
  const Case cases[] = {
      {"binary", junk, PgnProblem::Kind::NotText, true},
      {"empty", "", PgnProblem::Kind::NoGames, true},
      {"cut_in_moves", "[Event \"x\"]\n\n1. e4 e5 2. Nf3", PgnProblem::Kind::CutOff, false},
      {"cut_in_comment", "[Event \"x\"]\n\n1. e4 {a long", PgnProblem::Kind::CutOff, false},
      {"cut_in_tag", "[Event \"x", PgnProblem::Kind::CutOff, false},
      {"foreign_start", "[FEN \"8/8/8/4k3/8/8/8/4K2R w K - 0 1\"]\n\n1. Kf1 1/2-1/2", PgnProblem::Kind::StartPosition,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PgnImportResult r = ImportPgnText(c.text);
    EXPECT_EQ(r.imported, 0);
    // A problem with the text as a whole arrives in textProblem, while a problem within one game
    // arrives in refused, even if that game is the only one.
    if (c.wholeText) {
      ASSERT_TRUE(r.textProblem);
      EXPECT_EQ(r.textProblem->kind, c.kind);
    } else {
      ASSERT_EQ(r.refused.size(), 1u);
      EXPECT_EQ(r.refused[0].kind, c.kind);
    }
    EXPECT_EQ(Stored(), before);
  }
  // A 50 MB file is refused unread.
  const std::string big = dir_.File("big.pgn");
  {
    // The inner block closes the stream, so the game is on disk before truncate sets the length.
    std::ofstream f(big);
    f << "[Event \"x\"]\n\n1. e4 e5 1-0\n";
  }
  // truncate extends the file with zero bytes to 52,428,800 without writing them out. The file
  // starts with a short readable game, and the refusal expected is for its size.
  ASSERT_EQ(truncate(big.c_str(), 50L * 1024 * 1024), 0);
  const PgnImportResult r = ImportPgnFile(big);
  ASSERT_TRUE(r.textProblem);
  EXPECT_EQ(r.textProblem->kind, PgnProblem::Kind::TooLarge);
  EXPECT_EQ(r.textProblem->detail, "50 MB");
  const PgnImportResult missing = ImportPgnFile(dir_.File("none.pgn"));
  ASSERT_TRUE(missing.textProblem);
  EXPECT_EQ(missing.textProblem->kind, PgnProblem::Kind::Unreadable);
  EXPECT_EQ(Stored(), before);
}

TEST_P(PgnTest, FullSlotsTakeWhatFitsAndCountTheRest) {
  // Nine filled slots leave one free for three good games: one is imported into slot 10 and the
  // other two are counted in notStored, apart from refused games.
  for (int i = 1; i <= 9; ++i) SaveData::UserKifuRecord(i, "Pe2_Pe4", "2024/05/01 13:45:07,-1,0,1,2,0,0,t");
  const std::string game = "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 1/2-1/2\n\n";
  const PgnImportResult r = ImportPgnText(game + game + game);
  EXPECT_EQ(r.imported, 1);
  EXPECT_EQ(r.notStored, 2);
  EXPECT_EQ(r.slots, std::vector<int>{10});
}

TEST_P(PgnTest, AnImportedGameReplaysToItsLastPosition) {
  const PgnImportResult r = ImportPgnText(
      "[White \"You\"]\n[Black \"Computer Lv.2\"]\n[SetUp \"1\"]\n"
      "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1\"]\n\n"
      "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O d6 1-0\n");
  ASSERT_EQ(r.imported, 1);
  const std::optional<KifuData> slot = KifuSlots::KifuLoad(r.slots[0]);
  ASSERT_TRUE(slot);
  // The start position lacks White's queen, which is stored as drop 4. The name You on White gives
  // sente 0, and Computer Lv.2 becomes Cpu2.
  EXPECT_EQ(slot->log.drop, 4);
  EXPECT_EQ(slot->log.playerType, PlayerType::Cpu2);
  EXPECT_EQ(slot->log.sente, 0);
  // The slot is chosen before the controller exists and starts. The hooks are declared before pm
  // because it keeps a bare pointer to them, and locals are destroyed in reverse order.
  ASSERT_TRUE(PieceManager::PrepareReplay(r.slots[0]));
  std::unique_ptr<ReplayHooks> hooks = MakeReplayHooks();
  PieceManager pm;
  pm.replayHooks = hooks.get();
  pm.Start();
  pm.EndFromKifu();
  EXPECT_EQ(pm.nante, 8);
  // Only the piece placement is compared, the part of the FEN before the first space. It shows
  // White castled, with rook on f1 and king on g1, and still without a queen.
  EXPECT_EQ(FenOf(pm).substr(0, FenOf(pm).find(' ')), "r1bqk1nr/ppp2ppp/2np4/2b1p3/2B1P3/5N2/PPPP1PPP/RNB2RK1");
}

// Games from elsewhere are checked by the rules of chess: play that goes on past the game's own
// repetition and fifty-move thresholds (both only claims in chess) is taken, and replays whole.
TEST_P(PgnTest, StandardGamesPastTheGamesOwnDrawsImportAndReplayWhole) {
  std::string moves;
  int ply = 0;
  for (int i = 0; i < 14; ++i)
    for (const char* m : {"Nf3", "Nf6", "Ng1", "Ng8"}) {
      moves += ply % 2 == 0 ? std::to_string(ply / 2 + 1) + ". " + m + " " : std::string(m) + " ";
      ++ply;
    }
  moves += std::to_string(ply / 2 + 1) + ". e4 e5 1/2-1/2";
  ply += 2;
  const PgnImportResult r = ImportPgnText("[White \"A\"]\n[Black \"B\"]\n\n" + moves + "\n");
  ASSERT_EQ(r.imported, 1) << (r.refused.empty() ? "" : r.refused[0].move + " " + r.refused[0].detail);
  const std::optional<KifuData> slot = KifuSlots::KifuLoad(r.slots[0]);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->log.nante, ply);
  ASSERT_TRUE(PieceManager::PrepareReplay(r.slots[0]));
  std::unique_ptr<ReplayHooks> hooks = MakeReplayHooks();
  PieceManager pm;
  pm.replayHooks = hooks.get();
  pm.Start();
  pm.EndFromKifu();
  EXPECT_EQ(pm.nante, ply);
  EXPECT_EQ(FenOf(pm).substr(0, FenOf(pm).find(' ')), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR");
}

TEST_P(PgnTest, ExportAllSkipsWhatCannotBeWritten) {
  PlayAndSave(kGames[0]);
  // Slot 2 has a well-formed record with an impossible move, a pawn going from e2 to e5; slot 3
  // has a possible move but an unreadable log entry. The two played games end up around them, in
  // slots 1 and 4.
  SaveData::UserKifuRecord(2, "Pe2_Pe5", "2024/05/01 13:45:07,-1,0,1,2,0,0,broken");
  SaveData::UserKifuRecord(3, "Pe2_Pe4", "not a log entry");
  PlayAndSave(kGames[2]);
  const PgnExportAll all = ExportSavedGames();
  EXPECT_EQ(all.written, 2);
  ASSERT_EQ(all.skipped.size(), 2u);
  EXPECT_EQ(all.skipped[0].game, 2);
  EXPECT_EQ(all.skipped[0].kind, PgnProblem::Kind::BrokenRecord);
  EXPECT_EQ(all.skipped[1].game, 3);
  // Reading the text back shows that the skipped slots left no half-written game between the good
  // ones.
  EXPECT_EQ(ReadPgn(all.text).games.size(), 2u);
}

TEST_P(PgnTest, ExportsGoToTheDocumentsFolder) {
  platform_test::EnvGuard env;
  env.Set("XDG_DOCUMENTS_DIR", nullptr);
  env.Set("HOME", dir_.path().string().c_str());
  env.Set("XDG_CONFIG_HOME", dir_.File("config").c_str());
  // No user-dirs.dirs exists yet, so the path falls back to Documents under HOME. Once the file is
  // written below, its entry decides, with $HOME expanded.
  EXPECT_EQ(PgnExportPath("all"), dir_.path().string() + "/Documents/tavelon-all-20240501-134507.pgn");
  ASSERT_TRUE(platform::WriteTextFile(dir_.File("config/user-dirs.dirs"),
                                      "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n").ok());
  const std::string path = PgnExportPath("game3");
  EXPECT_EQ(path, dir_.path().string() + "/Papers/tavelon-game3-20240501-134507.pgn");
  ASSERT_TRUE(platform::WriteTextFile(path, "x").ok());
  // The clock stands still, so a second export gets the same stamp; with the first file in place
  // the name takes -2 instead of overwriting it.
  EXPECT_EQ(PgnExportPath("game3"), dir_.path().string() + "/Papers/tavelon-game3-20240501-134507-2.pgn");
}

// Each game is read on its own: a fault in one ends that game only, names it, and the next game
// starts at the next tag section; a date that is no date is no reason to refuse a game.
TEST_P(PgnTest, EachGameIsReadOnItsOwn) {
  struct Case {
    const char* name;
    std::string second;  // game 2, between two good games
    int imported;
    std::optional<PgnProblem::Kind> kind;  // of game 2, when refused
    std::string move;
    const char* lineEnd = "\n";
  };
  const Case cases[] = {
      {"stray_paren", "[White \"C\"]\n\n1. e4 ( e5 2. Nf3 1-0", 2, PgnProblem::Kind::Unclosed, "("},
      {"open_comment", "[White \"C\"]\n\n1. e4 {never closed 2. Nf3 1-0", 2, PgnProblem::Kind::Unclosed, "{"},
      {"broken_tag", "[White \"C\n[Black \"D\"]\n\n1. e4 e5 1-0", 2, PgnProblem::Kind::Syntax, "[White"},
      {"comment_cr_only", "[White \"C\"]\r\r1. e4 ; a remark\re5 1-0", 3, std::nullopt, "", "\r"},
      {"comment_crlf", "[White \"C\"]\r\n\r\n1. e4 ; a remark\r\ne5 1-0", 3, std::nullopt, "", "\r\n"},
      {"february_31", "[Date \"2019.02.31\"]\n\n1. e4 e5 1-0", 3, std::nullopt, ""},
      {"year_0", "[Date \"0000.01.01\"]\n\n1. e4 e5 1-0", 3, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store().DeleteAll();
    const std::string end = c.lineEnd, blank = end + end;
    const std::string text = "[White \"A\"]" + blank + "1. d4 d5 1/2-1/2" + blank + c.second + blank +
                             "[White \"B\"]" + end + "[Black \"E\"]" + blank + "1. c4 c5 1/2-1/2" + end;
    const PgnImportResult r = ImportPgnText(text);
    EXPECT_EQ(r.imported, c.imported);
    EXPECT_EQ(r.notStored, 0) << "no slot was full";
    if (c.kind) {
      ASSERT_EQ(r.refused.size(), 1u);
      EXPECT_EQ(r.refused[0].game, 2);
      EXPECT_EQ(r.refused[0].kind, *c.kind);
      EXPECT_EQ(r.refused[0].move, c.move);
    } else {
      EXPECT_TRUE(r.refused.empty());
    }
    // The last game is always the third, whole: its own players and moves.
    const std::optional<KifuData> last = KifuSlots::KifuLoad(c.imported);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->tags.white, "B");
    EXPECT_EQ(last->kifu, RecordOf("c2c4 c7c5"));
  }
  // A date that is no date: the game is dated by the import, and the text is kept as it came.
  store().DeleteAll();
  ASSERT_EQ(ImportPgnText("[Date \"2019.02.31\"]\n\n1. e4 e5 1-0\n").imported, 1);
  const std::optional<KifuData> dated = KifuSlots::KifuLoad(1);
  ASSERT_TRUE(dated);
  EXPECT_EQ(dated->log.date.year, 2024);
  EXPECT_EQ(dated->tags.date, "2019.02.31");
  EXPECT_NE(Export(1).find("[Date \"2019.02.31\"]"), std::string::npos);
}

// The file's players, event, site, round and date stay with the game: beside its slot, through a
// deletion that moves it, on the way back out; a complete date dates the slot.
TEST_P(PgnTest, TagsAreKeptBesideTheSlotAndWrittenBack) {
  const std::string game =
      "[Event \"Tata Steel\"]\n[Site \"Wijk aan Zee\"]\n[Date \"2019.01.27\"]\n[Round \"13\"]\n"
      "[White \"Carlsen, Magnus\"]\n[Black \"Giri, Anish\"]\n[Result \"1/2-1/2\"]\n\n1. d4 Nf6 1/2-1/2\n";
  ASSERT_EQ(ImportPgnText("[White \"X\"]\n\n1. e4 e5 1-0\n").imported, 1);
  const PgnImportResult r = ImportPgnText(game);
  ASSERT_EQ(r.slots, std::vector<int>{2});
  std::optional<KifuData> slot = KifuSlots::KifuLoad(2);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->tags.white, "Carlsen, Magnus");
  EXPECT_EQ(slot->tags.black, "Giri, Anish");
  EXPECT_EQ(slot->tags.event, "Tata Steel");
  EXPECT_EQ(slot->tags.site, "Wijk aan Zee");
  EXPECT_EQ(slot->tags.round, "13");
  EXPECT_EQ(slot->log.date.year, 2019);
  EXPECT_EQ(slot->log.date.month, 1);
  EXPECT_EQ(slot->log.date.day, 27);
  // The slot's own two strings keep their forms; the tags are not in them.
  EXPECT_TRUE(TaikyokuLogData::FromString(SaveData::UserLogLoad(2)));
  EXPECT_EQ(SaveData::UserLogLoad(2).find("Wijk"), std::string::npos);
  EXPECT_EQ(SaveData::UserKifuLoad(2), RecordOf("d2d4 g8f6"));

  KifuSlots::Delete(1);
  EXPECT_EQ(store().HasKey(SaveData::UserTagsKey(2)), false);
  slot = KifuSlots::KifuLoad(1);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->tags.white, "Carlsen, Magnus");
  const std::string out = Export(1);
  for (const char* tag : {"[Event \"Tata Steel\"]", "[Site \"Wijk aan Zee\"]", "[Date \"2019.01.27\"]",
                          "[Round \"13\"]", "[White \"Carlsen, Magnus\"]", "[Black \"Giri, Anish\"]"})
    EXPECT_NE(out.find(tag), std::string::npos) << tag << "\n" << out;
  // A game saved after it into an emptied slot keeps nothing of it.
  KifuSlots::Delete(1);
  PlayAndSave(kGames[0]);
  EXPECT_TRUE(KifuSlots::KifuLoad(1)->tags.Empty());
  EXPECT_EQ(Export(1).find("Carlsen"), std::string::npos);
}

// A game held already (same moves, same tags) is skipped and said so, from the list or from the
// same file; the same moves under other tags are another game.
TEST_P(PgnTest, AGameHeldAlreadyIsSkipped) {
  const std::string a = "[White \"A\"]\n[Black \"B\"]\n[Date \"2020.03.04\"]\n\n1. e4 e5 1-0\n\n";
  const std::string other = "[White \"A\"]\n[Black \"C\"]\n[Date \"2020.03.04\"]\n\n1. e4 e5 1-0\n\n";
  ASSERT_EQ(ImportPgnText(a).imported, 1);
  const PgnImportResult r = ImportPgnText(a + other + other);
  EXPECT_EQ(r.imported, 1);
  EXPECT_EQ(r.duplicates, 2);
  ASSERT_EQ(r.refused.size(), 2u);
  EXPECT_EQ(r.refused[0].kind, PgnProblem::Kind::Duplicate);
  EXPECT_EQ(r.refused[0].game, 1);
  EXPECT_EQ(r.refused[0].detail, "1");
  EXPECT_EQ(r.refused[1].game, 3);
  EXPECT_EQ(r.refused[1].detail, "2");
  // A game played here, exported and brought back, is the same game too.
  const int played = PlayAndSave(kGames[0]);
  const PgnImportResult back = ImportPgnText(Export(played));
  EXPECT_EQ(back.imported, 0);
  EXPECT_EQ(back.duplicates, 1);
}

// A handicap-two game that stopped within White's extra moves comes back as handicap two; the FEN
// move number counts the skipped Black turns as the PGN does.
TEST_P(PgnTest, AShortHandicapGameKeepsItsHandicap) {
  const int slot = PlayAndSave({"short_handicap", 0, 2, true, "e2e4", true});
  ASSERT_GT(slot, 0);
  const std::string text = Export(slot);
  EXPECT_NE(text.find("[Handicap \"2\"]"), std::string::npos) << text;
  KifuSlots::Delete(slot);
  const PgnImportResult r = ImportPgnText(text);
  ASSERT_EQ(r.imported, 1) << text;
  EXPECT_EQ(KifuSlots::KifuLoad(r.slots[0])->log.handicap, 2);
  EXPECT_EQ(Export(r.slots[0]), text);

  struct Case {
    int handicap;
    const char* moves;
    const char* fen;
  };
  for (const Case& c : {Case{1, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
                        Case{1, "e2e4 d2d4", "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq d3 0 2"},
                        Case{2, "e2e4 d2d4 g1f3 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R w KQkq e6 0 4"}}) {
    NotationBoard board(0, c.handicap);
    std::istringstream in(c.moves);
    for (std::string m; in >> m;) ASSERT_TRUE(recordstest::PlayUciMove(board, m)) << m;
    EXPECT_EQ(board.Fen(), c.fen) << c.moves;
  }
}

// A FIFO named as the file is refused at once, never opened to wait on.
TEST_P(PgnTest, AFifoIsRefusedWithoutWaiting) {
  const std::string fifo = dir_.File("games.pgn");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const PgnImportResult r = ImportPgnFile(fifo);
  ASSERT_TRUE(r.textProblem);
  EXPECT_EQ(r.textProblem->kind, PgnProblem::Kind::Unreadable);
  EXPECT_NE(r.textProblem->detail.find("not a regular file"), std::string::npos);
}

// An import runs a slice at a time; once the slots are full the rest is counted without being read
// through (a bad game there is not even looked at) and nothing more is written.
TEST_P(PgnTest, AnImportRunsInSlicesAndStopsReadingWhenFull) {
  for (int i = 1; i <= 8; ++i) SaveData::UserKifuRecord(i, "Pe2_Pe4", "2024/05/01 13:45:07,-1,0,1,2,0,0,t");
  std::string text;
  for (const char* m : {"a3", "b3", "c3", "d3", "e3"}) text += std::string("[White \"A\"]\n\n1. ") + m + " e5 1-0\n\n";
  text += "[White \"Z\"]\n\n1. Ke2 1-0\n";
  PgnImport import(text);
  float last = 0;
  int steps = 0;
  while (import.Step(1)) {
    ++steps;
    EXPECT_GE(import.Progress(), last);
    last = import.Progress();
    EXPECT_LT(last, 1.0f);
  }
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(import.Progress(), 1.0f);
  const PgnImportResult& r = import.Result();
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.slots, (std::vector<int>{9, 10}));
  EXPECT_EQ(r.notStored, 4);
  EXPECT_TRUE(r.refused.empty()) << "the games after the slots filled are only counted";
}

// A title keeps whole characters only: an overlong NUL, a Latin-1 byte and control characters go.
TEST_P(PgnTest, TitlesKeepWholeCharactersOnly) {
  const std::string text = "[Title \"a\xC0\x80" "b caf\xE9 \t\xE5\xAF\xBE\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n";
  const PgnImportResult r = ImportPgnText(text);
  ASSERT_EQ(r.imported, 1);
  const std::optional<KifuData> g = KifuSlots::KifuLoad(1);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->log.title, "ab caf 対");
}

// Skipped turns use up numbers as well. Four half-moves at handicap 2 are three by White and one
// by Black, written 1. Nc3 -- 2. Nd5 -- 3. Nf6+ exf6, so the count is 3 and not 2. This needs no
// store, so it is a plain test.
TEST(FullMoves, CountsWhatTheMoveListNumbers) {
  struct Case {
    int plies, handicap, full;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 0, 1}, Case{3, 0, 2}, Case{4, 0, 2}, Case{2, 1, 2},
                        Case{3, 1, 2}, Case{3, 2, 3}, Case{4, 2, 3}})
    EXPECT_EQ(FullMoves(c.plies, c.handicap), c.full) << c.plies << " " << c.handicap;
}

RECORDS_INSTANTIATE(PgnTest);

}  // namespace
