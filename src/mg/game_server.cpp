/*
 * Posts lesson progress and finished games as lists that alternate field name and value. Each
 * request carries the installation's id, read from the shared user at the moment of sending, and
 * the app's version code. Both actions are null, so neither a reply nor a failure comes back to
 * the game.
 */
#include "mg/game_server.h"

#include "mg/json/json_controller.h"
#include "mg/url.h"

namespace MG {

void GameServerSender::UpdateTutorial(int tutorial) {
  Json::JsonController<Json::JsonBase>(URL::UpdateTutorial(), nullptr, nullptr,
                                       {Post::GenerateId, user_.GenerateId(), Post::Tutorial,
                                        tutorial, Post::AppVer, Post::AppVerCode});
}

void GameServerSender::InsertKifu(const FinishedGame& game) {
  // Names and values must stay paired in this list: leaving one out would shift those after it.
  Json::JsonController<Json::JsonBase>(
      URL::InsertKifu(), nullptr, nullptr,
      {Post::GenerateId, user_.GenerateId(), Post::Kifu, game.kifu, Post::Count50, game.count50,
       Post::DropType, game.dropType, Post::Handicap, game.handicap, Post::CpuLevel, game.cpuLevel,
       Post::Result, game.result, Post::PlayTime, game.playTime, Post::PlayCount, game.playCount,
       Post::PlayOrder, game.playOrder, Post::PlayUnique, game.playUnique, Post::AppVer,
       Post::AppVerCode});
}

}  // namespace MG
