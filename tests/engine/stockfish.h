#pragma once
// Stockfish as the rules reference: per-move perft counts after a sequence of moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace enginetest {

constexpr const char* kStockfish = "/usr/games/stockfish";

inline bool HaveStockfish() { return access(kStockfish, X_OK) == 0; }

// The moves are test data; anything but long-algebraic letters (and FEN's) is refused before it
// reaches a shell. An empty `fen` is the standard start.
inline std::map<std::string, long> StockfishPerft(const std::string& moves, int depth, const std::string& fen = "") {
  std::map<std::string, long> out;
  if (!std::regex_match(moves, std::regex("[a-h1-8qrbn ]*")) || !std::regex_match(fen, std::regex("[A-Za-z0-9/ -]*"))) {
    ADD_FAILURE() << "unexpected characters in moves or FEN";
    return out;
  }
  char path[] = "/tmp/tavelon-sf-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file";
    return out;
  }
  close(fd);
  {
    std::ofstream cmd(path);
    cmd << "position " << (fen.empty() ? "startpos" : "fen " + fen) << (moves.empty() ? "" : " moves " + moves) << "\n"
        << "go perft " << depth << "\nquit\n";
  }
  const std::string command = std::string(kStockfish) + " < " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start stockfish";
    unlink(path);
    return out;
  }
  const std::regex line("^([a-h][1-8][a-h][1-8][qrbn]?): ([0-9]+)");
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) {
    std::cmatch m;
    if (std::regex_search(buf, m, line)) out[m[1]] = std::stol(m[2]);
  }
  pclose(pipe);
  unlink(path);
  return out;
}

}  // namespace enginetest
