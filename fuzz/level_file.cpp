// Level files against hostile text: the reader and its validation never throw or crash, what
// they accept is bounded and simple, its obstacle outlines triangulate into indices in range,
// and it writes back to a level that reads the same.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/geometry/Simplicity.h"
#include "engine/geometry/Triangulate.h"
#include "model/MLevel.h"

using namespace slugrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InitContent();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto level = MLevel::FromJsonText(text, "fuzz.json");
  if (!level) return 0;
  FUZZ_CHECK(level->trackOutline.size() <= LevelLimits::kMaxTrackPaths);
  for (const auto& path : level->trackOutline) {
    FUZZ_CHECK(path.size() <= LevelLimits::kMaxPathPoints);
    FUZZ_CHECK(!engine::FindSelfContact(engine::Path(path.begin(), path.end())).has_value());
  }
  for (const auto& o : level->obstacles) {
    FUZZ_CHECK(o.collderBounds && o.collderBounds->size() <= LevelLimits::kMaxObstaclePoints);
    const engine::Path outline(o.collderBounds->begin(), o.collderBounds->end());
    const auto triangles = engine::Triangulate(outline);
    FUZZ_CHECK(triangles.size() % 3 == 0);
    for (std::uint32_t i : triangles) FUZZ_CHECK(i < outline.size());
  }
  for (const auto& g : level->spawners) FUZZ_CHECK(g.maxSpawn <= LevelLimits::kMaxSpawnCount);
  const std::string written = json_io::ToJsonText(*level);
  auto again = MLevel::FromJsonText(written, "again.json");
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(json_io::ToJsonText(*again) == written);
  return 0;
}
