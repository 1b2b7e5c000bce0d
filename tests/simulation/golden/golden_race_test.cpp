#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "simulation/SimFixture.h"
#include "model/codec/SimulationText.h"
#include "simulation/Coin.h"

namespace slugrace {
namespace {

using engine::Vector2;
using testing::Line;
using testing::ManualTrace;

const char* kGoldenPath = SLUGRACE_SOURCE_DIR "/tests/simulation/data/golden_race.txt";

// Three slugs on a track with an off-road gap, a puddle and coins; one path weaves across the
// others' trails. The simulation text of this race is pinned: any change to what a race
// computes shows here (and must then be deliberate, since every device must agree).
std::string RunGoldenRace() {
  testing::Race race;
  race.match.matchType = MatchType::Online;
  race.settings.trailLifeTimeInTracksRace = 120.0f;
  race.GapAndPuddleTrack();
  std::vector<std::unique_ptr<Coin>> coins;
  const Vector2 coinPlaces[] = {{3, 0}, {5, 1}, {11, -1}, {16, 0}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    coins.push_back(std::make_unique<Coin>(race.world, coinPlaces[i], 0.15f));
    coins.back()->SetId(i);
  }
  auto slugA = testing::LevelOneSlug();
  auto slugB = testing::LevelOneSlug();
  slugB->speedLevel = 8;
  slugB->vigorLevel = 5;
  auto slugC = testing::LevelOneSlug();
  slugC->willLevel = 8;
  race.AddPlayer(1, ManualTrace(Line({0, 0}, {20, 0}, 41), 1.0f, slugA, 35), slugA);
  race.AddPlayer(2, ManualTrace(Line({0, 1}, {20, 1}, 41), 0.9f, slugB, 35), slugB);
  std::vector<Vector2> weave;
  for (int i = 0; i <= 40; ++i) weave.push_back({i * 0.5f, (i % 8 < 4 ? 0.25f : -0.25f) * static_cast<float>(i % 4)});
  auto trace = ManualTrace(weave, 1.1f, slugC, 35);
  trace.inputPoints[6].processedWaitTime = 1.5f;
  race.AddPlayer(3, std::move(trace), slugC);
  std::vector<Coin*> coinList;
  for (auto& c : coins) coinList.push_back(c.get());
  if (!race.Run({}, coinList, true)) return "RACE FAILED";
  return race.manager.SerializeSimulation();
}

TEST(GoldenRace, TheSimulationTextIsPinnedAndRepeats) {
  const std::string text = RunGoldenRace();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(RunGoldenRace(), text) << "the same inputs must give the same race";

  std::ifstream in(kGoldenPath);
  ASSERT_TRUE(in.good()) << "missing " << kGoldenPath;
  std::stringstream golden;
  golden << in.rdbuf();
  std::string expected = golden.str();
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
  EXPECT_EQ(text, expected);

  // And it reads back to the same facts.
  const SimulationData back = SimulatorSerializerHelper::DecodeSimulationText(text);
  EXPECT_FALSE(back.recordedPoints.empty());
  EXPECT_FLOAT_EQ(back.unscaledtimeToTicksConverter, 0.0005f);
}

}  // namespace
}  // namespace slugrace
