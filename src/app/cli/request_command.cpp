// Placeholder until the request client lands.
#include <iostream>

int RunRequest(int, char**) {
  std::cerr << "request: the request client is not built yet\n";
  return 1;
}
