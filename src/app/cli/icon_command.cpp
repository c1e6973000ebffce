// tavelon-cli icon: writes the game's icon as a PNG, drawn by the same picture code as the board.
// The build runs it for each icon size that gets installed, and for the browser page's icons
// (cmake/Icons.cmake). --background fills its transparent corners, for a home screen (iOS) that
// would show them black.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/charconv.h"
#include "platform/render.h"
#include "view/piece_art.h"

int RunIcon(int argc, char** argv) {
  CLI::App app{"Writes the game's icon as a PNG", "tavelon-cli icon"};
  int size = 256;
  std::string out, background;
  app.add_option("--size", size, "Side in pixels")->check(CLI::Range(8, 1024));
  app.add_option("--out", out, "PNG file to write")->required();
  app.add_option("--background", background, "Opaque backdrop as RRGGBB (default: transparent)")
      ->check([](const std::string& v) {
        return v.size() == 6 && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos
                   ? std::string()
                   : "a colour as six hex digits, RRGGBB";
      });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  const auto picture = view_art::MakeIconPicture(size);
  if (!background.empty()) {
    const uint32_t rgb = platform::WholeNumber<uint32_t>(background, 16).value_or(0);
    const int bg[3] = {static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff), static_cast<int>(rgb & 0xff)};
    std::vector<uint8_t>& px = picture->Pixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const int a = px[i + 3];
      for (int k = 0; k < 3; ++k) px[i + k] = static_cast<uint8_t>((px[i + k] * a + bg[k] * (255 - a) + 127) / 255);
      px[i + 3] = 255;
    }
  }
  std::string error;
  if (!platform::WritePng(out, picture->Width(), picture->Height(), picture->Pixels(), &error)) {
    std::cerr << "icon: cannot write " << out << ": " << error << "\n";
    return 1;
  }
  return 0;
}
