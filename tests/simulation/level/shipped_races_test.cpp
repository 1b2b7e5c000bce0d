// Races on the shipped tracks with the shipped settings, pinned by the hash of their
// simulation texts: the contact pass may be made faster, but what a race computes must stay
// byte for byte the same on every device.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "tests/simulation/level/ShippedRace.h"

namespace slugrace {
namespace {

using testing::ShippedContent;
using testing::ShippedRace;
using testing::TextHash;

struct Pinned {
  const char* track;
  int slugs;
  std::uint64_t hash;
};

std::string RaceText(const MLevel& level, const std::vector<engine::Vector2>& route, int slugs) {
  ShippedRace race(level, route, slugs);
  if (!race.Run()) return "RACE FAILED";
  return race.race->manager.SerializeSimulation();
}

TEST(ShippedRaces, SimulationTextsArePinned) {
  engine::Log::SetDefaultSinkEnabled(false);
  const ShippedContent& c = ShippedContent::Get();
  const Pinned pinned[] = {
      {"garden_1", 8, 0x2a7db7870c24185ull},  {"garden_2", 8, 0xe19cbc3a06ddab29ull},
      {"garden_3", 8, 0xe3c0a1018dd6e42dull}, {"desert_1", 8, 0xa955808dc5b07bc6ull},
      {"desert_2", 8, 0x1edbbc26fc287e0cull}, {"desert_3", 8, 0xb7f4f0550c5e5b70ull},
      {"night_1", 8, 0xcb0d98eb924a57b4ull},  {"night_2", 8, 0x281964f1b8e94e8full},
      {"night_3", 8, 0x5aa66d42380f358ull},   {"night_3", 16, 0x7f4c6d0b31982f96ull},
  };
  for (const Pinned& p : pinned) {
    const std::string text = RaceText(c.Level(p.track), c.Route(p.track), p.slugs);
    ASSERT_NE(text, "RACE FAILED") << p.track;
    EXPECT_EQ(TextHash(text), p.hash) << p.track << " with " << p.slugs << " slugs";
  }
  engine::Log::SetDefaultSinkEnabled(true);
}

// Checkpoints record nothing in a race, so 200 more piled on the road (static colliders the
// slugs cross by the dozen) must leave the race exactly as it was, however they are indexed.
TEST(ShippedRaces, PiledStaticCollidersRaceIsPinned) {
  engine::Log::SetDefaultSinkEnabled(false);
  const ShippedContent& c = ShippedContent::Get();
  MLevel level = c.Level("garden_2");
  ASSERT_FALSE(level.checkpoints.empty());
  for (int i = 0; i < 200; ++i) {
    MSerializedTransform t = level.checkpoints[0];
    t.position.x += 0.01f * static_cast<float>(i % 20);
    t.position.y += 0.01f * static_cast<float>(i / 20);
    level.checkpoints.push_back(t);
  }
  const std::string text = RaceText(level, c.Route("garden_2"), 8);
  ASSERT_NE(text, "RACE FAILED");
  EXPECT_EQ(text, RaceText(c.Level("garden_2"), c.Route("garden_2"), 8));
  EXPECT_EQ(TextHash(text), 0xe19cbc3a06ddab29ull);
  engine::Log::SetDefaultSinkEnabled(true);
}

}  // namespace
}  // namespace slugrace
