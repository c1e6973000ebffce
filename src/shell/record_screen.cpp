/*
 * Builds and fills the record page: two pages side by side in a sideways scroll view, the first
 * with totals, results per level, recent games and the rating, the second with counters and puzzle
 * progress. BuildRecordPage lays out the cards once, with an upright and a wide place for each,
 * and leaves the tables empty. RecordManager fills them in Start and again when the canvas
 * changes, BoardWrite before InitAddData, since BoardWrite destroys the nodes listed in made_ and
 * InitAddData adds new ones to that list. RecordScrollManager follows the scroll position to show
 * the page button that fits.
 */
#include "shell/record_screen.h"

#include <algorithm>
#include <cmath>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"
#include "puzzles/trainer.h"
#include "records/ladder_log.h"
#include "records/save_data.h"
#include "shell/kifu_screen.h"

using namespace platform;
using namespace shell_style;

namespace {

void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// Text for a table row, placed by its centre, `x` away from the row's middle. It stays on one line
// and may shrink to 60 percent of its size to fit, so 28 goes down to 16.8.
Text* Cell(Scene& s, Node* parent, std::string name, float x, float w, float h, float fontSize, Color c,
           TextAnchor align = TextAnchor::MiddleCenter) {
  Text* t = MakeText(s, parent, std::move(name), "", {x, 0}, {w, h}, fontSize, c);
  t->alignment = align;
  t->wrap = false;
  t->bestFit = true;
  t->minFontSize = fontSize * 0.6f;
  return t;
}

// A row anchored to the top of its container, `index` rows down.
Node* TopRow(Scene& s, Node* parent, std::string name, float width, float height, float y) {
  Node* row = s.CreateUiNode(std::move(name), parent);
  // Anchors and pivot sit at the top centre, so `y` measures downwards from the container's upper
  // edge. A negative `y` puts the row above that edge, which MakeLossHeaders uses.
  row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1.0f};
  row->Rect().pivot = {0.5f, 1.0f};
  row->Rect().sizeDelta = {width, height};
  row->Rect().anchoredPosition = {0, -y};
  return row;
}

Image* Stripe(Scene& s, Node* row, Vec2 size) {
  Node* b = MakePanel(s, row, "Back", {0, 0}, size, Color::Rgb(236, 230, 218), 12);
  auto* img = b->GetComponent<Image>();
  img->raycastTarget = false;
  return img;
}

// The same row's place when the canvas is wide: as wide as `width`, at the same depth.
void WideTopRow(Node* row, float width) {
  RectTransform wide = row->Rect();
  wide.sizeDelta.x = width;
  InLandscape(row, wide);
}

// A white card with a heading, for one block of the page; `widePos` and `wideSize` place it when
// the canvas is wide.
Node* Block(Scene& s, Node* parent, std::string name, std::string headingKey, Vec2 pos, Vec2 size, Vec2 widePos,
            Vec2 wideSize) {
  // The shadow comes first because it needs `name`, which is moved from for the card below. It
  // lies 4 units lower in both layouts.
  Node* sh = MakePanel(s, parent, name + " Shadow", {pos.x, pos.y - 4}, size, Shadow, 22);
  InLandscape(sh, {widePos.x, widePos.y - 4}, wideSize);
  sh->GetComponent<Image>()->raycastTarget = false;
  Node* card = MakePanel(s, parent, std::move(name), pos, size, Card, 22);
  InLandscape(card, widePos, wideSize);
  card->GetComponent<Image>()->raycastTarget = false;
  if (!headingKey.empty()) {
    Text* h = MakeKeyedText(s, card, "Heading", headingKey, {0, size.y / 2 - 32}, {size.x - 48, 44}, 28, Felt);
    InLandscape(h, {0, wideSize.y / 2 - 32}, {wideSize.x - 48, 44});
    h->alignment = TextAnchor::MiddleLeft;
    h->wrap = false;
    h->bestFit = true;
    h->minFontSize = 18;
    h->bold = true;
  }
  return card;
}

// Columns of the per-level table for a row `w` wide: level, wins, losses, draws, rate; and their
// widths, which keep them apart down to a row 560 wide.
float LevelColumn(int i, float w) {
  // `i` runs from 0 to 4. At the narrowest width, 560, the centres are -200, -72.8, 16.8, 106.4
  // and 210. With the widths below, the draws end at 149.4 and the rate begins at 150, so there is
  // no slack for wider cells.
  static constexpr float at[3] = {0.37f, 0.53f, 0.69f};
  if (i == 0) return -w / 2 + 80;
  if (i == 4) return w / 2 - 70;
  return -w / 2 + at[i - 1] * w;
}
float LevelColumnWidth(int i) { return i == 0 ? 140.0f : i == 4 ? 120.0f : 86.0f; }

}  // namespace

