// The browser's engine: Stockfish's WebAssembly build in a Web Worker, behind the same channel the
// desktop's child process has. The worker and its files are the page's (engine.js); this side
// hands it lines and takes what arrived once per frame, never waiting.
#include <emscripten.h>

#include <cstdlib>

#include "platform/engine_channel.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/split.h"

namespace platform {
namespace {

EM_JS(int, tavelon_engine_available, (), {
  return window.tavelonEngine && window.tavelonEngine.available() ? 1 : 0;
});

EM_JS(char*, tavelon_engine_failed, (), {
  return allocateUTF8(window.tavelonEngine ? window.tavelonEngine.failed() : 'engine.js is missing');
});

// This and the calls below use window.tavelonEngine unchecked; CurrentEngineStarter hands out the
// starter only after tavelon_engine_available has returned 1.
EM_JS(int, tavelon_engine_start, (), { return window.tavelonEngine.start(); });

EM_JS(void, tavelon_engine_send, (int id, const char* line), { window.tavelonEngine.send(id, UTF8ToString(line)); });

EM_JS(char*, tavelon_engine_take, (int id), { return allocateUTF8(window.tavelonEngine.take(id)); });

EM_JS(char*, tavelon_engine_problem, (int id), { return allocateUTF8(window.tavelonEngine.problem(id)); });

EM_JS(int, tavelon_engine_starting, (int id), { return window.tavelonEngine.starting(id) ? 1 : 0; });

EM_JS(void, tavelon_engine_stop, (int id), { window.tavelonEngine.stop(id); });

// Takes over a string made by allocateUTF8, which lies on the malloc heap: copied first, then
// freed. A null gives an empty string.
std::string Taken(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

class WorkerChannel : public EngineChannel {
 public:
  WorkerChannel() : id_(tavelon_engine_start()) {}
  ~WorkerChannel() override { tavelon_engine_stop(id_); }

  void Send(std::string_view line) override {
    // Nothing clears problem_, so after the first problem the channel stays dead: sends are
    // dropped and Poll returns false without asking the worker.
    if (!problem_.empty()) return;
    tavelon_engine_send(id_, std::string(line).c_str());
  }

  bool Poll(std::vector<std::string>& lines) override {
    if (!problem_.empty()) return false;
    // Chunks may end inside a line: "ab\ncd" yields "ab" and leaves "cd" in pending_ for the next
    // call.
    pending_ += Taken(tavelon_engine_take(id_));
    size_t start = 0;
    for (size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.emplace_back(pending_, start, nl - start);
    pending_.erase(0, start);
    // Finished lines are erased by now, so the limit is on the unfinished tail alone; it stops
    // output without newlines from piling up.
    if (pending_.size() > MaxEngineLineBytes) {
      problem_ = "the engine wrote a line too long to be UCI";
      return false;
    }
    // Asked for after the lines are taken, so a call can return false and still have delivered the
    // engine's last words.
    problem_ = Taken(tavelon_engine_problem(id_));
    return problem_.empty();
  }

  const std::string& Problem() const override { return problem_; }
  bool Starting() const override { return problem_.empty() && tavelon_engine_starting(id_); }

 private:
  int id_;
  std::string pending_, problem_;
};

class WorkerStarter : public EngineStarter {
 public:
  std::unique_ptr<EngineChannel> Start() override { return std::make_unique<WorkerChannel>(); }
};

}  // namespace

std::string FindEngineProgram(std::string_view) { return ""; }

// A registered service wins. Otherwise availability is asked on every call, while the reason for
// its lack is logged once. Null means there is no engine.
EngineStarter* CurrentEngineStarter() {
  if (EngineStarter* s = Service<EngineStarter>::TryGet()) return s;
  static WorkerStarter worker;
  static bool told = false;
  if (tavelon_engine_available()) return &worker;
  if (!told) {
    told = true;
    Log("engine: no analysis engine in this browser ({})", Taken(tavelon_engine_failed()));
  }
  return nullptr;
}

bool EngineRunsInBrowser() { return true; }

}  // namespace platform
