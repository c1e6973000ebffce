// tavelon-server: the game server, its storage and its console in one program.
//   tavelon-server [--data DIR | --database postgresql://...] [--listen 127.0.0.1:8470]
//   tavelon-server migrate [--data DIR | --database ...]
//   tavelon-server set-password [--data DIR | --database ...]   (the password on standard input)
#include <CLI/CLI.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "server/crypto.h"
#include "server/game_server.h"
#include "server/schema.h"
#include "server/sql.h"
#include "server/storage.h"

namespace {

// Which database to use. The main command and both subcommands are bound to one shared object, so
// the options work before or after the subcommand's name. An empty database means SQLite in the
// data folder.
struct Where {
  std::string data = "tavelon-server-data";
  std::string database;
};

// CLI11 keeps references to the fields and fills them while parsing, so w has to outlive the
// parse.
void AddWhere(CLI::App& app, Where& w) {
  app.add_option("--data", w.data, "Folder of the SQLite database (made when missing)");
  app.add_option("--database", w.database, "A PostgreSQL connection address (postgresql://...) instead of SQLite");
}

// The address alone picks the engine. The pool gets a function that opens a connection, and that
// function owns a copy of the address or path because it outlives this call.
std::unique_ptr<server::SqlPool> OpenPool(const Where& w) {
  if (w.database.starts_with("postgresql://") || w.database.starts_with("postgres://")) {
    const std::string info = w.database;
    return std::make_unique<server::SqlPool>([info] { return server::OpenPostgres(info); },
                                             server::SqlEngine::Postgres);
  }
  // A mistyped address stops here instead of quietly falling back to a local SQLite database.
  if (!w.database.empty()) throw server::SqlError("--database takes a postgresql:// address");
  std::error_code ec;
  // An existing folder is no error, and missing parents are made too.
  std::filesystem::create_directories(w.data, ec);
  if (ec) throw server::SqlError("cannot make the data folder " + w.data + ": " + ec.message());
  ::chmod(w.data.c_str(), 0700);
  const std::string path = (std::filesystem::path(w.data) / "tavelon-server.sqlite3").string();
  return std::make_unique<server::SqlPool>([path] { return server::OpenSqlite(path); }, server::SqlEngine::Sqlite);
}

// Splits at the last colon, so a host may hold colons itself: "[::1]:8470" gives "[::1]" and 8470.
// On false, o may already be partly changed, so the caller must not go on with it.
bool ParseListen(const std::string& listen, server::ServerOptions& o) {
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  o.host = listen.substr(0, colon);
  try {
    size_t used = 0;
    o.port = std::stoi(listen.substr(colon + 1), &used);
    if (used != listen.size() - colon - 1 || o.port < 0 || o.port > 65535) return false;
  } catch (...) {
    return false;
  }
  return true;
}

// A line of standard input, not echoed when it is a terminal.
std::string ReadSecretLine(const char* prompt) {
  const bool tty = isatty(STDIN_FILENO);
  termios old{};
  if (tty) {
    // The prompt goes to standard error, which keeps it out of redirected output; piped input gets
    // none.
    std::cerr << prompt << std::flush;
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The Enter that ended the line was not echoed either, so the cursor is still behind the
    // prompt.
    std::cerr << "\n";
  }
  // getline drops only the "\n"; a "\r" from a Windows line ending would otherwise become part of
  // the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

// Exit codes: 0 for success, 2 for a bad --listen, 1 for a failure while starting or running;
// CLI11 chooses its own for other bad options.
int main(int argc, char** argv) {
  CLI::App app{"The Tavelon Chess game server, its storage and its console", "tavelon-server"};
  Where where;
  AddWhere(app, where);
  std::string listen = "127.0.0.1:8470";
  server::ServerOptions options;
  std::string reportsDatabase;
  app.add_option("--reports-database", reportsDatabase,
                 "A PostgreSQL read replica (postgresql://...) for the console's reports and game browser");
  app.add_option("--listen", listen, "Address and port to serve on (TLS comes from a reverse proxy in front)");
  app.add_option("--rate-limit", options.ratePerSecond, "Requests per second per client address (0: no limit)");
  app.add_option("--threads", options.threads, "Requests served at once")->check(CLI::Range(1, 512));
  app.add_option("--max-body", options.maxBody, "Largest request body in bytes")->check(CLI::Range(1024, 64 << 20));
  app.add_flag("--secure-cookie", options.secureCookie, "Mark the console's cookie Secure (behind a TLS proxy)");
  CLI::App* migrate = app.add_subcommand("migrate", "Apply the schema's migrations and exit");
  AddWhere(*migrate, where);
  CLI::App* setPassword = app.add_subcommand("set-password", "Set the console's password (read from standard input)");
  AddWhere(*setPassword, where);
  try {
    // --help arrives as an exception too, and app.exit prints the text and returns 0 for it.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  // libsodium must be initialised before the password hashing below.
  if (!server::CryptoInit()) {
    std::cerr << "tavelon-server: libsodium did not start\n";
    return 1;
  }
  if (!ParseListen(listen, options)) {
    std::cerr << "tavelon-server: --listen takes HOST:PORT, e.g. 127.0.0.1:8470\n";
    return 2;
  }

  try {
    std::unique_ptr<server::SqlPool> pool = OpenPool(where);
    server::Storage storage(*pool);
    // Runs for serving and set-password as well, so both find the current schema; the migrate
    // command only adds the report and the exit.
    const std::vector<int> applied = storage.Migrate();
    for (int v : applied) server::LogEvent("info", "migration applied", {{"version", v}});
    if (*migrate) {
      std::cout << "schema version " << storage.SchemaVersion() << " (" << applied.size() << " applied now)\n";
      return 0;
    }
    if (*setPassword) {
      const std::string password = ReadSecretLine("Console password: ");
      // An empty or closed standard input gives "" and ends here too, before anything is stored.
      if (password.size() < 8) {
        std::cerr << "tavelon-server: the password needs at least 8 characters; nothing was changed\n";
        return 1;
      }
      const std::string hash = server::HashPassword(password);
      if (hash.empty()) {
        std::cerr << "tavelon-server: the password could not be hashed; nothing was changed\n";
        return 1;
      }
      storage.SetConsolePasswordHash(hash);
      std::cout << "console password set\n";
      return 0;
    }

    // SIGINT and SIGTERM end the serving; the requests in flight are answered first.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server's threads are made, because they inherit the mask; a thread
    // without it could take the signal and end the process at once. The password prompt is already
    // behind us, so Ctrl+C still works there.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // server.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<server::SqlPool> replicaPool;
    std::unique_ptr<server::Storage> replica;
    if (!reportsDatabase.empty()) {
      // The address is not empty here, so OpenPool either takes it as PostgreSQL or throws. No
      // migration runs on a read replica: its schema arrives by replication.
      replicaPool = OpenPool(Where{where.data, reportsDatabase});
      replica = std::make_unique<server::Storage>(*replicaPool);
    }
    server::GameServer http(storage, options, replica.get());
    // Has to come before the waiter starts: returning with an unjoined thread would terminate the
    // program. It also settles the port reported below.
    if (!http.Bind()) return 1;
    std::thread waiter([&] {
      int sig = 0;
      // Waiting in an ordinary thread allows logging and Stop(), which a signal handler could not
      // safely call.
      sigwait(&stopSignals, &sig);
      server::LogEvent("info", "stopping", {{"signal", sig}});
      http.Stop();
    });
    server::LogEvent("info", "listening",
                     {{"address", "http://" + options.host + ":" + std::to_string(http.Port())},
                      {"engine", storage.Engine() == server::SqlEngine::Sqlite ? "sqlite" : "postgresql"}});
    // The line scripts and tests wait for.
    std::cout << "tavelon-server listening on http://" << options.host << ":" << http.Port() << std::endl;
    http.Run();
    // Stopped by a signal, or the listener failed: either way the waiter must end.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses http and stopSignals by reference, so it must finish before they are
    // destroyed.
    waiter.join();
    server::LogEvent("info", "stopped");
    return 0;
  } catch (const std::exception& e) {
    server::LogEvent("error", "cannot start", {{"why", e.what()}});
    std::cerr << "tavelon-server: " << e.what() << "\n";
    return 1;
  }
}
