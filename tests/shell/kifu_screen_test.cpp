// The saved-games screen headless: rows from the stored slots, retitle, delete, replay, and the
// game screen's save panel answering a full list.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "common/pgn_text.h"
#include "game/piece_manager.h"
#include "platform/clipboard.h"
#include "platform/env_guard.h"
#include "platform/files.h"
#include "platform/service.h"
#include "platform/temp_dir.h"
#include "puzzles/trainer.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "shell/kifu_screen.h"
#include "shell/record_screen.h"
#include "shell_fixture.h"
#include "support/full_disk.h"
#include "view/game_screen.h"

namespace {

// Builds the stored text of a finished game at a fixed time, 2024-05-01 13:45:07, so rows can be
// compared exactly. The argument order differs from the constructor's: `sente` comes last here
// because few callers set it. The title is left empty and is the last field of the text, which
// lets a test append one.
std::string EndLog(int level, int nante, int result, int sente = 0) {
  return TaikyokuLogData({2024, 5, 1, 13, 45, 7}, static_cast<PlayerType>(level), sente, nante, result, 0, 0, "")
      .GetToString();
}

class KifuScreenTest : public shell_test::ShellTest {
 protected:
  // The language is stored first and then applied by SetLanguage, so the expected texts are
  // English. KifuScreenTab is a global that outlives a test; without the reset a test that ended
  // on the statistics tab could open the next one there.
  void SetUp() override {
    store->SetInt("SaveData.LanguageKey", 0);
    SaveData::SetLanguage();
    KifuScreenTab = 0;
  }

  // Fills slots 1 to 3 of an empty store in this order. The three entries differ in level, result,
  // side and length, so a row that shows another slot's game is noticed.
  void SeedThree() {
    KifuSlots::KifuSave("e4 e5", EndLog(2, 57, TaikyokuLogData::WIN), "First");
    KifuSlots::KifuSave("d4 d5", EndLog(-1, 34, TaikyokuLogData::DRAW, 1), "Family");
    KifuSlots::KifuSave("c4", EndLog(3, 88, TaikyokuLogData::LOSE), "Third");
  }
  // Looked up anew at each call, because opening a screen builds a new manager and a pointer kept
  // from before would be stale.
  KifuLocalUserDataManager* Manager() { return scene().FindFirst<KifuLocalUserDataManager>(true); }
  std::vector<std::string> RowTitles() {
    std::vector<std::string> out;
    for (KifuItem* item : Manager()->kifuItemList) out.push_back(item->titleText->text);
    return out;
  }
  // Gives a closing dialog the frames it needs to disappear; Shown can still be true right after
  // the click that closes it.
  void Settle() { world.Step(40); }
};

TEST_F(KifuScreenTest, RowsShowEachSlotsGameAndTheCountLabel) {
  SeedThree();
  Open("Kifu");
  KifuLocalUserDataManager* m = Manager();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->gameScene);
  EXPECT_EQ(m->kifuDataNumText->text, Localization::GetText("t48") + " (3 / 10)");
  ASSERT_EQ(m->kifuItemList.size(), 3u);
  EXPECT_FALSE(Shown("None Kifu Data Text"));

  // List positions count from 0 and slots from 1, so the second row is slot 2. Its entry was made
  // with level -1, side 1 and a draw, which gives the texts t81, t12 and t43 where a numbered
  // level would show "t10" and its number.
  KifuItem* two = m->kifuItemList[1];
  EXPECT_EQ(two->kifuNumber, 2);
  EXPECT_EQ(two->titleText->text, "Family");
  EXPECT_EQ(two->levelText->text, Localization::GetText("t81"));
  EXPECT_EQ(two->tebanText->text, Localization::GetText("t12"));
  EXPECT_EQ(two->winText->text, Localization::GetText("t43"));
  // The half-moves of the entry, followed by "t46".
  EXPECT_EQ(two->tesuuText->text, "34" + Localization::GetText("t46"));
  EXPECT_EQ(two->daylText->text, "2024/05/01 13:45:07");
  KifuItem* one = m->kifuItemList[0];
  EXPECT_EQ(one->levelText->text, Localization::GetText("t10") + "2");
  EXPECT_EQ(one->tebanText->text, Localization::GetText("t11"));
  EXPECT_EQ(one->winText->text, Localization::GetText("t41"));
  EXPECT_TRUE(one->replayButton->ActiveInHierarchy());
}

// Runs without the fixture and switches the global language itself, so English is put back at the
// end for the tests that follow.
TEST(HalfMovesTextTest, TheRowsCountReadsAsHalfMovesInBothLanguages) {
  for (const auto& [language, text] : {std::pair{"English", "4 half-moves"}, std::pair{"Japanese", "4手"}}) {
    Localization::Initialize(language);
    EXPECT_EQ("4" + Localization::GetText("t46"), text);
  }
  Localization::Initialize("English");
}

TEST_F(KifuScreenTest, EmptyListSaysSo) {
  Open("Kifu");
  EXPECT_TRUE(Manager()->kifuItemList.empty());
  EXPECT_TRUE(Shown("None Kifu Data Text"));
  EXPECT_EQ(Manager()->kifuDataNumText->text, Localization::GetText("t48") + " (0 / 10)");
}

TEST_F(KifuScreenTest, RetitleThroughTheEditDialogStripsSeparators) {
  SeedThree();
  Open("Kifu");
  KifuLocalUserDataManager* m = Manager();
  m->kifuItemList[2]->Edit();
  world.Step(1);
  EXPECT_TRUE(Shown("Kifu Edit Dialog"));
  EXPECT_EQ(m->inputField->GetText(), "Third");
  // The characters "_" and "," are taken out of a title, so "a_b,c" is stored as "abc". Only the
  // title changes: the moves of slot 3 are read back as they were.
  m->inputField->SetText("a_b,c");
  Click("Canvas/Kifu Edit Dialog/Frame/Set Button");
  Settle();
  EXPECT_FALSE(Shown("Kifu Edit Dialog"));
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"First", "Family", "abc"}));
  EXPECT_EQ(SaveData::UserKifuLoad(3), "c4");

  // An empty title asks for one and changes nothing.
  m->kifuItemList[0]->Edit();
  // The check reads slot 1 from the store rather than the row, so it proves that the refused title
  // was not written.
  m->inputField->SetText("");
  Click("Canvas/Kifu Edit Dialog/Frame/Set Button");
  world.Step(1);
  EXPECT_TRUE(Shown("Kifu Input Null Dialog"));
  EXPECT_EQ(KifuSlots::KifuLoad(1)->log.title, "First");
}

