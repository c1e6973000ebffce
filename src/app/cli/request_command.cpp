// tavelon-cli request: one request through the game's request client, stepped headless.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mg/json/json_controller.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"

int RunRequest(int argc, char** argv) {
  CLI::App app{"Sends one request through the game's request client", "tavelon-cli request"};
  std::string url;
  std::vector<std::string> fields;
  // Starting from the client's own default means a run without --timeout waits as long as the
  // client would by itself.
  double timeout = MG::Json::JsonController<MG::Json::JsonBase>::DefaultTimeLimit;
  app.add_option("--url", url, "Address of the request")->required();
  app.add_option("--field", fields, "A form field KEY=VALUE (repeatable; makes the request a POST)");
  app.add_option("--timeout", timeout, "Time limit in seconds; 0 waits for ever")
      ->check(CLI::NonNegativeNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help as a ParseError; exit() prints the fitting text and gives 0 for
    // help, non-zero for a real mistake.
    return app.exit(e);
  }

  MG::Json::Parameters parameter;
  for (const std::string& f : fields) {
    // The first '=' splits the field, so "a=b=c" becomes key "a" with value "b=c" and "a=" sends
    // an empty value. "=b" has no key and is refused.
    const auto eq = f.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "request: --field wants KEY=VALUE, got \"" << f << "\"\n";
      return 2;
    }
    // Keys and values alternate in one flat list, so these two appends must stay together and in
    // this order.
    parameter.emplace_back(f.substr(0, eq));
    parameter.emplace_back(f.substr(eq + 1));
  }
  if (url.empty()) {
    std::cerr << "request: the address is empty, nothing was sent\n";
    return 2;
  }

  // Whatever the request touches stays in memory: never the player's own store.
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeService(store.get());

  // An empty limit, not 0, is what tells the client to wait for ever.
  std::optional<float> limit;
  if (timeout > 0) limit = static_cast<float>(timeout);
  MG::Json::JsonController<MG::Json::JsonBase> request(url, limit, nullptr, nullptr,
                                                       std::move(parameter));
  platform::HeadlessLoop loop;
  // This loop has no limit of its own: it runs until the request reports that it is complete. The
  // short sleep keeps the wait from using a whole processor core.
  while (!request.IsComplete()) {
    loop.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::cout << "status: " << MG::Json::JsonConnectionStatusName(request.CurrentStatus()) << "\n"
            << request.Log() << "\n";
  // Exit status 0 means success and 1 any other end of the request; 2 was used above for arguments
  // refused before sending.
  return request.CurrentStatus() == MG::Json::JsonConnectionStatus::Success ? 0 : 1;
}
