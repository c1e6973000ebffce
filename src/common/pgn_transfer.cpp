/*
 * Sends exported PGN to the clipboard and to a download offer or file, and works through queued
 * imports in slices on the main frame loop. QueuePgnImport adds the work and registers the
 * per-frame update; RunPgnImports steps one import at a time, pasted texts before files, and
 * Finish unregisters the update and reports. The import functions share one static queue without
 * locking, so they belong on the frame loop's thread.
 */
#include "common/pgn_transfer.h"

#include <chrono>
#include <deque>
#include <memory>
#include <utility>

#include "common/localization.h"
#include "common/pgn_text.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/service.h"

using namespace platform;

namespace {

// A notice lists so many refused games at most; a large file's long tail is counted.
constexpr size_t NoticeLines = 12;

// Replaces only the first occurrence of each key; a key the line lacks is passed over, so callers
// may offer more fields than a text uses.
std::string Filled(std::string line, const std::vector<std::pair<std::string_view, std::string>>& fields) {
  for (const auto& [key, value] : fields) {
    if (const size_t at = line.find(key); at != std::string::npos) line.replace(at, key.size(), value);
  }
  return line;
}

// `now` is the import in progress, null between two. `notice` gathers the text of all imports in
// the run, while `brief` is overwritten by each and ends up with the last.
struct ImportQueue {
  std::deque<std::string> files;
  std::deque<std::string> texts;
  std::unique_ptr<PgnImport> now;
  std::string notice, brief;
  bool running = false;
  FrameLoop::UpdateId update = 0;  // runs the imports once per frame while there are any
  PgnImportHooks hooks;
};

ImportQueue& Imports() {
  static ImportQueue q;
  return q;
}

// A frame's share: a few milliseconds, and never more games than a frame can count through.
constexpr auto SliceTime = std::chrono::milliseconds(8);
// The clock is read between steps, not between games. At 4 games a step, the cap of 400 allows 100
// steps a frame.
constexpr int GamesPerStep = 4;
constexpr int GamesPerFrame = 400;

// All state is cleared before the hook runs, because a hook that queues another import sets
// `running` and `update` anew, and clearing afterwards would wipe them.
void Finish(ImportQueue& q) {
  const std::string notice = std::move(q.notice), brief = std::move(q.brief);
  q.notice.clear(), q.brief.clear();
  q.running = false;
  FrameLoop::Main().RemoveUpdate(q.update);
  q.update = 0;
  // A copy: the hook may queue the next import, which replaces the hooks.
  const auto done = q.hooks.done;
  if (done) done(notice, brief);
}

}  // namespace

// A problem with the whole text replaces the list and the summary. With 14 refused games, 12 are
// listed and the "more" line counts 2.
std::string PgnImportNotice(const PgnImportResult& r) {
  std::string text;
  if (r.textProblem) return PgnProblemText(*r.textProblem);
  for (size_t i = 0; i < r.refused.size() && i < NoticeLines; ++i) text += PgnProblemText(r.refused[i]) + "\n";
  if (r.refused.size() > NoticeLines) {
    std::string more = Localization::GetText("pgn.more");
    if (const size_t at = more.find("{n}"); at != std::string::npos)
      more.replace(at, 3, std::to_string(r.refused.size() - NoticeLines));
    text += more + "\n";
  }
  return text + PgnImportSummary(r);
}

std::string ExportPgnText(const std::string& text, std::string_view what, const std::vector<PgnProblem>& skipped) {
  std::string notice;
  for (const PgnProblem& p : skipped) notice += PgnProblemText(p) + "\n";
  const std::string path = PgnExportPath(what);
  // Copied before the offer or the write, so the clipboard has the text even if that step fails.
  CurrentClipboard().SetText(text);
  if (FileOffer* offer = Service<FileOffer>::TryGet()) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::string why;
    const bool ok = offer->Offer(name, text, "application/x-chess-pgn", &why);
    if (!ok) Log("PGN export: {}", why);
    return notice + Filled(Localization::GetText(ok ? "kifu.offered" : "kifu.exportFailed"),
                           {{"{name}", name}, {"{detail}", why}});
  }
  const FileWriteResult w = WriteTextFile(path, text);
  if (!w.ok()) Log("PGN export: {}", w.message);
  return notice + Filled(Localization::GetText(w.ok() ? "kifu.exported" : "kifu.exportFailed"),
                         {{"{path}", path}, {"{detail}", w.message}});
}

void RunPgnImports() {
  ImportQueue& q = Imports();
  if (!q.running) return;
  const auto start = std::chrono::steady_clock::now();
  for (int games = 0;; games += GamesPerStep) {
    if (!q.now) {
      if (!q.texts.empty()) {
        q.now = std::make_unique<PgnImport>(std::move(q.texts.front()));
        q.texts.pop_front();
      } else if (!q.files.empty()) {
        q.now = StartPgnFileImport(q.files.front());
        q.files.pop_front();
      } else {
        Finish(q);
        return;
      }
    }
    if (!q.now->Step(GamesPerStep)) {
      const PgnImportResult& r = q.now->Result();
      q.notice += (q.notice.empty() ? "" : "\n") + PgnImportNotice(r);
      q.brief = r.textProblem ? PgnProblemText(*r.textProblem) : PgnImportSummary(r);
      q.now.reset();
      // Skips the limit check below, so the loop goes on to the next import or to Finish. The
      // break is thus reached only with `now` set, which the progress call after the loop relies
      // on.
      continue;
    }
    if (games + GamesPerStep >= GamesPerFrame || std::chrono::steady_clock::now() - start >= SliceTime) break;
  }
  if (q.hooks.progress) q.hooks.progress(q.now->Progress(), q.now->Result().imported);
}

bool PgnImportRunning() { return Imports().running; }

// A non-empty `path` wins and `text` is then ignored.
void QueuePgnImport(std::string text, std::string path, PgnImportHooks hooks) {
  ImportQueue& q = Imports();
  q.hooks = std::move(hooks);
  if (!path.empty()) q.files.push_back(std::move(path));
  else q.texts.push_back(std::move(text));
  if (!q.running) q.update = FrameLoop::Main().AddUpdate([] { RunPgnImports(); });
  // Must be set before the call below, which returns at once when nothing is running. That call
  // may already finish the work, so `done` can run before this function returns.
  q.running = true;
  RunPgnImports();
}
