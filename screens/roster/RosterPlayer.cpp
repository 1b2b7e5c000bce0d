/*
 * Without a GameManager, Player gives null and Offline gives true, so callers need no check of
 * their own.
 */
#include "screens/roster/RosterPlayer.h"

#include "shell/GameManager.h"

namespace slugrace::roster {

PlayerManager* Player() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->CurrentPlayer() : nullptr;
}

bool Offline() {
  GameManager* gm = GameManager::Instance();
  return !gm || gm->IsPlayingOffline();
}

}  // namespace slugrace::roster
