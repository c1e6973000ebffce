// tavelon-cli icon: writes the game's icon as a PNG, drawn by the same picture code as the board.
// The build runs it for each icon size that gets installed.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "platform/render.h"
#include "view/piece_art.h"

int RunIcon(int argc, char** argv) {
  CLI::App app{"Writes the game's icon as a PNG", "tavelon-cli icon"};
  int size = 256;
  std::string out;
  app.add_option("--size", size, "Side in pixels")->check(CLI::Range(8, 1024));
  app.add_option("--out", out, "PNG file to write")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  const auto picture = view_art::MakeIconPicture(size);
  std::string error;
  if (!platform::WritePng(out, picture->Width(), picture->Height(), picture->Pixels(), &error)) {
    std::cerr << "icon: cannot write " << out << ": " << error << "\n";
    return 1;
  }
  return 0;
}