TEST_F(KifuScreenTest, BackKeyClosesAnOpenDialogBeforeItLeavesTheScreen) {
  SeedThree();
  Open("Kifu");
  Manager()->kifuItemList[0]->Edit();
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Edit Dialog"));
  // The first press closes the dialog and leaves the screen alone; the second one, with no dialog
  // open, goes back to the title through a fade.
  world.Key(platform::Key::Escape);
  Settle();
  EXPECT_FALSE(Shown("Kifu Edit Dialog"));
  EXPECT_EQ(scene().ScreenName(), "Kifu");
  world.Key(platform::Key::Escape);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Title");
}

TEST_F(KifuScreenTest, DeleteFromTheDialogMovesLaterRowsUp) {
  SeedThree();
  Open("Kifu");
  KifuLocalUserDataManager* m = Manager();
  m->kifuItemList[0]->Edit();
  Click("Canvas/Kifu Edit Dialog/Frame/Delete Button");
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Clear Dialog"));
  // Deleting closes the gap in the store as well as in the list: "Family" moves from slot 2 to 1,
  // "Third" from 3 to 2, and slot 3 becomes free. Row numbers kept from before the deletion point
  // at other games.
  Click("Canvas/Kifu Clear Dialog/Frame/Yes Button");
  Settle();
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Family", "Third"}));
  EXPECT_EQ(m->kifuItemList[0]->kifuNumber, 1);
  EXPECT_EQ(m->kifuDataNumText->text, Localization::GetText("t48") + " (2 / 10)");
  EXPECT_FALSE(KifuSlots::Occupied(3));
}

TEST_F(KifuScreenTest, DamagedSlotRowOffersOnlyDeletionAndEditsFindTheirOwnSlot) {
  SeedThree();
  // Overwrites the log of slot 2 with text that cannot be read as an entry, while its moves stay
  // in place. The row must still appear, otherwise the slot would be taken with no way to free it.
  SaveData::UserKifuRecord(2, "d4 d5", "not an entry");
  Open("Kifu");
  KifuLocalUserDataManager* m = Manager();
  ASSERT_EQ(m->kifuItemList.size(), 3u);
  KifuItem* damaged = m->kifuItemList[1];
  EXPECT_EQ(damaged->titleText->text, Localization::GetText("kifu.damaged"));
  EXPECT_FALSE(damaged->replayButton->ActiveSelf());
  // Edit on a damaged row skips the title dialog and asks for the deletion directly, as there is
  // no readable title to change.
  damaged->Edit();
  world.Step(1);
  EXPECT_TRUE(Shown("Kifu Clear Dialog"));
  EXPECT_FALSE(Shown("Kifu Edit Dialog"));
  Click("Canvas/Kifu Clear Dialog/Frame/Yes Button");
  Settle();
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"First", "Third"}));

  // The argument is a slot number. After the deletion slot 2 holds "Third", which is the row at
  // position 1, so the tap must find the row and the data of the moved game.
  m->KifuSlotTap(2);
  EXPECT_EQ(m->nowKifuItem, m->kifuItemList[1]);
  EXPECT_EQ(m->nowKifuData->log.title, "Third");
}

TEST_F(KifuScreenTest, AHugeTitleFromADamagedStoreIsCutToItsRowAndKeptWhole) {
  std::string huge;
  // Mixes one-byte and three-byte characters, 200,000 bytes in all, so a cut made at a byte
  // position could land inside a character.
  for (int i = 0; i < 100000; ++i) huge += i % 2 ? "長" : "a";
  const std::string log = EndLog(2, 57, TaikyokuLogData::WIN) + huge;
  // Written straight into the slot, past KifuSave, to stand for a store whose contents the program
  // did not make. The title is the tail of the log text, so appending it to EndLog is enough.
  SaveData::UserKifuRecord(1, "e4 e5", log);
  KifuSlots::KifuSave("d4 d5", EndLog(1, 30, TaikyokuLogData::LOSE), "Second");
  Open("Kifu");
  KifuLocalUserDataManager* m = Manager();
  ASSERT_EQ(m->kifuItemList.size(), 2u);
  platform::Text* title = m->kifuItemList[0]->titleText;
  const platform::TextLayout shown = title->Layout();
  const platform::Vec2 box = title->GetNode().RectSize();
  ASSERT_FALSE(shown.lines.empty());
  // Layout gives the lines as they will be drawn, after the cut. Their height and width are
  // compared with the box of the text, with half a unit for rounding.
  EXPECT_LE(shown.height, box.y + 0.5f);
  for (const platform::TextLine& line : shown.lines) EXPECT_LE(line.width, box.x + 0.5f);
  const std::string& last = shown.lines.back().text;
  // The ellipsis takes three bytes in UTF-8, so the last three bytes of the last line are
  // compared.
  EXPECT_EQ(last.substr(last.size() - 3), "…");
  // Nothing it draws reaches the next row.
  platform::Vec2 card[4];
  title->GetNode().Parent()->WorldCorners(card);
  // Checks the quads really sent for drawing, not just the layout: none may go below the bottom of
  // the row's card or past its right edge.
  for (const platform::UiQuad& q : platform::BuildUiDrawList(scene())) {
    if (q.node != &title->GetNode()) continue;
    EXPECT_GE(q.pos[0].y, card[0].y);
    EXPECT_LE(q.pos[2].x, card[2].x);
  }
  // What is stored stays as it was, and so does the row's own text.
  EXPECT_EQ(SaveData::UserLogLoad(1), log);
  EXPECT_EQ(title->text, huge);
  EXPECT_EQ(m->kifuItemList[1]->titleText->text, "Second");
}

TEST_F(KifuScreenTest, ReplayStartsTheGameScreenOnThatSlot) {
  SeedThree();
  // A lesson is left set on purpose. Replay must clear it, or the game screen would open with both
  // a lesson and a saved game chosen.
  PieceManager::SetBeginner(BeginnerType::Promotion);
  Open("Kifu");
  Manager()->kifuItemList[2]->Replay();
  EXPECT_EQ(PieceManager::LoadKifuNo, 3);
  EXPECT_FALSE(PieceManager::Beginner);
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Game");
}

