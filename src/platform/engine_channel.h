#pragma once
// A chess engine spoken to a line at a time (UCI): a child process on the desktop, a worker in the
// browser. Nothing here waits: Send queues, Poll moves what the pipes hold once per frame.
//
//   auto e = platform::StartEngineProcess(platform::FindEngineProgram(""));
//   e->Send("uci");
//   ... every frame: std::vector<std::string> lines; if (!e->Poll(lines)) show e->Problem();
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EngineChannel {
 public:
  virtual ~EngineChannel() = default;  // stops the engine
  // Queues one line (a newline is added); written as the engine takes it.
  virtual void Send(std::string_view line) = 0;
  // Writes what is queued and appends the whole lines that arrived, without waiting. False once the
  // engine has ended: it exited, was killed, or wrote what is no text; Problem() says which.
  virtual bool Poll(std::vector<std::string>& lines) = 0;
  // Why the engine ended, in English for the log and the screen; empty while it runs.
  virtual const std::string& Problem() const = 0;
  // While the engine's files are still on their way (the browser fetches them at first use), no
  // answer counts as late.
  virtual bool Starting() const { return false; }
};

// Starts the engine; never null. One that cannot be started is ended at once with a problem.
class EngineStarter {
 public:
  virtual ~EngineStarter() = default;
  virtual std::unique_ptr<EngineChannel> Start() = 0;
};

// Lines longer than this are not UCI: the engine is ended as writing junk.
constexpr size_t MaxEngineLineBytes = 64 * 1024;

// The desktop engine program: `setting` when given (a path, or a name on PATH), else "stockfish"
// on PATH, else /usr/games/stockfish (Debian's place, often not on PATH). Empty when none is found.
std::string FindEngineProgram(std::string_view setting);

// Runs `program` with `args` as a child process, its standard input and output on a pipe of
// ours (its standard error goes nowhere).
std::unique_ptr<EngineChannel> StartEngineProcess(const std::string& program,
                                                  const std::vector<std::string>& args = {});

// The starter of the platform: Service<EngineStarter> when one is installed, else (on the desktop)
// the program FindEngineProgram gives for the setting TAVELON_STOCKFISH, or none; in the browser,
// Stockfish's WebAssembly build in a worker, or none once it could not be loaded.
EngineStarter* CurrentEngineStarter();

// Whether the platform's engine is the browser's worker (what the player is told differs: a
// browser has nothing to install).
bool EngineRunsInBrowser();

}  // namespace platform