// --- rows ----------------------------------------------------------------------------------------

void RecordNode::SetInfo(const RecordData& data) {
  // Only the stripe may be missing: the five texts are used unchecked and must be set first.
  level->text = std::to_string(data.level);
  win->text = std::to_string(data.win);
  lose->text = std::to_string(data.lose);
  draw->text = std::to_string(data.draw);
  rate->text = RecordRateText(data);
  if (back) back->GetNode().SetActive(data.level % 2 == 1);
}

void RecordLossNode::SetInfo(const std::string& title, int num, int total, int index, bool titleOnly) {
  titleText->text = title;
  if (titleOnly) {
    if (titleRect) {
      // Wider, with its left edge kept where the other titles start.
      RectTransform& r = titleRect->Rect();
      // Zero for a title already 160 wide or more. One 100 wide grows by 60 and its centre moves
      // right by 30, which leaves the left edge where it was.
      const float grow = std::max(r.sizeDelta.x, 160.0f) - r.sizeDelta.x;
      r.sizeDelta.x += grow;
      r.anchoredPosition.x += grow / 2;
    }
    titleText->bold = true;
    titleText->color = Felt;
    numText->text = "";
    rateText->text = "";
  } else {
    numText->text = std::to_string(num);
    rateText->text = RateText(num, total);
  }
  // `index` counts rows, so the stripes alternate. A heading row shows none but still uses up an
  // index.
  if (backImage) backImage->GetNode().SetActive(index % 2 == 0 && !titleOnly);
}

void TaikyokuLogNode::SetInfo(const TaikyokuLogData& data) {
  auto text = [](std::string_view key) { return Localization::GetText(key); };
  date->text = FormatLogDay(data.date);
  level->text = LogLevelText(data.playerType, text);
  sente->text = Localization::GetText(LogSenteKey(data.sente));
  result->text = Localization::GetText(LogResultKey(data.result));
  // Deep tones of the accent, ink and walnut: each stands out 4.5:1 on the row and on its stripe.
  static constexpr Color WinInk = Color::Rgb(160, 80, 16), LossInk = Color::Rgb(88, 82, 76),
                         DrawInk = Color::Rgb(128, 88, 56);
  result->color = data.result == TaikyokuLogData::WIN ? WinInk : data.result == TaikyokuLogData::LOSE ? LossInk : DrawInk;
}

void TaikyokuLogList::BoardWrite() { BoardWrite(ReadLogOverview(0, dataMax).last); }

void TaikyokuLogList::BoardWrite(const std::vector<TaikyokuLogData>& entries) {
  for (TaikyokuLogNode* r : rows) Node::Destroy(&r->GetNode());
  rows.clear();
  if (!content) return;
  const std::vector<TaikyokuLogData> shown = LastLogEntries(entries, dataMax);
  Scene& s = GetNode().GetScene();
  const float width = content->RectSize().x;
  for (size_t i = 0; i < shown.size(); ++i) {
    Node* row = TopRow(s, content, "Taikyoku Log Node", width, interbal - 6, static_cast<float>(i) * interbal);
    if (i % 2 == 0) Stripe(s, row, {width, interbal - 6});
    auto* node = row->AddComponent<TaikyokuLogNode>();
    // Date, opponent, colour and result share the row by fractions, so a narrower card keeps them apart.
    node->date = Cell(s, row, "Date", -width * 0.33f, width * 0.3f, interbal - 8, 24, Ink);
    // At a width of 620 the four boxes cover -297.6 to -111.6, -93 to 68.2, 74.4 to 186 and 198.4
    // to 303.8: none overlap and none leave the row.
    node->level = Cell(s, row, "Level", -width * 0.02f, width * 0.26f, interbal - 8, 24, Ink);
    node->sente = Cell(s, row, "Sente", width * 0.21f, width * 0.18f, interbal - 8, 24, Ink);
    node->result = Cell(s, row, "Result", width * 0.405f, width * 0.17f, interbal - 8, 26, Ink);
    node->result->bold = true;
    node->SetInfo(shown[i]);
    rows.push_back(node);
  }
  if (emptyText) emptyText->SetActive(shown.empty());
}