// Export writes a file into the documents folder and onto the clipboard; a paste of that text (and
// a refused game with it) comes back into the list and says what it did.
TEST_F(KifuScreenTest, ExportToTheDocumentsFolderAndPasteBack) {
  platform_test::TempDir home;
  platform_test::EnvGuard env;
  // Sends the export into the temporary folder. With XDG_DOCUMENTS_DIR cleared and an empty
  // configuration folder, the documents folder comes out as "Documents" under HOME, which is where
  // the file is looked for.
  env.Set("HOME", home.path().string().c_str());
  env.Set("XDG_CONFIG_HOME", home.File("config").c_str());
  env.Set("XDG_DOCUMENTS_DIR", nullptr);
  platform::MemoryClipboard clipboard;
  platform::ScopedService<platform::Clipboard> clipboardScope(&clipboard);
  // The slot holds moves as pairs of piece and square, and the export has to turn them into
  // standard notation: "Qd8_Qh4" becomes "Qh4#". The loss of the player with side 0 is written as
  // 0-1.
  KifuSlots::KifuSave("Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4", EndLog(-1, 4, TaikyokuLogData::LOSE), "Mate");
  Open("Kifu");
  Click("Export All Button");
  // The file name carries the date and time of the export, here 2024-03-09 10:20:30, so this test
  // relies on the clock being fixed.
  const std::string file = home.File("Documents/tavelon-games-20240309-102030.pgn");
  const std::string written = platform_test::ReadBytes(file);
  EXPECT_NE(written.find("1. f3 e5 2. g4 Qh4# 0-1"), std::string::npos) << file;
  EXPECT_EQ(clipboard.GetText(), written);
  EXPECT_TRUE(Shown("Pgn Notice Dialog"));
  EXPECT_NE(Manager()->pgnNoticeText->text.find(file), std::string::npos) << Manager()->pgnNoticeText->text;

  // The game held already is skipped and said so; a new one and a refused one come with it.
  clipboard.SetText(written + "[White \"A\"]\n\n1. e4 e5 2. Ke3 1-0\n\n" +
                    "[White \"C\"]\n[Black \"D\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n");
  Click("Paste Button");
  // The third game has the same moves as the held one but other players, and it is imported: moves
  // alone do not make a duplicate. The title of an imported game is made from its two player
  // names.
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Mate", "C - D"}));
  // The notice numbers games by their place in the pasted text, starting at 1. The second is
  // refused because the king cannot go from e1 to e3 in one move, and the refusal does not stop
  // the third.
  const std::string notice = Manager()->pgnNoticeText->text;
  EXPECT_NE(notice.find("Game 1: already saved as game 1, skipped"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Game 2: move 2. Ke3 cannot be played"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Imported 1 game"), std::string::npos) << notice;
  EXPECT_EQ(Manager()->kifuItemList[1]->tesuuText->text, "4 half-moves");
}

// Where the documents folder is out of the player's reach (a browser), the file is offered
// instead (a download); the clipboard answers later there, or refuses, and the list waits for it.
TEST_F(KifuScreenTest, ExportOffersTheFileAndPasteWaitsForTheClipboardsAnswer) {
  // Takes the offered file and reports success, which is the path where the export writes no file
  // itself but hands over the name and the text.
  struct Offered : platform::FileOffer {
    std::vector<std::pair<std::string, std::string>> files;
    bool Offer(std::string_view name, std::string_view text, std::string_view, std::string*) override {
      files.emplace_back(name, text);
      return true;
    }
  } offer;
  // Keeps the callbacks of ReadText instead of running them, so the test decides when and how each
  // paste is answered. Writing to the clipboard still works as in the memory version.
  struct LateClipboard : platform::MemoryClipboard {
    std::vector<ReadDone> asked;
    void ReadText(ReadDone done) override { asked.push_back(std::move(done)); }
  } clipboard;
  // Declared after the two objects they register, so the scopes end first and the services are not
  // left pointing at destroyed objects.
  platform::ScopedService<platform::FileOffer> offerScope(&offer);
  platform::ScopedService<platform::Clipboard> clipboardScope(&clipboard);
  // Hides the notice directly, so that a later check for it sees a new notice and not the old one.
  const auto CloseDialogs = [this] { Find("Pgn Notice Dialog")->SetActive(false); };
  KifuSlots::KifuSave("Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4", EndLog(-1, 4, TaikyokuLogData::LOSE), "Mate");
  Open("Kifu");
  Click("Export All Button");
  ASSERT_EQ(offer.files.size(), 1u);
  EXPECT_EQ(offer.files[0].first, "tavelon-games-20240309-102030.pgn");
  EXPECT_NE(offer.files[0].second.find("1. f3 e5 2. g4 Qh4# 0-1"), std::string::npos);
  EXPECT_EQ(clipboard.GetText(), offer.files[0].second);
  EXPECT_NE(Manager()->pgnNoticeText->text.find("Handed over as tavelon-games-20240309-102030.pgn"), std::string::npos)
      << Manager()->pgnNoticeText->text;
  CloseDialogs();

  Click("Paste Button");
  ASSERT_EQ(clipboard.asked.size(), 1u);
  EXPECT_FALSE(Shown("Pgn Notice Dialog")) << "nothing to say before the answer";
  // Another game than the one held (the same one would be skipped as held already).
  clipboard.asked[0](std::string("[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n"), {});
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Mate", "A - B"}));
  EXPECT_NE(Manager()->pgnNoticeText->text.find("Imported 1 game"), std::string::npos);
  CloseDialogs();

  Click("Paste Button");
  ASSERT_EQ(clipboard.asked.size(), 2u);
  // No text together with an error name means the read was refused. The player gets a message of
  // its own for that, and the list keeps its two games.
  clipboard.asked[1](std::nullopt, "NotAllowedError");
  EXPECT_EQ(Manager()->pgnNoticeText->text, Localization::GetText("kifu.clipboardRefused"));
  EXPECT_EQ(RowTitles().size(), 2u);
  // An answer that comes after the list is gone is dropped.
  Click("Paste Button");
  Open("Title");
  // The list that asked is gone by now, so the callback must not touch it. Slots 1 and 2 are
  // taken, so an import made by mistake would land in slot 3.
  clipboard.asked[2](std::string("1. e4 e5 *"), {});
  EXPECT_EQ(KifuSlots::KifuLoad(3), std::nullopt);
}

