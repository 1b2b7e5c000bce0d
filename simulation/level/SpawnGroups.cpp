/*
 * Turns a spawner group into a list of placements by weighted drawing without replacement. Each
 * pick leaves the working list, and what remains at the end supplies the alternative forms. The
 * order of random draws matters, since the same seed must give the same level.
 */
#include "simulation/level/SpawnGroups.h"

#include <algorithm>
#include <limits>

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

namespace {
// Validated levels stay far below these; built-in or test groups must not overflow either.
// For every sum that fits an int the draws are the same as with plain int arithmetic.
int ClampToInt(long long v) {
  // Stopping one short of the int maximum leaves room for the total + 1 below.
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min() + 1LL,
                                                std::numeric_limits<int>::max() - 1LL));
}
}  // namespace

std::vector<SpawnableAlternativesSelection> RandomizeGroup(RandomizedAlternatives& group) {
  int n = engine::Random::Range(group.minSpawn, ClampToInt(static_cast<long long>(group.maxSpawn) + 1));
  std::vector<const SpawnableAlternatives*> working;
  for (const auto& e : group.spawnableElements) working.push_back(&e);
  std::vector<SpawnableAlternativesSelection> result;
  // The count has been drawn by now, so even an empty group uses up one draw.
  if (working.empty()) return result;

  while (n > 0 && !working.empty()) {
    long long sum = 0;
    for (const auto* e : working) sum += e->weight;
    const int total = ClampToInt(sum);
    group.totalWeight = total;
    long long r = engine::Random::Range(1, total + 1);
    std::size_t picked = 0;
    bool found = false;
    for (std::size_t i = 0; i < working.size(); ++i) {
      // With weights 2 and 3 and r = 3, the first subtraction leaves 1 and the second -2, so the
      // second element is picked.
      r -= working[i]->weight;
      if (r <= 0) {
        picked = i;
        found = true;
        break;
      }
    }
    if (!found) picked = 0;  // every weight 0: the first one
    // An element without a main template still uses up its pick and gets no alternative. The
    // results point into group.spawnableElements, so that vector must outlive them unchanged.
    if (!working[picked]->spawnSuccessGroup.empty()) result.emplace_back(*working[picked], false);
    working.erase(working.begin() + static_cast<std::ptrdiff_t>(picked));
    --n;
  }
  for (std::size_t i = working.size(); i-- > 0;)
    if (!working[i]->alternativeGroup.empty()) result.emplace_back(*working[i], true);
  return result;
}

}  // namespace slugrace
