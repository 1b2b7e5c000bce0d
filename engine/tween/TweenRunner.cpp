/*
 * Drives the default tween manager from the frame loop through one acting runner, held in current:
 * the first to wake claims the slot and later ones stay idle.
 */
#include "engine/tween/TweenRunner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {
TweenRunner* current = nullptr;
}

TweenRunner* TweenRunner::Ensure() {
  if (current) return current;
  GameObject* go = GameObject::Create("[Tweens]");
  DontDestroyOnLoad(go);
  return go->AddComponent<TweenRunner>();
}

void TweenRunner::Awake() {
  if (!current) current = this;
}

void TweenRunner::Update() {
  if (current != this) return;
  TweenManager::Default().Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void TweenRunner::OnDestroy() {
  // A spare runner must not stop the tweens; the acting one kills them uncompleted, so no end
  // values are applied.
  if (current != this) return;
  current = nullptr;
  TweenManager::Default().KillAll();
}

}  // namespace engine