// A file dropped on another screen is imported and the saved-games screen opens to say so.
TEST_F(KifuScreenTest, ADroppedFileOpensTheListWithWhatItDid) {
  platform_test::TempDir dir;
  const std::string file = dir.File("drop.pgn");
  platform_test::WriteBytes(file, "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 2. c4 1/2-1/2\n");
  Open("Title");
  // Queueing just stores the path. The import happens in HandleDroppedPgnFiles, which is called
  // here by hand.
  platform::QueueDroppedFile(file);
  HandleDroppedPgnFiles();
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Kifu");
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"A - B"}));
  EXPECT_TRUE(Shown("Pgn Notice Dialog"));
  EXPECT_EQ(Manager()->pgnNoticeText->text, "Imported 1 game");
}

// During a game a dropped file is imported without leaving the board; the notice waits for the list.
TEST_F(KifuScreenTest, AFileDroppedOnAGameLeavesTheGameWhereItIs) {
  platform_test::TempDir dir;
  const std::string file = dir.File("drop.pgn");
  platform_test::WriteBytes(file, "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 2. c4 1/2-1/2\n");
  // Two players and no lesson give a plain game, with no CPU move or lesson step that could change
  // the screen while the file is handled.
  SaveData::SetCPU(false);
  PieceManager::SetBeginner(BeginnerType::None, true);
  Open("Game");
  GameScreen* game = GameScreen::Current();
  ASSERT_NE(game, nullptr);
  platform::QueueDroppedFile(file);
  HandleDroppedPgnFiles();
  world.Step(2);
  // The game is in its slot after two frames, before the list has been opened. Stepping until idle
  // then shows that no change of screen was started.
  EXPECT_TRUE(KifuSlots::Occupied(1));
  EXPECT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Game");
  EXPECT_TRUE(game->hud.moveList.toast->ActiveSelf());
  EXPECT_EQ(game->hud.moveList.toastText->text, "Imported 1 game");
  // The same notice is held back and shown when the list opens next, although the toast on the
  // board has already said it.
  Open("Kifu");
  world.Step(2);
  EXPECT_TRUE(Shown("Pgn Notice Dialog"));
  EXPECT_EQ(Manager()->pgnNoticeText->text, "Imported 1 game");
}

// On a full disk (the real store, its files limited) a save says so instead of "Game saved" and a
// paste says how many games the disk did not take; nothing is stored.
TEST_F(KifuScreenTest, AFullDiskIsSaidOnSaveAndOnImport) {
  platform_test::TempDir dir;
  platform::StoreOpenResult opened = platform::OpenSqliteStore(dir.File("prefs.sqlite3"));
  ASSERT_TRUE(opened.message.empty()) << opened.message;
  // Puts the SQLite store in the place of the fixture's store, since the disk limit acts on real
  // files. The new store is empty, so the language has to be set in it again.
  platform::ScopedService<platform::KeyValueStore> real(opened.store.get());
  opened.store->SetInt("SaveData.LanguageKey", 0);
  platform::MemoryClipboard clipboard;
  platform::ScopedService<platform::Clipboard> clipboardScope(&clipboard);
  Open("Kifu");
  {
    // The limit lasts for this block. The screen is opened before it, and the texts and slots are
    // read after it.
    testsupport::FullDisk full;
    // A failed save must be reported by the return value as well as by the dialog, so the caller
    // does not treat the game as stored.
    EXPECT_FALSE(Manager()->KifuSave("Pe2_Pe4", EndLog(2, 1, TaikyokuLogData::WIN), "kept"));
    EXPECT_TRUE(Shown("Kifu Disk Full Dialog"));
    EXPECT_FALSE(Shown("Kifu Success Dialog"));
    clipboard.SetText("[White \"A\"]\n\n1. d4 d5 1/2-1/2\n\n[White \"B\"]\n\n1. e4 e5 1-0\n");
    Click("Paste Button");
  }
  EXPECT_EQ(Manager()->kifuDiskFullDialog->Find("Frame/Message")->GetComponent<platform::Text>()->text,
            "Could not save: the disk is full");
  // Both games were valid and were turned away by the disk, so they are counted in the notice
  // instead of being listed as refused games.
  EXPECT_EQ(Manager()->pgnNoticeText->text, "Imported 0 games\nCould not save: the disk is full (2 not imported)");
  EXPECT_FALSE(KifuSlots::Occupied(1));
  EXPECT_TRUE(RowTitles().empty());
}

// A game from a PGN file shows its players in the list and on the name tags of its replay.
TEST_F(KifuScreenTest, ImportedPlayersShowInTheListAndInReplay) {
  platform::MemoryClipboard clipboard;
  platform::ScopedService<platform::Clipboard> clipboardScope(&clipboard);
  clipboard.SetText("[Date \"2019.01.27\"]\n[White \"Carlsen, Magnus\"]\n[Black \"Giri, Anish\"]\n\n1. d4 Nf6 1/2-1/2\n");
  Open("Kifu");
  Click("Paste Button");
  ASSERT_EQ(Manager()->kifuItemList.size(), 1u);
  // The PGN date has no time, so the row shows midnight. The players follow the date in the order
  // White, Black.
  EXPECT_EQ(Manager()->kifuItemList[0]->daylText->text, "2019/01/27 00:00:00  Carlsen, Magnus – Giri, Anish");
  // Takes the slot number, which is 1 for the first row. In the replay White's name goes on the
  // player's tag and Black's on the opponent's.
  Manager()->ReplayButton(1);
  ASSERT_TRUE(StepUntilIdle());
  GameScreen* game = GameScreen::Current();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->hud.playerNameText->text, "Carlsen, Magnus");
  EXPECT_EQ(game->hud.enemyNameText->text, "Giri, Anish");
}

