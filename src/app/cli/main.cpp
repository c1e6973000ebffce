// tavelon-cli: headless tools over the game's own code. Without arguments it speaks UCI.
#include <cstring>
#include <iostream>

// Chooses a tool by the first argument and passes on the arguments from that word onwards, so the
// tool's name stands where its parser expects the program name. The chosen tool's return value
// becomes the exit status.
int RunUci(std::istream& in, std::ostream& out);
int RunRequest(int argc, char** argv);
int RunIcon(int argc, char** argv);
int RunPgnExport(int argc, char** argv);
int RunPgnImport(int argc, char** argv);
int RunReview(int argc, char** argv);

int main(int argc, char** argv) {
  // For `tavelon-cli icon --size 64`, argc 4 becomes 3 and argv[0] becomes "icon".
  if (argc > 1 && std::strcmp(argv[1], "request") == 0) return RunRequest(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "icon") == 0) return RunIcon(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "pgn-export") == 0) return RunPgnExport(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "pgn-import") == 0) return RunPgnImport(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "review") == 0) return RunReview(argc - 1, argv + 1);
  // A missing argument and the word `uci` both fail this test and reach the UCI loop below; other
  // words print the usage and exit with 2.
  if (argc > 1 && std::strcmp(argv[1], "uci") != 0) {
    std::cerr << "usage: tavelon-cli            (UCI on standard input)\n"
                 "       tavelon-cli request --url URL [--field KEY=VALUE ...] [--timeout SECONDS]\n"
                 "       tavelon-cli icon --size N --out FILE.png\n"
                 "       tavelon-cli pgn-export --data-dir DIR\n"
                 "       tavelon-cli pgn-import --data-dir DIR FILE\n"
                 "       tavelon-cli review FILE.pgn [--engine PROGRAM] [--nodes N] [--language English|Japanese]\n";
    return 2;
  }
  return RunUci(std::cin, std::cout);
}