// --- RecordManager -------------------------------------------------------------------------------

void RecordManager::Start() {
  // started_ also holds off OnCanvasChanged, so the rows are not built before Start has had its
  // turn.
  if (started_) return;
  started_ = true;
  BoardWrite();
  InitAddData();
}

void RecordManager::OnCanvasChanged() {
  if (!started_) return;
  // Rows, bars and headers take their sizes from the containers at the moment they are made, so a
  // turned canvas needs them made anew rather than moved.
  BoardWrite();
  InitAddData();
}

void RecordManager::BoardWrite() {
  // made_ covers the level rows, chart bars, counter rows and their headers, so the counters
  // vanish here too and InitAddData has to follow. The log list keeps its own rows, which are not
  // in it.
  for (Node* n : made_) Node::Destroy(n);
  made_.clear();
  // One read of the log for the table and the list: it may hold a hundred thousand games.
  LogOverview overview = ReadLogOverview(SaveData::CPULevelMax, logList ? logList->dataMax : 0);
  // Takes the level records out of the overview; overview.last is a separate member and still
  // whole for the log list below.
  recordData = std::move(overview.records);
  if (content) {
    Scene& s = GetNode().GetScene();
    const float width = content->RectSize().x;
    for (size_t i = 0; i < recordData.size(); ++i) {
      Node* row = TopRow(s, content, "Record Node", width, interbal - 6, static_cast<float>(i) * interbal);
      made_.push_back(row);
      auto* node = row->AddComponent<RecordNode>();
      node->back = Stripe(s, row, {width, interbal - 6});
      auto cell = [&](const char* name, int i, Color c) {
        return Cell(s, row, name, LevelColumn(i, width), LevelColumnWidth(i), interbal - 8, 28, c);
      };
      node->level = cell("Level", 0, Ink);
      node->level->bold = true;
      node->win = cell("Win", 1, Ink);
      node->lose = cell("Lose", 2, Ink);
      node->draw = cell("Draw", 3, Ink);
      node->rate = cell("Rate", 4, Felt);
      node->SetInfo(recordData[i]);
      // SetInfo writes the bare number, so the prefix goes on after it. Calling SetInfo again on
      // this row would drop the prefix.
      node->level->text = Localization::GetText("t10") + node->level->text;
    }
  }
  if (logList) logList->BoardWrite(overview.last);
  RatingWrite();
  PuzzleWrite();
}

void RecordManager::DrawRatingChart(Node* chart, const std::vector<double>& history) {
  Scene& s = GetNode().GetScene();
  const Vec2 area = chart->RectSize();
  const size_t first = history.size() > RatingBars ? history.size() - RatingBars : 0;
  // Start values that the first rating replaces. With an empty history they stay, the span comes
  // out as 200 and neither loop runs, so nothing is drawn.
  double lo = 1e9, hi = -1e9;
  for (size_t i = first; i < history.size(); ++i) {
    lo = std::min(lo, history[i]);
    hi = std::max(hi, history[i]);
  }
  // A scale of at least 200 points, so that a few points of change stay small bars.
  const double mid = (lo + hi) / 2, span = std::max(200.0, hi - lo);
  // `lo` becomes the bottom of the scale. For ratings of 1500 and 1550 the middle is 1525 and the
  // span 200, so the scale starts at 1425 and the two stand at 0.375 and 0.625 of it.
  lo = mid - span / 2;
  const float barW = area.x / RatingBars;
  for (size_t i = first; i < history.size(); ++i) {
    const float frac = static_cast<float>((history[i] - lo) / span);
    // 6 is the least height, so a value at the very bottom still shows. In a chart 90 high, 0.375
    // gives 6 + 84 * 0.375 = 37.5.
    const float h = 6 + (area.y - 6) * std::clamp(frac, 0.0f, 1.0f);
    // A history shorter than RatingBars is pushed right by the number of missing bars, so the
    // newest bar stands at the right edge however few there are.
    const float x = -area.x / 2 + barW * (static_cast<float>(i - first) + 0.5f) + (RatingBars - static_cast<float>(history.size() - first)) * barW;
    Node* bar = MakePanel(s, chart, "Bar", {x, -area.y / 2 + h / 2}, {barW - 3, h}, Felt, 2);
    bar->GetComponent<Image>()->raycastTarget = false;
    // Needed for the next rebuild: without it the old bars would stay in the chart beside the new
    // ones.
    made_.push_back(bar);
  }
}