// A large paste runs over frames behind a progress bar; the list and the notice come at its end.
TEST_F(KifuScreenTest, ALargeImportShowsItsProgressOverFrames) {
  // The largest extension gives 100 slots, far fewer than the games pasted below, so the import
  // also runs into a full list.
  SaveData::SetKifuExtention(SaveData::KifuExtentionMax);  // 100 slots
  platform::MemoryClipboard clipboard;
  platform::ScopedService<platform::Clipboard> clipboardScope(&clipboard);
  const char* moves[] = {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4",
                         "f3", "f4", "g3", "g4", "h3", "h4", "Nc3", "Nf3", "Na3", "Nh3"};
  std::string text;
  // 3 rounds of 20 by 20 first moves make 1,200 games. The first 400 all differ in their moves, so
  // the 100 that fit are not reduced by duplicates.
  for (int round = 0; round < 3; ++round)
    for (const char* m : moves)
      for (const char* r : moves) {
        // Black's moves mirror White's: "a3" becomes "a6", "Nc3" "Nc6".
        std::string reply = r;
        for (char& c : reply)
          if (c >= '1' && c <= '8') c = static_cast<char>('0' + (9 - (c - '0')));
        // A reply is legal after whichever first move, because White's first moves end on ranks 3
        // and 4 and Black's on ranks 5 and 6.
        text += fmt::format("[White \"{}\"]\n[Round \"{}\"]\n\n1. {} {} 1/2-1/2\n\n", m, round, m, reply);
      }
  clipboard.SetText(text);
  Open("Kifu");
  Click("Paste Button");
  ASSERT_TRUE(PgnImportRunning()) << "1,200 games are more than one frame's share";
  world.Step(1);
  EXPECT_TRUE(Shown("Pgn Progress Dialog"));
  // The width of the bar is its progress. After one frame it has to lie strictly between nothing
  // and the full width, which shows that the work is spread out.
  const float bar = Manager()->importProgressBar->Rect().sizeDelta.x;
  EXPECT_GT(bar, 0.0f);
  EXPECT_LT(bar, KifuLocalUserDataManager::ImportBarWidth);
  // The limit of 2,000 frames turns an import that never ends into a failed assertion instead of a
  // test that hangs.
  for (int frame = 0; frame < 2000 && PgnImportRunning(); ++frame) world.Step(1);
  ASSERT_FALSE(PgnImportRunning());
  world.Step(30);
  EXPECT_FALSE(Shown("Pgn Progress Dialog"));
  EXPECT_TRUE(Shown("Pgn Notice Dialog"));
  EXPECT_EQ(Manager()->kifuItemList.size(), 100u);
  const std::string notice = Manager()->pgnNoticeText->text;
  EXPECT_NE(notice.find("Imported 100 games"), std::string::npos) << notice;
  EXPECT_NE(notice.find("all save slots are full"), std::string::npos) << notice;
}

TEST_F(KifuScreenTest, ExtraSlotsGrowTheListUntilTheLimit) {
  Open("Kifu");
  KifuLocalUserDataManager* m = Manager();
  // An extension adds 10 slots to the first 10, so the label goes from 10 to 20.
  m->KifuExtentionButton();
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Extention Dialog"));
  Click("Canvas/Kifu Extention Dialog/Frame/Yes Button");
  EXPECT_EQ(m->kifuDataNumText->text, Localization::GetText("t48") + " (0 / 20)");
  // An extension of 90 with the first 10 slots reaches the limit of 100. From there the button
  // must not offer more.
  SaveData::SetKifuExtention(90);
  Settle();
  m->KifuExtentionButton();
  world.Step(1);
  EXPECT_FALSE(Shown("Kifu Extention Dialog"));
}

TEST_F(KifuScreenTest, GameSavePanelSavesOnceAndOffersTheListWhenFull) {
  Open("Title");
  platform::Node* canvas = scene().CreateCanvas("Test Canvas", 10);
  // Stands for the button on the game screen. The save hides the node it finds under this name, so
  // the name has to match.
  platform::Node* saveButton = scene().CreateUiNode("Kifu Save Button", canvas);
  // Builds the list in the form used on the game screen, without the saved-games screen around it.
  // Its rows have no replay button, as checked further down.
  KifuLocalUserDataManager* m = BuildKifuList(scene(), canvas, nullptr, true);
  m->Open();
  m->gameScene = true;  // as on the game screen
  PieceManager pm;
  pm.kifu = "e4 e5 Qh5";
  pm.log = EndLog(1, 3, TaikyokuLogData::WIN);
  m->pieceManager = &pm;

  m->OpenKifuSave();
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Edit Dialog Game"));
  // An empty title is refused before anything is stored, so slot 1 has to be free afterwards.
  m->inputFieldGame->SetText("");
  m->kifuCommentSetButton();
  world.Step(1);
  EXPECT_TRUE(Shown("Kifu Input Null Dialog"));
  EXPECT_FALSE(KifuSlots::Occupied(1));

  // The comma is a separator and is removed from the title, which leaves "Quick win".
  m->inputFieldGame->SetText("Quick, win");
  m->kifuCommentSetButton();
  Settle();
  EXPECT_EQ(KifuSlots::KifuLoad(1)->log.title, "Quick win");
  EXPECT_TRUE(Shown("Kifu Success Dialog"));
  EXPECT_FALSE(Shown("Kifu Edit Dialog Game"));
  EXPECT_FALSE(saveButton->ActiveSelf()) << "a game is saved once from its result";

  // Slot 1 holds the game just saved, so nine more fill the 10 slots and the next save finds no
  // room.
  for (int i = 2; i <= 10; ++i) KifuSlots::KifuSave("d4", EndLog(1, i, TaikyokuLogData::LOSE), "G" + std::to_string(i));
  // Through the title dialog, as the player does it: the list is not left under that dialog.
  m->OpenKifuSave();
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Edit Dialog Game"));
  m->inputFieldGame->SetText("eleventh");
  // With no free slot the save turns into an offer: the title dialog closes, the list opens with
  // the question over it, and the typed title stays in the field so it need not be entered again.
  m->kifuCommentSetButton();
  Settle();
  EXPECT_TRUE(Shown("Kifu Check Dialog"));
  EXPECT_TRUE(Shown("Kifu Scroll Dialog"));
  EXPECT_FALSE(Shown("Kifu Edit Dialog Game"));
  EXPECT_EQ(m->inputFieldGame->GetText(), "eleventh") << "the typed title is kept";
  ASSERT_EQ(m->kifuItemList.size(), 10u);
  EXPECT_EQ(m->kifuItemList[0]->replayButton, nullptr) << "no replay from the game screen";

  // Deleting one from that list makes room for the save.
  m->EditButton(4);
  world.Step(1);
  EXPECT_TRUE(Shown("Kifu Clear Dialog"));
  m->KifuDeleteButton();
  // Deleting slot 4 moved the games of slots 5 to 10 down by one, so the new game goes into slot
  // 10.
  EXPECT_TRUE(m->SaveKifu(pm, "eleventh"));
  EXPECT_EQ(KifuSlots::KifuLoad(10)->log.title, "eleventh");
}

