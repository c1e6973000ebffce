#pragma once
// The statistics page: totals, a win/loss/draw row per computer level, the recent games, and the
// special-move and pieces-lost counters on a second page. Upright the blocks stand in one column;
// wide, the first page holds two columns and the counters run in two columns of their own.
#include <array>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "records/statistics.h"
#include "records/taikyoku_log.h"

// A per-level row.
class RecordNode : public platform::ComponentOf<RecordNode> {
 public:
  platform::Text* level = nullptr;
  platform::Text* win = nullptr;
  platform::Text* lose = nullptr;
  platform::Text* draw = nullptr;
  platform::Text* rate = nullptr;
  platform::Image* back = nullptr;
  void SetInfo(const RecordData& data);
};

// A counter row (special moves, pieces lost); a heading row has no number.
class RecordLossNode : public platform::ComponentOf<RecordLossNode> {
 public:
  platform::Node* titleRect = nullptr;
  platform::Text* titleText = nullptr;
  platform::Text* numText = nullptr;
  platform::Text* rateText = nullptr;
  platform::Image* backImage = nullptr;
  void SetInfo(const std::string& title, int num, int total, int index, bool titleOnly = false);
};

// A row of the recent games.
class TaikyokuLogNode : public platform::ComponentOf<TaikyokuLogNode> {
 public:
  platform::Text* date = nullptr;
  platform::Text* level = nullptr;
  platform::Text* sente = nullptr;
  platform::Text* result = nullptr;
  void SetInfo(const TaikyokuLogData& data);
};

// The recent games: the last dataMax log entries, oldest of them at the top.
class TaikyokuLogList : public platform::ComponentOf<TaikyokuLogList> {
 public:
  platform::Node* content = nullptr;
  platform::Node* emptyText = nullptr;
  float interbal = 50.0f;
  int dataMax = 6;
  std::vector<TaikyokuLogNode*> rows;
  void BoardWrite();
  // Fills the rows with entries already read (the statistics screen reads the log once).
  void BoardWrite(const std::vector<TaikyokuLogData>& shown);
};

class RecordManager : public platform::ComponentOf<RecordManager> {
 public:
  platform::Node* content = nullptr;      // per-level rows
  float interbal = 54.0f;
  std::vector<RecordData> recordData;
  platform::Node* lossContent = nullptr;  // counter rows
  float lossInterbal = 64.0f;
  platform::Text* totalCountText = nullptr;
  platform::Text* rateCountText = nullptr;
  int lossCount = 0;
  TaikyokuLogList* logList = nullptr;
  platform::Node* deleteDialog = nullptr;
  // The player's rating against the levels and a bar a game of its history (the newest right).
  platform::Text* ratingText = nullptr;
  platform::Node* ratingChart = nullptr;
  static constexpr int RatingBars = 30;
  // The puzzle rating with its history as the same chart, and the puzzles solved by theme.
  platform::Text* puzzleText = nullptr;
  platform::Node* puzzleChart = nullptr;
  platform::Text* puzzleThemesText = nullptr;

  void Start() override;
  // The rows are laid out for the canvas's shape: made afresh when it turns.
  void OnCanvasChanged() override;
  void BoardWrite();
  void InitAddData();
  // The headers of the counter rows' two figures: the lifetime count and the count per game.
  void MakeLossHeaders();
  void RatingWrite();
  void PuzzleWrite();
  // Clears the log (the lifetime totals stay) and opens the screen again on this page.
  void DeleteLogData();
  RecordLossNode* CreateRecordLossNode(const std::string& title, int num, int total, bool titleOnly = false);

 private:
  // A bar a rating of `history` (the latest RatingBars, the newest right) in `chart`.
  void DrawRatingChart(platform::Node* chart, const std::vector<double>& history);
  std::vector<platform::Node*> made_;
  bool started_ = false;
  int lossColumn_ = 0, lossRow_ = 0;  // where the next counter row goes
};

// Paging of the statistics: the first button shows on the first page, the second on the next.
class RecordScrollManager : public platform::ComponentOf<RecordScrollManager> {
 public:
  static constexpr float PageWidth = 720.0f;
  static constexpr float WidePageWidth = 1280.0f;
  static inline std::array<int, 3> ViewCount{};
  std::array<platform::Node*, 2> recordButtonList{};
  platform::Node* content = nullptr;
  platform::ScrollRect* snapScrollRect = nullptr;
  bool tapFlg = false;

  void Start() override;
  void Update() override;
  // The page in view stays in view when the canvas turns.
  void OnCanvasChanged() override;
  void SnapScrollRect(int num);
  void Remap(const platform::CopyContext& ctx) override;

 private:
  int shown_ = 0;
};

// Builds the statistics into `page` (the screen's area under the tabs) and returns its manager.
// The page is in its upright place; `wideSize` is its size when the canvas is wide.
RecordManager* BuildRecordPage(platform::Scene& s, platform::Node* page, platform::Node* canvas,
                               platform::Vec2 wideSize);
