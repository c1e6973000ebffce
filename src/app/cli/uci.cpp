// Placeholder until the UCI mode over the game's rules lands.
#include <iostream>

int RunUci(std::istream&, std::ostream& out) {
  out << "info string the UCI mode is not built yet\n";
  return 1;
}
