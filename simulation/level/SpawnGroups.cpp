#include "simulation/level/SpawnGroups.h"

#include "engine/math/Random.h"

namespace slugrace {

SpawnableAlternativesSelection::SpawnableAlternativesSelection(const SpawnableAlternatives& s, bool alternative)
    : parentSpawnable(&s), isAlternative(alternative) {
  if (alternative) {
    objectToSpawn = s.alternativeGroup;
    localposition = s.positionAlternative;
    localrotation = s.rotationAlternative;
    localscale = s.alternatveScale;
    sortingOrder = s.alterativeSortingOrder;
    frameAnimOffset = s.alternativeAnimationFrameOffset;
  } else {
    objectToSpawn = s.spawnSuccessGroup;
    localposition = s.position;
    localrotation = s.rotation;
    localscale = s.scale;
    sortingOrder = s.sortingOrder;
    frameAnimOffset = s.animationFrameOffset;
  }
}

std::vector<SpawnableAlternativesSelection> RandomizeGroup(RandomizedAlternatives& group) {
  int n = engine::Random::Range(group.minSpawn, group.maxSpawn + 1);
  std::vector<const SpawnableAlternatives*> working;
  for (const auto& e : group.spawnableElements) working.push_back(&e);
  std::vector<SpawnableAlternativesSelection> result;
  if (working.empty()) return result;

  while (n > 0 && !working.empty()) {
    int total = 0;
    for (const auto* e : working) total += e->weight;
    group.totalWeight = total;
    int r = engine::Random::Range(1, total + 1);
    std::size_t picked = 0;
    bool found = false;
    for (std::size_t i = 0; i < working.size(); ++i) {
      r -= working[i]->weight;
      if (r <= 0) {
        picked = i;
        found = true;
        break;
      }
    }
    if (!found) picked = 0;  // every weight 0: the first one
    if (!working[picked]->spawnSuccessGroup.empty()) result.emplace_back(*working[picked], false);
    working.erase(working.begin() + static_cast<std::ptrdiff_t>(picked));
    --n;
  }
  for (std::size_t i = working.size(); i-- > 0;)
    if (!working[i]->alternativeGroup.empty()) result.emplace_back(*working[i], true);
  return result;
}

}  // namespace slugrace