// The title dialogs take what is typed at once, on the game screen and on the saved-games screen:
// a player at a keyboard need not click into the field first.
TEST_F(KifuScreenTest, TitleDialogsTakeTypingAsTheyOpen) {
  SeedThree();
  Open("Kifu");
  Manager()->EditButton(2);
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Edit Dialog"));
  // Text is queued without a click into the field. It lands behind "Family", so the dialog must
  // open with the field active and the cursor at the end of the old title.
  platform::Input::QueueText(" games");
  world.Step(1);
  EXPECT_EQ(Manager()->inputField->GetText(), "Family games");

  Open("Title");
  platform::Node* canvas = scene().CreateCanvas("Test Canvas", 10);
  KifuLocalUserDataManager* m = BuildKifuList(scene(), canvas, nullptr, true);
  m->Open();
  m->gameScene = true;
  // The same for the dialog of the game screen, whose field starts empty, so the typed text is the
  // whole title.
  m->OpenKifuSave();
  world.Step(1);
  ASSERT_TRUE(Shown("Kifu Edit Dialog Game"));
  platform::Input::QueueText("Won");
  world.Step(1);
  EXPECT_EQ(m->inputFieldGame->GetText(), "Won");
}

TEST_F(KifuScreenTest, StatisticsTabShowsTotalsLevelsRecentGamesAndCounters) {
  // Ten games against Cpu3 on January 1 to 10: the first three are wins and the other seven draws.
  // One date a day makes the order of the recent games visible.
  for (int i = 0; i < 10; ++i) {
    TaikyokuLogManager::SetKyokumenLogData(
        TaikyokuLogData({2024, 1, i + 1, 9, 0, 0}, PlayerType::Cpu3, 0, 20, i < 3 ? TaikyokuLogData::WIN : TaikyokuLogData::DRAW, 0, 0, ""),
        true);
  }
  // The totals are counters of their own and are not worked out from the ten games above: 1 win in
  // 4 games gives 0.250.
  SaveData::SetPlayCount(4);
  SaveData::SetWinCount(1);
  SaveData::AddSpecialMove(SpecialMove::Castling, false, 6);
  Open("Kifu");
  Click("Record Tab");
  world.Step(2);
  EXPECT_TRUE(Shown("Record Page"));
  EXPECT_FALSE(Shown("Kifu Page"));
  auto* m = scene().FindFirst<RecordManager>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->totalCountText->text, "4");
  EXPECT_EQ(m->rateCountText->text, "0.250");
  auto levels = scene().FindAll<RecordNode>();
  ASSERT_EQ(levels.size(), 3u);
  // The levels are in rising order, so position 2 is Cpu3. Draws do not count in the rate: 3 wins
  // and no losses give 1.000 although 10 games were played.
  EXPECT_EQ(levels[2]->win->text, "3");
  EXPECT_EQ(levels[2]->draw->text, "7");
  EXPECT_EQ(levels[2]->rate->text, "1.000");
  auto recent = scene().FindAll<TaikyokuLogNode>();
  // Six of the ten games are listed, the newest ones, with the oldest of them first: January 5 to
  // 10.
  ASSERT_EQ(recent.size(), 6u);
  EXPECT_EQ(recent[0]->date->text, "2024/01/05");
  EXPECT_EQ(recent[5]->date->text, "2024/01/10");
  auto counters = scene().FindAll<RecordLossNode>();
  ASSERT_EQ(counters.size(), 10u);
  EXPECT_EQ(counters[1]->titleText->text, Localization::GetText("t127"));
  EXPECT_EQ(counters[1]->numText->text, "6");
  // The rate is per game played, from the play counter: 6 castlings in 4 games make 1.500.
  EXPECT_EQ(counters[1]->rateText->text, "1.500");
  EXPECT_EQ(counters[4]->numText->text, "") << "the pieces-lost heading has no number";

  // Clearing the history keeps the totals and comes back to this tab.
  Click("Delete Log Button");
  Click("Canvas/Record Delete Dialog/Frame/Yes Button");
  world.Step(1);
  // The screen comes again through the fade that every screen change has.
  EXPECT_NE(scene().FindFirst<SceneChangeEffect::FadeInOut>(true), nullptr);
  ASSERT_TRUE(StepUntilIdle());
  world.Step(2);
  EXPECT_TRUE(Shown("Record Page"));
  EXPECT_TRUE(scene().FindAll<TaikyokuLogNode>().empty());
  // The total comes from the counter and stays at 4, while the level rows are built from the
  // cleared history and fall back to 0.
  EXPECT_EQ(scene().FindFirst<RecordManager>()->totalCountText->text, "4");
  EXPECT_EQ(scene().FindAll<RecordNode>()[2]->win->text, "0");
}

