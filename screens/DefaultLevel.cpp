/*
 * Changes scene through the game manager when there is one, and otherwise loads the scene
 * directly.
 */
#include "screens/DefaultLevel.h"

#include "engine/core/Scene.h"
#include "shell/GameManager.h"

namespace slugrace {

void DefaultLevel::ChangeLevel(std::string_view newLevel) {
  if (GameManager* gm = GameManager::Instance()) gm->ChangeSceneNoTransition(newLevel);
  else engine::SceneManager::LoadScene(newLevel);
}

}  // namespace slugrace
