#pragma once
// Characters walking across the menu's background: clones of a few templates, each crossing
// from one side to the other in its own time, some already on the way when the menu opens.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {
class ObjectTemplate;
}

namespace slugrace {

class MenuCharactherSpawner : public engine::Component {
 public:
  std::vector<const engine::ObjectTemplate*> characters;
  float minSpawnTime = 0.3f;
  float maxSpawnTime = 3.0f;
  float minMovementTime = 1.0f;
  float maxMovementTime = 5.0f;
  float startingCharX = -15.0f;
  float endCharX = 15.0f;
  bool randomizeColor = false;
  float YPosition = 0.0f;
  bool preWarm = false;
  float firstSpawnTime = 0.0f;

  float nextSpawnTime = 0.0f;
  int nextCharIndex = 0;
  std::vector<engine::Color> colors;

  // Clones the next template at x, moving to endCharX in moveTime seconds; null without templates.
  engine::GameObject* Spawn(float x, float moveTime);

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace slugrace