void RecordManager::RatingWrite() {
  if (!ratingText || !ratingChart) return;
  const std::vector<Glicko2Rating> history = LadderLog::History(LadderLog::Read());
  if (history.empty()) {
    ratingText->text = Localization::GetText("ladder.ratingNone");
  } else {
    std::string t = Localization::GetText("ladder.rating");
    const int shown = static_cast<int>(std::lround(history.back().rating));
    if (const size_t at = t.find("{n}"); at != std::string::npos) t.replace(at, 3, std::to_string(shown));
    ratingText->text = t;
  }
  std::vector<double> ratings;
  for (const Glicko2Rating& r : history) ratings.push_back(r.rating);
  DrawRatingChart(ratingChart, ratings);
}

void RecordManager::PuzzleWrite() {
  if (!puzzleText || !puzzleChart || !puzzleThemesText) return;
  KeyValueStore* store = Service<KeyValueStore>::TryGet();
  // Without a store a default progress stands in, so the rest of the page can still be built.
  const puzzles::PuzzleProgress progress = store ? puzzles::LoadProgress(*store) : puzzles::PuzzleProgress{};
  if (progress.history.empty()) {
    puzzleText->text = Localization::GetText("record.puzzleNone");
  } else {
    std::string t = Localization::GetText("record.puzzleRating");
    FillIn(t, "{n}", std::to_string(static_cast<int>(std::lround(progress.rating.rating))));
    FillIn(t, "{solved}", std::to_string(progress.solved));
    FillIn(t, "{played}", std::to_string(progress.solved + progress.failed));
    puzzleText->text = t;
  }
  DrawRatingChart(puzzleChart, {progress.history.begin(), progress.history.end()});
  // The themes solved, the most solved first.
  std::vector<std::pair<std::string, int>> themes = progress.solvedByTheme;
  // Stable, so themes with equal counts keep their stored order: A with 2, B with 5 and C with 5
  // become B, C, A.
  std::stable_sort(themes.begin(), themes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string list;
  for (const auto& [theme, n] : themes) {
    // A theme without a solved puzzle is left out. If that drops them all, the text for no themes
    // is used below.
    if (n <= 0) continue;
    std::string item = Localization::GetText("record.puzzleTheme");
    FillIn(item, "{theme}", Localization::GetText("puzzle.theme." + theme));
    FillIn(item, "{n}", std::to_string(n));
    list += (list.empty() ? "" : Localization::GetText("record.puzzleThemeSeparator")) + item;
  }
  if (list.empty()) {
    puzzleThemesText->text = Localization::GetText("record.puzzleNoThemes");
  } else {
    std::string t = Localization::GetText("record.puzzleThemes");
    FillIn(t, "{list}", list);
    puzzleThemesText->text = t;
  }
}

RecordLossNode* RecordManager::CreateRecordLossNode(const std::string& title, int num, int total, bool titleOnly) {
  if (!lossContent) return nullptr;
  Scene& s = GetNode().GetScene();
  // Wide, the counters stand in two columns: a heading row begins the second.
  const bool columns = CanvasLandscape();
  // InitAddData sets lossCount to 0 to begin a new list; this brings the column and row back to
  // the start with it.
  if (lossCount == 0) lossColumn_ = lossRow_ = 0;
  // The first heading finds lossRow_ at 0 and stays in the left column. There are places for two
  // columns, so the list may hold one later heading that makes a break.
  if (columns && titleOnly && lossRow_ > 0) {
    ++lossColumn_;
    lossRow_ = 0;
  }
  const float full = lossContent->RectSize().x;
  // The columns share the width less a gap of 30: a width of 1190 gives two of 580, with their
  // centres 305 to the left and right of the middle.
  const float width = columns ? (full - 30) / 2 : full;
  const float h = lossInterbal - 8;
  Node* row = TopRow(s, lossContent, "Record Loss Node", width, h, static_cast<float>(lossRow_) * lossInterbal);
  if (columns) row->Rect().anchoredPosition.x = (lossColumn_ == 0 ? -1.0f : 1.0f) * (width / 2 + 15);
  ++lossRow_;
  made_.push_back(row);
  auto* node = row->AddComponent<RecordLossNode>();
  node->backImage = Stripe(s, row, {width, h});
  node->titleRect = s.CreateUiNode("Title Rect", row);
  // The title ends before the number begins, in the narrower wide columns too.
  const float titleW = std::min(titleOnly ? 400.0f : 300.0f, width - 312);
  // In a column 580 wide the title gets 580 - 312 = 268 and runs from -274 to -6, while the
  // number's box starts at 0.
  node->titleRect->Place({-width / 2 + 16 + titleW / 2, 0}, {titleW, h});
  node->titleText = Cell(s, node->titleRect, "Title", 0, titleW, h - 4, 30, Ink, TextAnchor::MiddleLeft);
  // The text fills titleRect, so SetInfo can widen the title by changing that one rectangle.
  node->titleText->GetNode().Stretch();
  node->numText = Cell(s, row, "Num", width / 2 - 230, 120, h - 4, 30, Ink, TextAnchor::MiddleRight);
  node->rateText = Cell(s, row, "Rate", width / 2 - 80, 130, h - 4, 28, Felt, TextAnchor::MiddleRight);
  // Comes last because SetInfo writes into the texts and the rectangle made above. lossCount runs
  // on over both columns and picks the stripe, while lossRow_ gives the place.
  node->SetInfo(title, num, total, lossCount, titleOnly);
  ++lossCount;
  return node;
}

void RecordManager::MakeLossHeaders() {
  if (!lossContent) return;
  Scene& s = GetNode().GetScene();
  // Over the number and the rate of the counter rows (wide, over each of the two columns).
  const bool columns = CanvasLandscape();
  const float full = lossContent->RectSize().x;
  const float width = columns ? (full - 30) / 2 : full;
  // Negative depths lift the captions over the container's upper edge. Upright the container
  // starts 100 below the card's edge, so they take 64 to 98. Wide it starts at 64 and they take 15
  // to 49, beside the heading.
  for (int c = 0; c < (columns ? 2 : 1); ++c) {
    // Upright on a line of their own under the heading; wide on the heading's line.
    Node* head = TopRow(s, lossContent, "Record Loss Header", width, 34, columns ? -49.0f : -36.0f);
    if (columns) head->Rect().anchoredPosition.x = (c == 0 ? -1.0f : 1.0f) * (width / 2 + 15);
    made_.push_back(head);
    // The same offsets and widths as the number and rate cells in CreateRecordLossNode. Change
    // them together, or the captions drift off their columns.
    Cell(s, head, "Total", width / 2 - 230, 120, 34, 24, InkSoft, TextAnchor::MiddleRight)->text =
        Localization::GetText("record.total");
    Cell(s, head, "Per Game", width / 2 - 80, 130, 34, 24, InkSoft, TextAnchor::MiddleRight)->text =
        Localization::GetText("record.perGame");
  }
}

void RecordManager::InitAddData() {
  if (totalCountText) totalCountText->text = TotalCountText();
  if (rateCountText) rateCountText->text = TotalRateText();
  lossCount = 0;
  MakeLossHeaders();
  const int total = SaveData::PlayCount();
  for (const RecordLossRow& r : MakeRecordLossRows()) {
    CreateRecordLossNode(Localization::GetText(r.titleKey), r.num, total, r.titleOnly);
  }
}

void RecordManager::DeleteLogData() {
  TaikyokuLogManager::TaikyokuLogDataRefresh();
  Log("対局履歴を削除しました");
  KifuScreenTab = 1;  // come back to the statistics
  // Reloaded through the fade, as every screen change is.
  SceneChange::FadeInOut(GetNode().GetScene().ScreenName());
}

// --- paging --------------------------------------------------------------------------------------

void RecordScrollManager::Start() { ViewCount[0] = 1; }

void RecordScrollManager::Update() {
  if (Input::GetMouseButtonDown(0)) tapFlg = true;
  if (Input::GetMouseButtonUp(0)) tapFlg = false;
  // While the finger is down the buttons keep their state, so they do not change in the middle of
  // a drag.
  if (tapFlg || !content) return;
  // Which page is in view, by where the content stands against the width of a page.
  const float x = content->Rect().anchoredPosition.x;
  const float page = ByOrientation(PageWidth, WidePageWidth);
  // The content moves left, so `x` falls from 0 to minus one page. With a page of 1000 the change
  // comes at -550: at -549 the first button still shows, at -550 the second.
  const bool first = x > -page * 0.55f;
  const bool second = x >= -page * 2.2f && x <= -page * 0.55f;
  shown_ = second ? 1 : 0;
  if (recordButtonList[0] && recordButtonList[0]->ActiveSelf() != first) recordButtonList[0]->SetActive(first);
  if (recordButtonList[1] && recordButtonList[1]->ActiveSelf() != second) recordButtonList[1]->SetActive(second);
}

void RecordScrollManager::OnCanvasChanged() {
  if (!content) return;
  if (snapScrollRect) snapScrollRect->StopMovement();
  // The old offset was measured in the old page width. With pages of 700 the second page stood at
  // -700; with pages of 1200 it must stand at -1200, so the place is worked out from the page
  // index.
  content->Rect().anchoredPosition.x = -static_cast<float>(shown_) * ByOrientation(PageWidth, WidePageWidth);
}

void RecordScrollManager::SnapScrollRect(int num) {
  if (snapScrollRect) snapScrollRect->SnapToPage(num, 0);
}

void RecordScrollManager::Remap(const CopyContext& ctx) {
  for (auto& b : recordButtonList) b = ctx.Map(b);
  content = ctx.Map(content);
  snapScrollRect = ctx.Map(snapScrollRect);
}

// --- layout --------------------------------------------------------------------------------------

RecordManager* BuildRecordPage(Scene& s, Node* page, Node* canvas, Vec2 wideSize) {
  const Vec2 size = page->RectSize();
  const float pageW = RecordScrollManager::PageWidth, wideW = RecordScrollManager::WidePageWidth;
  ScrollRect* scroll = MakeScrollView(s, page, "Record Scroll", {0, 0}, size, {pageW * 2, size.y});
  InLandscape(&scroll->GetNode(), {0, 0}, wideSize);
  scroll->vertical = false;
  scroll->horizontalPages = 2;
  Node* content = scroll->content;
  {
    RectTransform wide = content->Rect();
    wide.sizeDelta = {wideW * 2, wideSize.y};
    InLandscape(content, wide);
  }
  auto* paging = page->AddComponent<RecordScrollManager>();
  paging->content = content;
  paging->snapScrollRect = scroll;
  auto* m = page->AddComponent<RecordManager>();

  auto pageNode = [&](int i) {
    Node* p = s.CreateUiNode(i == 0 ? "Record Page 1" : "Record Page 2", content);
    // Both pages hang from the content's top left corner, so a page's place is its index times the
    // page width, in the wide layout times the wide one.
    p->Rect().anchorMin = p->Rect().anchorMax = {0, 1};
    p->Rect().pivot = {0, 1};
    p->Rect().sizeDelta = {pageW, size.y};
    p->Rect().anchoredPosition = {pageW * static_cast<float>(i), 0};
    RectTransform wide = p->Rect();
    wide.sizeDelta = {wideW, wideSize.y};
    wide.anchoredPosition = {wideW * static_cast<float>(i), 0};
    InLandscape(p, wide);
    return p;
  };
  Node* p1 = pageNode(0);
  Node* p2 = pageNode(1);
  const float top = size.y / 2, wideTop = wideSize.y / 2;
  const float cardW = 660;
  // Wide, the first page has two columns of cards: the totals over the levels, the recent games.
  const float wideCardW = 600, wideLeft = -315, wideRight = 315;

  // Totals.
  {
    Node* card = Block(s, p1, "Totals", "", {0, top - 70}, {cardW, 110}, {wideLeft, wideTop - 70}, {wideCardW, 110});
    // Each label over its figure, the two boxes touching at most.
    MakeKeyedText(s, card, "Games Label", "record.games", {-230, 24}, {180, 36}, 24, InkSoft);
    m->totalCountText = Cell(s, card, "Total Count Text", -230, 180, 52, 40, Ink);
    // Cell centres its text on the row's height, so the figure is moved down afterwards: it takes
    // -47 to 5 and the label above it 6 to 42.
    m->totalCountText->GetNode().Rect().anchoredPosition = {-230, -21};
    m->totalCountText->bold = true;
    MakeKeyedText(s, card, "Rate Label", "record.winRate", {100, 24}, {240, 36}, 24, InkSoft);
    m->rateCountText = Cell(s, card, "Rate Count Text", 100, 240, 52, 40, Felt);
    m->rateCountText->GetNode().Rect().anchoredPosition = {100, -21};
    m->rateCountText->bold = true;
  }
  // Per level.
  const float levelRows = static_cast<float>(SaveData::CPULevelMax);
  // 110 is the room around the rows: the captions end at 100, the rows begin at 102 and 8 are left
  // under them.
  const float levelH = 110 + levelRows * m->interbal;
  const float levelY = top - 140 - levelH / 2;
  {
    Node* card = Block(s, p1, "Levels", "record.byLevel", {0, levelY}, {cardW, levelH},
                       {wideLeft, wideTop - 140 - levelH / 2}, {wideCardW, levelH});
    Node* head = TopRow(s, card, "Header", cardW - 40, 36, 64);
    WideTopRow(head, wideCardW - 40);
    const char* heads[4] = {"record.win", "record.lose", "record.draw", "record.rate"};
    // Starts at 1 because the level column has no caption. The places come from LevelColumn, as
    // they do for the rows, so captions and figures stay in line.
    for (int i = 1; i <= 4; ++i) {
      Text* t = Cell(s, head, std::string(i == 4 ? "Rate" : i == 1 ? "Win" : i == 2 ? "Lose" : "Draw"),
                     LevelColumn(i, cardW - 40), LevelColumnWidth(i), 34, 24, InkSoft);
      InLandscape(t, {LevelColumn(i, wideCardW - 40), 0});
      t->text = Localization::GetText(heads[i - 1]);
    }
    Node* rows = TopRow(s, card, "Content", cardW - 40, levelRows * m->interbal, 102);
    WideTopRow(rows, wideCardW - 40);
    m->content = rows;
  }
  // Recent games.
  auto* logList = p1->AddComponent<TaikyokuLogList>();
  m->logList = logList;
  // Sized for dataMax games even when fewer are logged, so the rating card below keeps its place.
  const float logH = 80 + static_cast<float>(logList->dataMax) * logList->interbal;
  const float logY = levelY - levelH / 2 - 30 - logH / 2;
  {
    Node* card = Block(s, p1, "Recent", "record.log", {0, logY}, {cardW, logH},
                       {wideRight, wideTop - 15 - logH / 2}, {wideCardW, logH});
    logList->content = TopRow(s, card, "Content", cardW - 40, static_cast<float>(logList->dataMax) * logList->interbal, 64);
    WideTopRow(logList->content, wideCardW - 40);
    Text* none = MakeKeyedText(s, card, "Empty", "record.noLog", {0, -20}, {560, 60}, 28, InkSoft);
    logList->emptyText = &none->GetNode();
  }
  // The player's rating against the levels, with its history.
  {
    // Wide, it sits low in the left column over the buttons: a flatter card.
    const float ratingH = 130, wideRatingH = 76;
    const float wideLevelsBottom = wideTop - 140 - levelH;
    // Upright it follows the recent games, wide the level table, so a change in row count or
    // spacing moves it along.
    Node* card = Block(s, p1, "Rating", "", {0, logY - logH / 2 - 15 - ratingH / 2}, {cardW, ratingH},
                       {wideLeft, wideLevelsBottom - 14 - wideRatingH / 2}, {wideCardW, wideRatingH});
    m->ratingText = MakeText(s, card, "Rating Text", "", {-150, 0}, {320, 100}, 28, Ink);
    m->ratingText->bestFit = true;
    m->ratingText->minFontSize = 16;
    InLandscape(m->ratingText, {-140, 0}, {300, 60});
    m->ratingChart = s.CreateUiNode("Rating Chart", card);
    // An empty area: DrawRatingChart scales the bars to its size, so the flatter wide chart needs
    // no code of its own.
    m->ratingChart->Place({165, 0}, {270, 90});
    InLandscape(m->ratingChart, {150, 0}, {260, 56});
  }
  // Clearing the history, with a question first.
  {
    // Made on the canvas rather than on the page, so it does not move with the scrolling.
    Node* d = MakeDialog(s, canvas, "Record Delete Dialog", {620, 360});
    Node* f = d->Find("Frame");
    MakeKeyedText(s, f, "Message", "record.deleteConfirm", {0, 60}, {560, 160}, 30, Ink);
    Node* no = MakeKeyedButton(s, f, "No Button", "common.cancel", {-145, -105}, {240, 80}, ButtonKind::Quiet, 30, true);
    Node* yes = MakeKeyedButton(s, f, "Yes Button", "record.deleteLog", {145, -105}, {240, 80}, ButtonKind::Primary, 28);
    auto* oc = d->GetComponent<DialogOpenClose>();
    OnClick(no, [oc] { oc->Close(); });
    // The dialog is not closed here, as DeleteLogData reloads the whole screen.
    OnClick(yes, [m] { m->DeleteLogData(); });
    m->deleteDialog = d;
  }
  const float buttonsY = -top + 50, wideButtonsY = -wideTop + 50;
  Node* del = MakeKeyedButton(s, p1, "Delete Log Button", "record.deleteLog", {-170, buttonsY}, {280, 72},
                              ButtonKind::Quiet, 26);
  InLandscape(del, {wideLeft, wideButtonsY});
  OnClick(del, [m] { m->deleteDialog->SetActive(true); });

  // Second page: the counters (wide, in two columns of one card).
  {
    // Room for ten rows upright and, in wideH, for six in each column, headings included. A longer
    // list from MakeRecordLossRows needs these numbers raised.
    const float rows = 10;
    // Upright, room under the heading for the columns' own headers; wide, they share its line.
    const float h = 116 + rows * m->lossInterbal;
    const float wideH = 80 + 6 * m->lossInterbal;
    Node* card = Block(s, p2, "Counters", "record.counters", {0, top - 20 - h / 2}, {cardW, h},
                       {0, wideTop - 20 - wideH / 2}, {2 * wideCardW + 30, wideH});
    m->lossContent = TopRow(s, card, "Content", cardW - 40, rows * m->lossInterbal, 100);
    RectTransform wide = m->lossContent->Rect();
    wide.sizeDelta.x = 2 * wideCardW - 10;
    wide.anchoredPosition.y = -64;
    InLandscape(m->lossContent, wide);
    // Wide, the heading keeps to the left column's part before the figures' headers.
    if (Node* heading = card->Find("Heading")) InLandscape(heading, {-wideCardW - 15 + 159, wideH / 2 - 32}, {270, 44});
  }

  // The puzzles under the counters: the rating with its history, the themes solved. Wide, in the
  // band beside the page button.
  {
    // Repeats the height of the counters card, 116 plus ten rows, to stand 14 under it; keep the
    // two in step.
    const float h = 176, y = top - 20 - (116 + 10 * m->lossInterbal) - 14 - h / 2;
    // This wideW is the card's width and hides the page width of the same name. The card runs from
    // -615 to 265, and the back button beside it starts at 285.
    const float wideW = 880, wideH = 100;
    const Vec2 widePos = {-wideCardW - 15 + wideW / 2, -wideTop + 8 + wideH / 2};
    Node* card = Block(s, p2, "Puzzles", "", {0, y}, {cardW, h}, widePos, {wideW, wideH});
    m->puzzleText = MakeText(s, card, "Puzzle Rating Text", "", {-150, 40}, {320, 80}, 26, Ink);
    m->puzzleText->bestFit = true;
    m->puzzleText->minFontSize = 16;
    InLandscape(m->puzzleText, {-310, 0}, {240, 84});
    m->puzzleChart = s.CreateUiNode("Puzzle Rating Chart", card);
    m->puzzleChart->Place({165, 40}, {270, 76});
    InLandscape(m->puzzleChart, {-50, 0}, {240, 72});
    m->puzzleThemesText = MakeText(s, card, "Puzzle Themes Text", "", {0, -46}, {620, 72}, 22, InkSoft);
    m->puzzleThemesText->bestFit = true;
    m->puzzleThemesText->minFontSize = 14;
    InLandscape(m->puzzleThemesText, {275, 0}, {310, 88});
  }

  // Page buttons: to the counters from the first page, back from the second.
  Node* next = MakeKeyedButton(s, p1, "Record Next Button", "record.more", {150, buttonsY}, {330, 72},
                               ButtonKind::Secondary, 26);
  InLandscape(next, {wideRight, wideButtonsY});
  Node* prev = MakeKeyedButton(s, p2, "Record Prev Button", "record.backPage", {-150, -top + 50}, {330, 72},
                               ButtonKind::Secondary, 26);
  // Wide, at the right end: the puzzles' card has the band's rest.
  InLandscape(prev, {wideCardW + 15 - 165, wideButtonsY});
  // The order matters: RecordScrollManager shows entry 0 on the first page and entry 1 on the
  // second.
  paging->recordButtonList = {next, prev};
  OnClick(next, [paging] { paging->SnapScrollRect(1); });
  OnClick(prev, [paging] { paging->SnapScrollRect(0); });
  return m;
}
