#pragma once
// The draw of one spawner group: how many of its weighted elements appear and which, from
// the engine's global generator (seeded with the map seed by the level build).
#include <vector>

#include "engine/math/Vector.h"
#include "model/MLevel.h"

namespace slugrace {

// One placement produced by a draw: the main or the alternative form of an element.
struct SpawnableAlternativesSelection {
  TemplateRef objectToSpawn;
  engine::Vector2 localposition;
  engine::Vector3 localrotation;
  engine::Vector2 localscale{1.0f, 1.0f};
  int sortingOrder = 0;
  int frameAnimOffset = 0;
  const SpawnableAlternatives* parentSpawnable = nullptr;
  bool isAlternative = false;

  SpawnableAlternativesSelection() = default;
  SpawnableAlternativesSelection(const SpawnableAlternatives& spawnable, bool isAlternative);
};

// Main forms in draw order, then the alternative forms of the elements not drawn, from the
// last to the first. Draws: the count, then one per pick. Sets group.totalWeight.
std::vector<SpawnableAlternativesSelection> RandomizeGroup(RandomizedAlternatives& group);

}  // namespace slugrace
