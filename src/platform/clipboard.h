#pragma once
// The system clipboard (text only) and files dropped on the window.
//
//   platform::Service<platform::Clipboard>::TryGet()->SetText(pgn);
//   for (const std::string& path : platform::TakeDroppedFiles()) ...
//
// The SDL backend serves the desktop clipboard; headless runs and tests keep it in memory.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // False when the clipboard would not take the text.
  virtual bool SetText(std::string_view text) = 0;
  // "" when it holds no text.
  virtual std::string GetText() = 0;
  // The text as it is now, given to `done`: at once here, later where reading is asked of a
  // browser. No text and the reason when the clipboard was refused to the game.
  using ReadDone = std::function<void(std::optional<std::string> text, std::string refused)>;
  virtual void ReadText(ReadDone done) { done(GetText(), {}); }
};

class MemoryClipboard : public Clipboard {
 public:
  bool SetText(std::string_view text) override {
    text_ = std::string(text);
    return true;
  }
  std::string GetText() override { return text_; }

 private:
  std::string text_;
};

// The clipboard installed with Service<Clipboard>, else one in memory for the run.
Clipboard& CurrentClipboard();

// Paths of files dropped on the window (or named on the command line), oldest first; taking them
// empties the queue.
void QueueDroppedFile(std::string path);
std::vector<std::string> TakeDroppedFiles();
// Whether dropped files wait to be taken.
bool DroppedFilesWaiting();

}  // namespace platform
