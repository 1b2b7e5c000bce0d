// The command-line start into a local match.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "model/GameData.h"
#include "model/RaceMatch.h"
#include "race/round/LocalMatchLauncher.h"
#include "race/round/RaceManager.h"
#include "shell/GameManager.h"

namespace slugrace {
namespace {

// Parsing has three outcomes: options, nothing with an error text, and nothing with no error. The
// last means that a local match was not asked for, as with --players given without --local.
TEST(LocalMatchArgs, Table) {
  struct Case {
    std::vector<std::string> args;
    bool parsed;
    // Compared only when parsing succeeds; the zeros in the failing rows are fillers.
    int players, world, track;
    std::string error;
  };
  // The rows pin the defaults (2 players, world 1, track 1) and the limits: 4 players pass while 1
  // and 9 are refused, and an option with its value missing gets the same message as one out of
  // range.
  const std::vector<Case> cases = {
      {{"--local", "--players", "3", "--world", "2", "--track", "1"}, true, 3, 2, 1, ""},
      {{"--local"}, true, 2, 1, 1, ""},
      {{"--players", "2"}, false, 0, 0, 0, ""},
      {{"--local", "--players", "9"}, false, 0, 0, 0, "--players needs a number from 2 to 4"},
      {{"--local", "--players", "1"}, false, 0, 0, 0, "--players needs a number from 2 to 4"},
      {{"--local", "--players", "4"}, true, 4, 1, 1, ""},
      {{"--local", "--track"}, false, 0, 0, 0, "--track needs a number from 1 to 99"},
      {{"--local", "--world", "x1"}, false, 0, 0, 0, "--world needs a number from 1 to 99"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rest;
    std::string error;
    auto o = ParseLocalMatchArgs(c.args, rest, &error);
    ASSERT_EQ(o.has_value(), c.parsed) << c.args.size();
    EXPECT_EQ(error, c.error);
    if (!o) continue;
    EXPECT_EQ(o->players, c.players);
    EXPECT_EQ(o->world, c.world);
    EXPECT_EQ(o->track, c.track);
  }
  // One list serves the three calls below. The first two pass only options the parser takes for
  // itself, so the final comparison sees just what the third call left over.
  std::vector<std::string> rest;
  EXPECT_TRUE(ParseLocalMatchArgs({"--local", "--tutorial"}, rest, nullptr)->tutorial);
  EXPECT_FALSE(ParseLocalMatchArgs({"--local"}, rest, nullptr)->tutorial);
  ParseLocalMatchArgs({"--headless-frames", "5", "--local"}, rest, nullptr);
  EXPECT_EQ(rest, (std::vector<std::string>{"--headless-frames", "5"})) << "other options are left alone";
}

// The players of a command-line match are the hub's: names, ids and one palette colour each.
TEST(LocalMatchPlayers, NamedAndColouredAsTheHubDoes) {
  struct Case {
    int players;
    std::vector<std::string> names;
    std::vector<int> colourIds;
  };
  const std::vector<Case> cases = {
      {2, {"PLAYER1", "PLAYER2"}, {1, 2}},
      {4, {"PLAYER1", "PLAYER2", "PLAYER3", "PLAYER4"}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    LocalMatchOptions o;
    o.players = c.players;
    o.rounds = 2;
    // 102 is the map id of world 1, track 2. The rounds are set to 2 above to show that the option
    // reaches the match.
    auto match = BuildLocalMatch(o, 102);
    ASSERT_EQ(match->players.size(), c.names.size());
    EXPECT_EQ(match->matchType, MatchType::Local);
    EXPECT_EQ(match->roundsCount, 2);
    EXPECT_FALSE(match->showTutorial);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      const PlayerData& p = *match->players[i];
      EXPECT_EQ(p.playerName, c.names[i]);
      // Client ids count from 0 while colour ids count from 1: PLAYER1 has id 0 and colour 1.
      EXPECT_EQ(p.id_client, static_cast<int>(i));
      EXPECT_EQ(p.racePlayerID, p.id_client);
      ASSERT_NE(p.AssignedSlugData(), nullptr) << "the slug survives the match's own set-up";
      EXPECT_EQ(p.PlayerColor(), GameData::GetColor(c.colourIds[i]));
      // Compares each player with those before, so every pair is checked once: 6 comparisons for 4
      // players.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_NE(p.PlayerColor(), match->players[j]->PlayerColor()) << "two players share a colour";
    }
  }
}

// A refused start comes first, then a good one in the same runtime, so a failed attempt must not
// get in the way of the next.
TEST(LocalMatchStart, LoadsTheRaceOfTheChosenTrack) {
  engine::Runtime runtime;
  EXPECT_EQ(MapIdOf(1, 2), 102);
  EXPECT_FALSE(MapIdOf(1, 9).has_value());
  std::string error;
  // Only the world is changed, so the message names the default track 1.
  LocalMatchOptions bad;
  bad.world = 42;
  EXPECT_FALSE(StartLocalMatch(bad, nullptr, nullptr, &error));
  EXPECT_EQ(error, "world 42 has no track 1");

  LocalMatchOptions o;
  o.players = 3;
  o.track = 2;
  // Neither atlas nor renderer is passed: the match has to start and reach the drawing without any
  // art.
  ASSERT_TRUE(StartLocalMatch(o, nullptr, nullptr, &error)) << error;
  // The race scene becomes the active one in this frame, so the checks below have to come after
  // it.
  runtime.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Race");
  auto match = GameManager::Instance()->GetSubscribedMatch();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->players.size(), 3u);
  // The default world 1 with track 2 gives the same id that MapIdOf returned above.
  EXPECT_EQ(match->GetCurrentMapInfo()->mapID, 102);
  RaceManager* race = engine::FindObjectOfType<RaceManager>();
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->GetRaceState(), RaceState::Drawing);
  // The registry is shared by all tests in the process, so the scenes registered here are taken
  // out again.
  engine::SceneManager::ClearRegistry();
}

}  // namespace
}  // namespace slugrace
