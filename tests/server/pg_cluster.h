/*
 * Finds an installed PostgreSQL, creates a cluster in a temporary folder, starts it on a free
 * local port and hands out addresses for its databases. All the work happens in the constructor,
 * which stops at the first failing step and leaves the reason in why(). Callers must therefore
 * check ok() before they use Url(). The destructor stops the server if it was started and then
 * deletes the folder.
 */
#pragma once
// A throw-away PostgreSQL cluster from Debian's package, started once per test program in a
// temporary folder and removed at its end. PostgreSQL refuses to run as root: as root the cluster
// belongs to the user nobody and its programs run through runuser.
#include <pwd.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace servertest {

class PgCluster {
 public:
  // The static is built on the first call, so a program that never asks for PostgreSQL does not
  // start it, and it is destroyed when the program exits.
  static PgCluster& Shared() {
    static PgCluster cluster;
    return cluster;
  }
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  // postgresql://tavelon@127.0.0.1:PORT/DATABASE
  std::string Url(const std::string& database) const {
    return "postgresql://tavelon@127.0.0.1:" + std::to_string(port_) + "/" + database;
  }

  PgCluster(const PgCluster&) = delete;
  ~PgCluster() {
    // An immediate stop skips the orderly shutdown, which is pointless for data about to be
    // deleted. The -w makes it wait, so the folder is not removed under a running server.
    if (started_) Run(Bin("pg_ctl") + " -D " + dir_ + "/data -m immediate -w stop > /dev/null 2>&1");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

 private:
  PgCluster() {
    std::string bin;
    std::error_code ec;
    if (std::filesystem::exists("/usr/lib/postgresql", ec))
      for (auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
        if (std::filesystem::exists(e.path() / "bin" / "initdb")) bin = (e.path() / "bin").string();
    if (bin.empty()) {
      why_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; scripts/setup installs it)";
      return;
    }
    bin_ = bin;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tavelon-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
      why_ = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      // mkdtemp makes a folder that only its owner may enter; without the change of owner, nobody
      // could not create the cluster in it.
      if (!nobody || chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        why_ = "running as root, and the folder cannot be given to the user nobody";
        return;
      }
      as_ = "runuser -u nobody -- ";
    }
    port_ = FreePort();
    // Trust authentication is why the addresses carry no password. The C locale makes sorting the
    // same on each machine.
    if (Run(Bin("initdb") + " -D " + dir_ + "/data -A trust -U tavelon -E UTF8 --locale=C --no-sync > " + dir_ +
            "/initdb.log 2>&1") != 0) {
      why_ = "initdb failed: " + Slurp(dir_ + "/initdb.log");
      return;
    }
    // The -k puts the Unix socket into the cluster's own folder, so the default socket folder need
    // not be writable.
    const std::string opts = "-p " + std::to_string(port_) + " -k " + dir_ +
                             " -c listen_addresses=127.0.0.1 -c max_connections=300" +
                             // Tests need no crash safety of the cluster itself; the bench measures with it.
                             (std::getenv("TAVELON_PG_FSYNC") ? "" : " -c fsync=off");
    // pg_ctl returns once the server accepts connections, or fails after 120 seconds. The single
    // quotes pass opts on as one argument.
    if (Run(Bin("pg_ctl") + " -D " + dir_ + "/data -l " + dir_ + "/server.log -o '" + opts + "' -w -t 120 start > /dev/null 2>&1") != 0) {
      why_ = "pg_ctl start failed: " + Slurp(dir_ + "/server.log");
      return;
    }
    started_ = ok_ = true;
  }

  // As root this gives "runuser -u nobody -- " and then the program's path; otherwise as_ is empty
  // and the path stands alone.
  std::string Bin(const std::string& name) const { return as_ + bin_ + "/" + name; }
  static int Run(const std::string& command) { return std::system(command.c_str()); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Binding to port 0 makes the system pick a free port, and getsockname reads it back. The socket
  // is closed so that PostgreSQL can bind the port itself.
  static int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    close(s);
    return port;
  }

  bool ok_ = false, started_ = false;
  std::string why_, bin_, dir_, as_;
  int port_ = 0;
};

}  // namespace servertest
