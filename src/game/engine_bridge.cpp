// The computer opponent of the game screen: its engines per level, the opening lines, the request
// on the computer's turn, the answer played as a touch plays a move, and the thinking gauge.
#include "game/engine_bridge.h"

#include <algorithm>
#include <cstdlib>

#include "engine/cg_stockfish_engine.h"
#include "engine/cg_trace.h"
#include "game/game_notation.h"
#include "game/piece_manager.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/engine_channel.h"
#include "platform/paths.h"
#include "platform/service.h"
#include "platform/split.h"
#include "records/ladder_log.h"
#include "records/save_data.h"

// --- opening lines -------------------------------------------------------------------------------

void TraceHolder::Read() {
  // The pieces are views into textAsset; assigning them copies each into a string of its own, so
  // traceList does not hang on the text staying unchanged.
  const std::vector<std::string_view> lines = platform::Split(textAsset, '\n');
  traceList.assign(lines.begin(), lines.end());
}

std::string LoadOpeningLines() {
  for (const std::string& dir : platform::ResourceSearchDirs()) {
    // The first folder whose file can be read wins. A file that is there but fails to read is
    // logged, and the search still goes on to the next folder.
    const platform::TextFileRead file = platform::ReadTextFile(dir + "/" + cgTrace::ResourceName);
    if (file.ok()) return file.text;
    if (file.error != platform::FileError::NotFound) platform::Log("定跡ファイルが読めません: {}", file.message);
  }
  platform::Log("定跡ファイル {} が見つかりません。定跡なしで指します", cgTrace::ResourceName);
  return {};
}

// --- PieceManager: engines and answers -----------------------------------------------------------

std::unique_ptr<cgEngineBase> PieceManager::CreateAI(int level) {
  // A level that uses no trace skips the parsing of the whole opening text.
  std::unique_ptr<cgEngineBase> engine = cgEngineLevel::Create(level);
  if (engine->isUseTrace) engine->SetTraceData(GetTraceData());
  return engine;
}

cgEngineBase::TraceData PieceManager::GetTraceData() {
  // The text is split and parsed again for each engine, so traceHolder.textAsset must be filled
  // before an engine is created; CreateEngines does that first.
  traceHolder.Read();
  cgEngineBase::TraceData result;
  // Each text line is read on its own so that a damaged line costs only itself.
  for (const std::string& line : traceHolder.traceList) {
    cgEngineBase::TraceData one = cgTrace::Parse(line);
    for (auto& moves : one) result.push_back(std::move(moves));
  }
  return result;
}

cgSimpleMove PieceManager::ConvertCgSimpleMove(const KifuData& d, bool pTurn) const {
  // Castling depends on the side and the wing alone; the squares in the record are not read.
  if (d.castling) {
    if (pTurn) return d.kingSide ? cgCastlingMove::WhiteShort() : cgCastlingMove::WhiteLong();
    return d.kingSide ? cgCastlingMove::BlackShort() : cgCastlingMove::BlackLong();
  }
  const uint8_t from = GetAIIndex(d.posData.x, d.posData.y), to = GetAIIndex(d.moveData.x, d.moveData.y);
  if (d.enemyData.success) {
    const uint8_t taken = GetAIIndex(d.enemyData.x, d.enemyData.y);
    // A taken piece on the destination is a plain capture and needs no special move. A pawn going
    // e5 to d6 that takes on d5 has taken != to, which makes it en passant.
    if (taken != to) return cgEnPassantMove(from, to, 0, taken);
  }
  return cgSimpleMove(from, to, 0);
}

cgSimpleMove PieceManager::VerifiedAIMove(cgSimpleMove move, cgEngineBase& engine) {
  // Each pass erases an entry of engine.Moves or returns the null move, so the loop ends. With
  // Moves A, B, C and an illegal answer A, A is erased and B is tried next. The engine's own list
  // is changed by this.
  while (!abstractBoard->verifyLegality(move)) {
    // An opening-line move that does not fit the position gives way to the engine's next move.
    auto it = std::find_if(engine.Moves.begin(), engine.Moves.end(),
                           [&](const cgSimpleMove& m) { return m.SameMove(move); });
    if (it == engine.Moves.end()) it = engine.Moves.begin();
    if (it != engine.Moves.end()) engine.Moves.erase(it);
    if (engine.Moves.empty()) return cgSimpleMove::Null();
    move = engine.Moves.front();
  }
  return move;
}

void PieceManager::AIEngineCallback(const cgSimpleMove& answer, cgEngineBase& engine) {
  const cgSimpleMove move = VerifiedAIMove(answer, engine);
  // Cleared before the move is played: without slides the move ends, and the next request (the
  // other engine, or a handicap's second move) starts, inside AIPieceMove.
  isAIThinking = false;
  // The thinking flag is already down here, so the gauge disappears although no move is played.
  if (gameSet) {
    platform::Log("対局終了後の思考結果は指しません");
    return;
  }
  // This is also where a request ends when VerifiedAIMove ran out of candidates.
  if (move.IsNull()) {
    platform::Log("手が空");
    return;
  }
  AIPieceMove(move);
}

void PieceManager::AIPieceMove(const cgSimpleMove& move) {
  if (move.IsNull()) {
    platform::Log("手が空");
    return;
  }
  int fromX = 0, fromY = 0, toX = 0, toY = 0;
  move.GetFromIndex(fromX, fromY);
  move.GetToIndex(toX, toY);
  if (move.IsEnPassant() && !enpassantTargetPiece)
    platform::Log("アンパッサンの相手の駒がありません {}", cgGlobal::MoveToString(move));
  // The same start as a touch on a marker: move fields, engine form, slides, then MoveAction.
  if (!StartPieceMove(fromX, fromY, toX, toY, move.IsEnPassant(), move.IsCastling()))
    platform::Log("思考エンジンの手が指せません {}", cgGlobal::MoveToString(move));
}

