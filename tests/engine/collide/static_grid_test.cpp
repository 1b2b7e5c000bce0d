// The grid answers a query with every item of the asked layers whose cells meet the box; the
// contact pass then keeps those whose bounds meet it. Whichever way the grid walks (cells for a
// small box, its items for a box wider than they are many), that kept set must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/collide/StaticGrid.h"

namespace engine {
namespace {

constexpr std::uint32_t kCheckpoint = 1u << 3, kSlug = 1u << 11, kTrack = 1u << 8;

Bounds2 Box(float x0, float y0, float x1, float y1) { return Bounds2{{x0, y0}, {x1, y1}}; }

TEST(StaticGrid, QueriesKeepTheSameItemsWhicheverWayTheyWalk) {
  std::vector<StaticGrid::Item> items;
  std::uint32_t id = 1;
  // A level's worth of checkpoints on a lattice, two settled slugs, and the track over all.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 30; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      items.push_back({id++, Box(fx, fy, fx + 0.4f, fy + 0.4f), kCheckpoint});
    }
  items.push_back({id++, Box(3.1f, 7.2f, 3.6f, 7.7f), kSlug});
  items.push_back({id++, Box(25.0f, 33.0f, 25.5f, 33.5f), kSlug});
  items.push_back({id++, Box(-1.0f, -1.0f, 31.0f, 41.0f), kTrack});
  StaticGrid grid;
  grid.Build(items);

  struct Case {
    const char* name;
    Bounds2 box;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {"a trail over most of the level, meeting slugs", Box(2.0f, 5.0f, 28.0f, 36.0f), kSlug},
      {"a trail missing both slugs", Box(4.0f, 9.0f, 20.0f, 30.0f), kSlug},
      {"a wide box over checkpoints", Box(0.2f, 0.2f, 12.3f, 9.9f), kCheckpoint},
      {"a slug's small box", Box(3.0f, 7.0f, 3.5f, 7.5f), kSlug | kCheckpoint | kTrack},
      {"a wide box asking for every layer", Box(1.0f, 1.0f, 29.0f, 39.0f), kSlug | kCheckpoint | kTrack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::uint32_t> kept;
    grid.Query(c.box, c.mask, [&](std::uint32_t found) {
      const StaticGrid::Item& it = items[found - 1];
      ASSERT_NE(it.layerBit & c.mask, 0u);
      if (it.bounds.Overlaps(c.box)) kept.insert(found);
    });
    std::set<std::uint32_t> expected;
    for (const StaticGrid::Item& it : items)
      if ((it.layerBit & c.mask) && it.bounds.Overlaps(c.box)) expected.insert(it.id);
    EXPECT_EQ(kept, expected);
  }
}

}  // namespace
}  // namespace engine