// The puzzles under the counters: nothing yet, then the rating with a bar a result (the chart of
// the ladder's rating), and the puzzles solved by theme, the most solved first.
TEST_F(KifuScreenTest, StatisticsShowThePuzzleRatingsHistoryAndSolvedThemes) {
  Open("Kifu");
  Click("Record Tab");
  world.Step(2);
  auto* m = scene().FindFirst<RecordManager>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->puzzleText->text, Localization::GetText("record.puzzleNone"));
  EXPECT_EQ(m->puzzleThemesText->text, Localization::GetText("record.puzzleNoThemes"));
  EXPECT_TRUE(m->puzzleChart->Children().empty());

  // Two puzzles with different themes. The second one carries two themes, so one solve counts for
  // both.
  puzzles::ReadResult read = puzzles::ReadSet(
      "a\t2b1kb2/1ppqpnpr/3p4/3P1p2/1r3P2/1Q6/PP2P1PP/RNB1KB1R w KQ - 3 13\ta4b4\tb3b4\thangingPiece\t600\n"
      "b\t6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\t-\ta1a8\tmateIn1,backRankMate\t700\n");
  ASSERT_EQ(read.puzzles.size(), 2u) << (read.problems.empty() ? "" : read.problems[0]);
  puzzles::PuzzleProgress progress;
  // Three results for the second puzzle, two solved and one failed, then one solved for the first:
  // 4 played and 3 solved. The progress is passed on from call to call, so its rating is the
  // latest.
  for (double score : {1.0, 1.0, 0.0}) ASSERT_TRUE(puzzles::RecordResult(*store, read.puzzles[1], score, false, "2024-03-09", progress));
  ASSERT_TRUE(puzzles::RecordResult(*store, read.puzzles[0], 1.0, false, "2024-03-09", progress));
  Open("Kifu");
  Click("Record Tab");
  world.Step(2);
  // The screen was built again, so the manager found earlier is no longer the one shown.
  m = scene().FindFirst<RecordManager>();
  std::string rating = Localization::GetText("record.puzzleRating");
  FillIn(rating, "{n}", std::to_string(static_cast<int>(std::lround(progress.rating.rating))));
  FillIn(rating, "{solved}", "3");
  FillIn(rating, "{played}", "4");
  EXPECT_EQ(m->puzzleText->text, rating);
  const auto& bars = m->puzzleChart->Children();
  // One bar for each of the four results, oldest at the left. A taller bar is a higher rating, so
  // the heights are compared and no exact rating is fixed here.
  ASSERT_EQ(bars.size(), 4u);
  auto height = [&](size_t i) { return bars[i]->Rect().sizeDelta.y; };
  EXPECT_GT(height(1), height(0)) << "solved twice: up";
  EXPECT_LT(height(2), height(1)) << "failed: down";
  EXPECT_GT(bars[3]->Rect().anchoredPosition.x, bars[0]->Rect().anchoredPosition.x) << "the newest right";
  const std::string sep = Localization::GetText("record.puzzleThemeSeparator");
  auto item = [](const char* theme, int n) {
    std::string t = Localization::GetText("record.puzzleTheme");
    FillIn(t, "{theme}", Localization::GetText(std::string("puzzle.theme.") + theme));
    FillIn(t, "{n}", std::to_string(n));
    return t;
  };
  std::string themes = Localization::GetText("record.puzzleThemes");
  // The failed try adds nothing to a theme, so the second puzzle's themes stand at 2 and the
  // first's at 1. The two with equal counts come in the order the puzzle names them.
  FillIn(themes, "{list}", item("mateIn1", 2) + sep + item("backRankMate", 2) + sep + item("hangingPiece", 1));
  EXPECT_EQ(m->puzzleThemesText->text, themes);
}

// --- both shapes of the window ---------------------------------------------------------------------

// A widget's box on the canvas: left, bottom, right, top.
platform::Vec4 BoxOf(platform::Node* n) {
  // Corner 0 is the lower left and corner 2 the upper right; together they describe the whole box.
  platform::Vec2 c[4];
  n->WorldCorners(c);
  return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// Every widget lies inside `outer` and no two of them overlap.
void ExpectApart(const std::vector<platform::Node*>& nodes, platform::Vec4 outer) {
  std::vector<platform::Vec4> boxes;
  for (platform::Node* node : nodes) {
    // An assertion in a helper leaves the helper and not the test, so the caller goes on after a
    // missing widget and the pairs are not compared.
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->ActiveInHierarchy()) << node->Path();
    const platform::Vec4 b = BoxOf(node);
    EXPECT_TRUE(b.x >= outer.x - 0.5f && b.y >= outer.y - 0.5f && b.z <= outer.z + 0.5f && b.w <= outer.w + 0.5f)
        << node->Path() << " leaves its place: " << b.x << " " << b.y << " " << b.z << " " << b.w;
    boxes.push_back(b);
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const platform::Vec4 a = boxes[i], b = boxes[j];
      // Boxes overlap when they share more than half a unit in both directions. A box that ends at
      // 100 and a neighbour that starts at 99.6 still count as touching, which leaves room for
      // rounding.
      const bool overlap = a.x < b.z - 0.5f && b.x < a.z - 0.5f && a.y < b.w - 0.5f && b.y < a.w - 0.5f;
      EXPECT_FALSE(overlap) << nodes[i]->Path() << " overlaps " << nodes[j]->Path();
    }
}

class KifuScreenShapeTest : public KifuScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Reports a missing widget under its name and still returns the null entry, so the other names
  // are looked up too and ExpectApart stops at the gap.
  std::vector<platform::Node*> Named(const std::vector<std::string>& names) {
    std::vector<platform::Node*> out;
    for (const std::string& n : names) {
      out.push_back(Find(n));
      EXPECT_NE(out.back(), nullptr) << n;
    }
    return out;
  }
  void TearDown() override {
    // The canvas shape is global. It goes back to upright before the base class cleans up, so a
    // wide run does not change the tests after it.
    platform::SetCanvasForWindow(450, 800);
    KifuScreenTest::TearDown();
  }
};