void PieceManager::UpdateThinkingGauge() {
  if (!gaugeEngine) return;
  thinkingObjectActive = isAIThinking;
  if (!thinkingObjectActive) return;
  // The gauge starts full and shrinks: at progress 0.25 the rest is 0.75, and the width is the
  // minimum plus three quarters of the span up to the maximum.
  const float rest = 1.0f - gaugeEngine->GetProgress();
  thinkingGaugeWidth = minThinkingGaugeSize + (maxThinkingGaugeSize - minThinkingGaugeSize) * rest;
}

// --- the ladder ----------------------------------------------------------------------------------

platform::EngineStarter* LadderEngineStarter() {
  // An installed LadderEngines with a null starter is an answer too: it returns null and does not
  // fall through to the platform's engine.
  if (const LadderEngines* installed = platform::Service<LadderEngines>::TryGet()) return installed->starter;
  return platform::CurrentEngineStarter();
}

bool StockfishLevelsAvailable() { return LadderEngineStarter() != nullptr; }

const cgLadderLevel& ChosenLadderLevel() {
  // Without a rating this falls through to Chosen, which then gets MatchMyLevel together with the
  // stored level.
  if (SaveData::CPULadder() == cgLadder::MatchMyLevel) {
    if (const auto rating = LadderLog::Current())
      return cgLadder::Nearest(static_cast<int>(rating->rating), StockfishLevelsAvailable());
  }
  return cgLadder::Chosen(SaveData::CPULadder(), SaveData::CPULevel());
}

std::unique_ptr<cgEngineBase> CreateLadderAI(PieceManager& pm, const cgLadderLevel& level) {
  if (level.UsesStockfish()) {
    // A null starter is accepted: the engine's first request then fails inside and level.row's
    // search answers instead.
    auto e = std::make_unique<cgStockfishEngine>(LadderEngineStarter(), level.stockfishElo, level.row);
    e->MoveMs = cgLadder::StockfishMoveMs;
    e->ShortestSeconds = cgLadder::StockfishShortestSeconds;
    e->ExtraSeconds = cgLadder::StockfishExtraSeconds;
    // The lambda keeps a reference to pm, so the engine must not be asked after pm is gone. The
    // FEN is built at each request, not here.
    e->PositionFen = [&pm] { return FenOf(pm); };
    return e;
  }
  std::unique_ptr<cgEngineBase> e = cgEngineLevel::Create(level.row);
  if (e->isUseTrace) e->SetTraceData(pm.GetTraceData());
  return e;
}

// --- the seam --------------------------------------------------------------------------------------

namespace {

class GameEngineBridge final : public EngineBridge {
 public:
  explicit GameEngineBridge(std::string openingLines) : openingLines_(std::move(openingLines)) {}

  void CreateEngines(PieceManager& pm) override {
    // Must come before any engine is created, because GetTraceData parses this text.
    pm.traceHolder.textAsset = openingLines_;
    if (pm.vsMode == VSMode::EngineVsEngine) {
      // aiEngine plays White with the CPU2 level and aiEngine2 plays Black with the CPU level;
      // MakeMove picks by the same rule.
      pm.aiEngine = pm.CreateAI(SaveData::CPU2Level());
      pm.aiEngine2 = pm.CreateAI(SaveData::CPULevel());
    } else {
      // The choice has to be made before SetCPULevel below: with no rating yet it reads the stored
      // level which that call overwrites.
      const cgLadderLevel& level = ChosenLadderLevel();
      // The game's log and statistics count it under its level of 1..3.
      if (SaveData::CPU() && SaveData::CPULadder() == cgLadder::MatchMyLevel) SaveData::SetCPULevel(level.described);
      // ladderLevel 0 marks a game without a computer side; an engine is created for it all the
      // same.
      pm.ladderLevel = SaveData::CPU() ? level.id : 0;
      pm.aiEngine = CreateLadderAI(pm, level);
    }
    // A plain pointer that owns nothing. It must be set again whenever aiEngine is replaced, and
    // MakeMove moves it to the engine being asked.
    pm.gaugeEngine = pm.aiEngine.get();
    pm.thinkingObjectActive = SaveData::CPU();
  }

  void MakeMove(PieceManager& pm, bool white) override {
    cgEngineBase* engine =
        pm.vsMode == VSMode::EngineVsEngine && !white && pm.aiEngine2 ? pm.aiEngine2.get() : pm.aiEngine.get();
    if (!engine) {
      platform::Log("思考エンジンがありません");
      pm.isAIThinking = false;
      return;
    }
    // Raised before the request: AIEngineCallback lowers it, so raising it afterwards would leave
    // it up if the answer came inside MakeMove.
    pm.isAIThinking = true;
    pm.gaugeEngine = engine;
    engine->MakeMove(*pm.abstractBoard, white,
                     [&pm](const cgSimpleMove& move, cgEngineBase& e) { pm.AIEngineCallback(move, e); });
  }

  void Update(PieceManager& pm) override { pm.UpdateThinkingGauge(); }

 private:
  // Kept for the bridge's whole life, since each CreateEngines call copies it into the traceHolder
  // of the given pm.
  std::string openingLines_;
};

}  // namespace

std::unique_ptr<EngineBridge> MakeEngineBridge(std::string openingLines) {
  return std::make_unique<GameEngineBridge>(std::move(openingLines));
}

std::unique_ptr<EngineBridge> MakeEngineBridge() { return MakeEngineBridge(LoadOpeningLines()); }
