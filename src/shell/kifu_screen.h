#pragma once
// The saved-games list. The same component serves the saved-games screen "Kifu" (retitle, delete,
// replay) and the game screen's save panel (title entry, and room-making when every slot is full).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pgn_transfer.h"  // RunPgnImports, PgnImportRunning
#include "platform/clock.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "records/kifu_slots.h"

class PieceManager;
class KifuLocalUserDataManager;

// One row of the list.
class KifuItem : public platform::ComponentOf<KifuItem> {
 public:
  int kifuNumber = 0;
  KifuLocalUserDataManager* kifuLocalUserDataManager = nullptr;
  platform::Text* titleText = nullptr;
  platform::Text* levelText = nullptr;
  platform::Text* tebanText = nullptr;
  platform::Text* tesuuText = nullptr;
  platform::Text* winText = nullptr;
  platform::Text* daylText = nullptr;
  platform::Text* numberText = nullptr;
  platform::Node* replayButton = nullptr;
  platform::Node* editButton = nullptr;

  void Initialize(int num, const std::string& title, int level, int teban, int tesuu, int win,
                  const platform::LocalDateTime& day, bool gameScene);
  // The players a PGN file named, beside the date.
  void ShowPlayers(const SlotTags& tags);
  // A slot whose entry does not read: it can only be deleted.
  void InitializeDamaged(int num);
  void Tap();
  void Edit();
  void Replay();
  bool UsesUpdate() const override { return false; }
  void Remap(const platform::CopyContext& ctx) override;
};

class KifuLocalUserDataManager : public platform::ComponentOf<KifuLocalUserDataManager> {
 public:
  static constexpr int TitleLimit = 24;  // characters of a title
  static constexpr float RowHeight = 150.0f;

  PieceManager* pieceManager = nullptr;
  std::vector<platform::Node*> gameDispList;
  std::vector<platform::Node*> gameHideList;
  KifuItem* kifuItemOriginal = nullptr;
  KifuItem* nowKifuItem = nullptr;
  int nowKifuNum = 1;
  std::vector<KifuItem*> kifuItemList;
  int slotCount = 0;
  platform::InputField* inputField = nullptr;
  platform::InputField* inputFieldGame = nullptr;
  std::optional<KifuData> nowKifuData;
  platform::Text* kifuDataNumText = nullptr;
  platform::Node* noneKifuDataText = nullptr;
  platform::Node* kifuScrollDialog = nullptr;
  platform::Node* kifuEditDialog = nullptr;
  platform::Node* kifuEditDialogGame = nullptr;
  platform::Node* kifuClearDialog = nullptr;
  platform::Node* kifuCheckDialog = nullptr;
  platform::Node* kifuInputNullDialog = nullptr;
  platform::Node* kifuSuccessDialog = nullptr;
  platform::Node* kifuDiskFullDialog = nullptr;  // the store could not take the save
  platform::Image* kifuExtentionButtonImage = nullptr;
  platform::Node* kifuExtentionDialog = nullptr;
  bool gameScene = false;
  platform::Node* listContent = nullptr;       // parent of the rows
  platform::ScrollRect* listScroll = nullptr;
  float interbal = RowHeight + 14.0f;           // distance between rows

  void Start() override;
  // What opening the list does: where it is, slot 1 selected, rows built, per-screen objects.
  void Open();
  void GenerateKifuSlot();
  static std::optional<KifuData> KifuLoad(int slot) { return KifuSlots::KifuLoad(slot); }
  // Saves into the first free slot and answers with the right dialog; true when saved.
  bool KifuSave(std::string_view kifu, std::string_view log, std::string_view title);
  static bool KifuSaveDirect(std::string_view kifu, std::string_view log, int num) {
    return KifuSlots::KifuSaveDirect(kifu, log, num);
  }
  // The game just finished, under `title`; on success the result panel's save button goes away so
  // a game is saved once.
  bool SaveKifu(PieceManager& pm, std::string_view title);
  void KifuSlotTap(int number);
  void kifuCommentSetButton();
  void KifuDeleteButton();
  void EditButton(int num);
  void ReplayButton(int num);
  void KifuExtentionButton();
  // The extra-slots dialog's yes.
  void KifuExtentionConfirm();
  void KifuTextRefresh();

  // PGN: the selected game or every game to a file in the documents folder and onto the
  // clipboard; the clipboard's PGN into the free slots. Each says what it did in pgnNoticeDialog.
  void ExportButton();
  void ExportAllButton();
  void PasteButton();
  // Imports a PGN file (dropped on the window, or named on the command line) and says what it did.
  void ImportFile(const std::string& path);
  void ShowPgnNotice(const std::string& text);
  platform::Node* pgnNoticeDialog = nullptr;
  platform::Text* pgnNoticeText = nullptr;
  // A long import's progress bar: how much of the text is read, how many games are stored.
  static constexpr float ImportBarWidth = 520.0f;
  void ShowImportProgress(bool shown, float progress, int imported);
  platform::Node* importProgressDialog = nullptr;
  platform::Text* importProgressText = nullptr;
  platform::Node* importProgressBar = nullptr;
  // The game screen's save panel: shown when hidden, hidden when shown.
  void OpenKifuSave();

  void Remap(const platform::CopyContext& ctx) override;

 private:
  bool opened_ = false;
};

// Builds the list and its dialogs on `canvas`. On the saved-games screen `page` holds the list;
// on the game screen the list is a dialog of its own and `page` is ignored.
KifuLocalUserDataManager* BuildKifuList(platform::Scene& s, platform::Node* canvas, platform::Node* page,
                                        bool gameScene);

// The saved-games screen "Kifu": the list and the statistics, on two tabs.
void BuildKifuScreen(platform::Scene& s);
// Registers "Kifu" and takes files dropped on the window on any screen. The shell's screen list
// calls it.
void RegisterKifuScreen();
// The game screen's save panel (built on first use), shown or hidden; null off the game screen.
KifuLocalUserDataManager* OpenGameKifuSave(PieceManager& pm);

// PGN files dropped on the window or named on the command line: imported, and the result shown on
// the saved-games screen (opened for it when another screen is up; during a game a line on the
// game screen tells it and the notice waits for the saved-games screen). Runs once per frame.
void HandleDroppedPgnFiles();
// What an import off the saved-games screen did, shown when the screen opens.
inline std::string PendingPgnNotice;

// Which tab the saved-games screen opens on: 0 saved games, 1 statistics.
inline int KifuScreenTab = 0;
