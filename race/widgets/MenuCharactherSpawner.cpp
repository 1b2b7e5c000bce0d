/*
 * Keeps clones crossing the menu's background, with one timer deciding when the next sets out.
 * Start caches the colours and sets the first spawn time, Update compares that time with the clock
 * and calls Spawn, and Spawn clones a template, tweens it to the far side and destroys it on
 * arrival. nextCharIndex lasts from one Spawn to the next, so templates are taken in turn.
 */
#include "race/widgets/MenuCharactherSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/SceneRendering.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "model/GameData.h"
#include "race/widgets/BeatWidgets.h"

namespace slugrace {

void MenuCharactherSpawner::Start() {
  transform()->SetLocalScale({2, 2, 2});
  colors.clear();
  if (GameData::IsLoaded())
    for (const auto& c : GameData::GetColors()) colors.push_back(c.color);
  if (preWarm) {
    for (const PreWarmSpawn& s : PreWarmSpawns(maxSpawnTime, maxMovementTime, startingCharX, endCharX))
      Spawn(s.x, s.moveTime);
    nextSpawnTime = engine::Time::time() + firstSpawnTime;
  } else {
    nextSpawnTime = engine::Time::time();
  }
}

void MenuCharactherSpawner::Update() {
  if (engine::Time::time() < nextSpawnTime) return;
  Spawn(startingCharX, engine::Random::Range(minMovementTime, maxMovementTime));
  nextSpawnTime = engine::Time::time() + engine::Random::Range(minSpawnTime, maxSpawnTime);
}

engine::GameObject* MenuCharactherSpawner::Spawn(float x, float moveTime) {
  if (characters.empty()) return nullptr;
  if (nextCharIndex < 0 || nextCharIndex >= static_cast<int>(characters.size())) nextCharIndex = 0;
  const engine::ObjectTemplate* original = characters[static_cast<std::size_t>(nextCharIndex)];
  // Moves on before the null check, so an empty entry costs one turn and the next call tries its
  // neighbour; three templates go 0, 1, 2, 0.
  nextCharIndex = (nextCharIndex + 1) % static_cast<int>(characters.size());
  if (!original) return nullptr;
  engine::GameObject* character = engine::Instantiate(*original, transform());
  character->transform()->SetLocalPosition({x, YPosition, 0});
  character->transform()->SetLocalEulerAngles({0, 0, 0});
  engine::TweenRunner::Ensure();
  // The tween drives world x, so the local end is converted once here. With Start's scale of 2, no
  // rotation and an unscaled parent, endCharX 15 lies 30 units from the spawner's own x.
  const float endWorldX = transform()->TransformPoint({endCharX, YPosition, 0}).x;
  engine::Ref<engine::GameObject> ref(character);
  engine::Transform* t = character->transform();
  auto move = engine::tweens::To<float>([t] { return t->position().x; },
                                        [t](float x) {
                                          engine::Vector3 p = t->position();
                                          p.x = x;
                                          t->SetPosition(p);
                                        },
                                        endWorldX, moveTime);
  // The getter and setter hold a raw Transform pointer, so the link ties the tween to the clone
  // still being there.
  move->SetEase(engine::Ease::Linear).SetLink([ref] { return ref.get() != nullptr; }).OnComplete([ref] {
    if (engine::GameObject* g = ref.get()) engine::Destroy(g);
  });
  if (randomizeColor && !colors.empty()) {
    if (auto* sprite = character->GetComponentInChildren<engine::SpriteRenderer>())
      sprite->color = colors[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
  }
  return character;
}

}  // namespace slugrace
