#pragma once
// The game's two uploads to the game server: lesson progress and finished games. Start-up installs
// a GameServerSender as Service<MG::GameServerCalls>; nothing in the game waits for the replies.
#include "mg/server_calls.h"
#include "mg/user.h"

// Field names of the game server's history calls.
class Post {
 public:
  static constexpr const char* GenerateId = "generate_id";
  static constexpr const char* Kifu = "kifu";
  static constexpr const char* Count50 = "count50";
  static constexpr const char* DropType = "drop_type";
  static constexpr const char* Handicap = "handicap";
  static constexpr const char* CpuLevel = "cpu_level";
  static constexpr const char* Result = "result";
  static constexpr const char* PlayTime = "play_time";
  static constexpr const char* PlayCount = "play_count";
  static constexpr const char* PlayOrder = "play_order";
  static constexpr const char* PlayUnique = "play_unique";
  static constexpr const char* Tutorial = "tutorial";
  static constexpr const char* AppVer = "app_ver";
  // The app's version code, sent as "app_ver".
  static constexpr int AppVerCode = 14;
};

namespace MG {

class GameServerSender final : public GameServerCalls {
 public:
  // `user` is the installation's identity (MainManager.User); it must outlive the sender.
  explicit GameServerSender(User& user) : user_(user) {}
  void UpdateTutorial(int tutorial) override;
  void InsertKifu(const FinishedGame& game) override;

 private:
  User& user_;
};

}  // namespace MG