// Upright and wide, the saved games, the statistics (both pages) and the game screen's list dialog
// stay on the canvas with no widget over another; wide, the counters stand in two columns.
TEST_P(KifuScreenShapeTest, EveryWidgetInsideTheCanvasAndNoneOverAnother) {
  const bool wide = GetParam();
  // Has to come before Open, since the screen is laid out for the shape the canvas has at that
  // time.
  platform::SetCanvasForWindow(wide ? 1280 : 450, wide ? 720 : 800);
  SeedThree();
  for (int i = 0; i < 6; ++i)
    TaikyokuLogManager::SetKyokumenLogData(
        TaikyokuLogData({2024, 1, i + 1, 9, 0, 0}, PlayerType::Cpu2, 0, 20, TaikyokuLogData::WIN, 0, 0, ""), true);
  Open("Kifu");
  ASSERT_EQ(platform::CanvasLandscape(), wide);
  const platform::Vec4 canvas{0, 0, platform::CanvasWidth, platform::CanvasHeight};
  ExpectApart(Named({"Canvas/Header/Back Button", "Canvas/Header/Heading", "Canvas/Header/Kifu Tab", "Canvas/Header/Record Tab"}),
              BoxOf(Find("Canvas/Header")));
  ExpectApart(Named({"Canvas/Header", "Kifu Num Text", "Kifu Extention Button", "Export All Button", "Paste Button", "Kifu Scroll"}),
              canvas);
  if (wide) EXPECT_GT(BoxOf(Find("Kifu Scroll")).x, BoxOf(Find("Export All Button")).z) << "the list right of the buttons";

  Click("Record Tab");
  world.Step(2);
  ExpectApart(Named({"Canvas/Header", "Totals", "Levels", "Recent", "Delete Log Button", "Record Next Button"}), canvas);
  std::vector<platform::Node*> rows = Named({"Canvas/Header"});
  for (auto* n : scene().FindAll<TaikyokuLogNode>()) rows.push_back(n->NodePtr());
  // The header and the six recent games. The count makes sure the rows exist, as an empty list
  // would pass the overlap check unnoticed.
  ASSERT_EQ(rows.size(), 7u);
  ExpectApart(rows, canvas);
  Click("Record Next Button");
  // Turning to the counters page takes time, and boxes measured during the move would not be the
  // final ones.
  world.Step(60);
  std::vector<platform::Node*> counters = Named({"Canvas/Header", "Record Prev Button"});
  std::vector<float> xs;
  for (auto* n : scene().FindAll<RecordLossNode>()) {
    counters.push_back(n->NodePtr());
    xs.push_back(BoxOf(n->NodePtr()).x);
  }
  ASSERT_EQ(xs.size(), 10u);
  // The figures' headers, one over each column: over its first row's number and rate.
  const auto heads = scene().FindAll<RecordLossNode>();
  std::vector<platform::Node*> headers;
  for (platform::Node* n : scene().FindFirst<RecordManager>()->lossContent->Children())
    if (n->Name() == "Record Loss Header" && n->ActiveSelf()) headers.push_back(n);
  ASSERT_EQ(headers.size(), wide ? 2u : 1u);
  for (size_t c = 0; c < headers.size(); ++c) {
    counters.push_back(headers[c]);
    platform::Text* total = headers[c]->Find("Total")->GetComponent<platform::Text>();
    platform::Text* perGame = headers[c]->Find("Per Game")->GetComponent<platform::Text>();
    EXPECT_EQ(total->text, Localization::GetText("record.total"));
    EXPECT_EQ(perGame->text, Localization::GetText("record.perGame"));
    // Wide, the second column begins with the pieces-lost heading at position 4, which has no
    // number. The first row with figures there is position 5, so its header is compared with that
    // one.
    RecordLossNode* first = heads[c == 0 ? 0 : 5];
    // The right edges are compared, so the headings line up with the ends of the figures whatever
    // the length of either.
    EXPECT_NEAR(BoxOf(total->NodePtr()).z, BoxOf(first->numText->NodePtr()).z, 0.5f);
    EXPECT_NEAR(BoxOf(perGame->NodePtr()).z, BoxOf(first->rateText->NodePtr()).z, 0.5f);
    EXPECT_GT(BoxOf(total->NodePtr()).y, BoxOf(first->numText->NodePtr()).w - 0.5f) << "over the numbers";
  }
  ExpectApart(counters, canvas);
  // The container is checked in a call of its own: it holds the rows, so together with them it
  // would count as overlapping.
  ExpectApart(Named({"Counters", "Record Prev Button"}), canvas);
  // Wide, the pieces-lost heading begins the second column.
  EXPECT_EQ(xs[4] > xs[3], wide);

  // Adds the game screen's form of the list to the canvas that is open and shows its dialog
  // directly, so no full game has to be played to reach it.
  KifuLocalUserDataManager* m = BuildKifuList(scene(), Find("Canvas"), nullptr, true);
  m->kifuScrollDialog->SetActive(true);
  world.Step(1);
  const std::string frame = "Canvas/Kifu Scroll Dialog/Frame";
  ExpectApart(Named({frame}), canvas);
  // The dialog's parts are measured against its frame and not the canvas, as a part could leave
  // the frame and still be on the canvas. Full paths are needed because the screen below has
  // widgets of the same names.
  ExpectApart(Named({frame + "/Kifu Num Text", frame + "/Kifu Extention Button", frame + "/Kifu Scroll", frame + "/Close Button"}),
              BoxOf(Find(frame)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, KifuScreenShapeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wide" : "Upright"; });

// Turning the window keeps what is open and lays the screen out as one built in that shape.
TEST_F(KifuScreenTest, TurningKeepsTheOpenDialogAndThePageAndMatchesAScreenBuiltWide) {
  SeedThree();
  platform::SetCanvasForWindow(450, 800);
  Open("Kifu");
  Manager()->EditButton(2);
  world.Step(1);
  // The result is asserted because it tells that the shape changed. The screen itself follows with
  // Relayout, which must be called after it.
  ASSERT_TRUE(platform::SetCanvasForWindow(1280, 720));
  scene().Relayout();
  world.Step(2);
  EXPECT_TRUE(Shown("Kifu Edit Dialog"));
  // The dialog still belongs to slot 2 after the turn; if the number were lost, confirming it
  // would act on another game.
  EXPECT_EQ(Manager()->nowKifuNum, 2);
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"First", "Family", "Third"}));
  const std::vector<std::string> names = {"Canvas/Header", "Canvas/Header/Heading", "Kifu Tab", "Kifu Num Text",
                                          "Export All Button", "Paste Button", "Kifu Scroll", "Record Page"};
  std::vector<platform::Vec4> turned;
  for (const std::string& n : names) turned.push_back(BoxOf(Find(n)));
  Open("Kifu");  // built wide at once
  ASSERT_TRUE(platform::CanvasLandscape());
  // Compared exactly, without a tolerance: a turned screen and one built wide should go through
  // the same layout and give the same numbers.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(BoxOf(Find(names[i])), turned[i]) << names[i];

  // The counters page stays in view both ways.
  Click("Record Tab");
  world.Step(2);
  Click("Record Next Button");
  world.Step(60);
  EXPECT_TRUE(Shown("Record Prev Button"));
  // Turned back while the second page is in view. The button to the previous page being shown, and
  // the one to the next page not, tells that the page was kept.
  ASSERT_TRUE(platform::SetCanvasForWindow(450, 800));
  scene().Relayout();
  world.Step(2);
  EXPECT_TRUE(Shown("Record Prev Button"));
  EXPECT_FALSE(Shown("Record Next Button"));
  platform::SetCanvasForWindow(450, 800);
}

}  // namespace
