// The level build: determinism from the seeds, coins, the dirt cut and the puddle merge,
// spawner groups, enemy ids, obstacle layers and decor characters.
#include <gtest/gtest.h>

#include <limits>

#include <set>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "simulation/SimLayers.h"
#include "simulation/level/LevelManager.h"
#include "simulation/level/PathIntersection.h"
#include "simulation/level/Decorations.h"

namespace slugrace {
namespace {

using engine::Vector2;

// Lists the corners from the bottom left through the bottom right, which is counter-clockwise with
// y pointing up; `ccw = false` reverses the list. The order matters beyond the turn: the edge that
// closes the outline, from the last corner to the first, is the left side, and the
// `CheckIntersections` test relies on that.
std::vector<Vector2> Square(Vector2 c, float half, bool ccw = true) {
  std::vector<Vector2> p{{c.x - half, c.y - half}, {c.x + half, c.y - half}, {c.x + half, c.y + half},
                         {c.x - half, c.y + half}};
  if (!ccw) std::reverse(p.begin(), p.end());
  return p;
}

// Square dirt (ids 1-3, one per size, half sides 0.5, 0.7, 0.9) and puddles (ids 1-2).
MData TestContent() {
  MData d;
  for (int i = 1; i <= 3; ++i) {
    CatalogBaseAssetWithSize e;
    e.ID = i;
    e.sprite1 = "dirt" + std::to_string(i);
    // Ids 1, 2 and 3 become the enum values 0, 1 and 2, so each size has exactly one dirt kind in
    // this catalog.
    e.assetSize = static_cast<Size>(i - 1);
    e.outline = Square({0, 0}, 0.3f + 0.2f * static_cast<float>(i));
    d.dirtCatalog.catalogAssets.push_back(e);
  }
  for (int i = 1; i <= 2; ++i) {
    CatalogBaseAssetWithOutline e;
    e.ID = i;
    e.sprite1 = "puddle" + std::to_string(i);
    e.outline = Square({0, 0}, 0.5f);
    d.puddleCatalog.catalogAssets.push_back(e);
  }
  return d;
}

// Both forms of the element get the same position, so a test can probe one place whichever form
// the draw picks. An omitted alternative is an empty reference.
SpawnableAlternatives Element(TemplateRef main, Vector2 at, int weight = 1, TemplateRef alternative = {}) {
  SpawnableAlternatives e;
  e.weight = weight;
  e.spawnSuccessGroup = std::move(main);
  e.position = at;
  e.alternativeGroup = std::move(alternative);
  e.positionAlternative = at;
  return e;
}

// Passing equal `minSpawn` and `maxSpawn` fixes how many main forms are drawn. Tests that need a
// known set of objects use that, so their result does not hang on the map seed.
RandomizedAlternatives Group(int minSpawn, int maxSpawn, std::vector<SpawnableAlternatives> elements) {
  RandomizedAlternatives g;
  g.minSpawn = minSpawn;
  g.maxSpawn = maxSpawn;
  g.spawnableElements = std::move(elements);
  return g;
}

// A 16 x 16 track with a 2 x 2 hole in the middle (given with the wrong turn: the build
// normalises it), a start at the bottom left and a finish at the top right.
MLevel BaseLevel() {
  MLevel l;
  l.trackOutline = {Square({0, 0}, 8.0f), Square({0, 0}, 1.0f, true)};
  l.trackPictureSize = {18.0f, 18.0f};
  l.startElements = {RaceElement{{-6.0f, -6.0f, 0.0f}}};
  l.endElements = {RaceElement{{6.0f, 6.0f, 0.0f}}};
  return l;
}

// Extends the plain track with at least one object of many kinds, so that comparing two builds of
// it covers most of the build's branches at once.
MLevel BusyLevel() {
  MLevel l = BaseLevel();
  l.dirtElements = {MSerializedTransform({0.0f, 4.0f, 0.0f}, {1.0f, 1.0f}, 1)};
  l.obstacles = {MSerializedObstacle({3.0f, -3.0f, 0.0f}, {1.0f, 1.0f}, 1, Square({0, 0}, 0.4f), ObstacleType::Idle, "")};
  l.checkpoints = {MSerializedTransform({0.0f, -5.0f, 0.0f}, {1.0f, 1.0f}, 1)};
  // Five of the seven groups have a minimum below their maximum, so the map seed decides how many
  // main forms they place. The seed test needs this freedom: with fixed counts and single
  // elements, other seeds could give the same level.
  l.spawners = {
      Group(1, 2, {Element("Decor/Tree1", {-7, 7}, 1, "Decor/Bush1"), Element("Decor/Tree2", {7, -7}, 1, "Decor/Bush2"),
                   Element("Decor/Tree3", {0, 7}, 2, "Decor/Flower1")}),
      Group(0, 2, {Element("Decor/Critter1", {-2, 2}), Element("Decor/Critter2", {2, -2})}),
      Group(1, 3, {Element("Decor/DirtSmall", {-4, -2}), Element("Decor/DirtMedium", {4, 2}),
                   Element("Decor/DirtLarge", {-4, 2}), Element("Decor/WetGround", {4, -1})}),
      Group(1, 2, {Element("Decor/Puddle", {-5, 0}), Element("Decor/Puddle", {5, 0})}),
      Group(1, 1, {Element("Enemies/MoleField", {0, -3})}),
      Group(0, 1, {Element("Enemies/Chameleon", {-3, 5})}),
      Group(1, 1, {Element("Decor/FlowerBed", {6, -5})}),
  };
  return l;
}

// Builds a level in a world of its own. Members are initialised in declaration order, so `world`,
// `settings` and `content` must stay above `level`, which is constructed from them. Destruction
// runs the other way round, so the level goes while the world still exists.
struct Build {
  engine::PhysicsWorld2D world;
  GameSettings settings;
  MData content = TestContent();
  LevelManager level{world, settings, content};

  // The layers are configured before any collider is made, and the transforms are synced once all
  // are placed, so that the point queries in the tests see the colliders where the build put them.
  // The `MapInfo` holds the map id, the map seed and the coin seed, in that order.
  Build(const MLevel& l, MapInfo info, bool coins) {
    SimLayers::ConfigureRaceWorld(world);
    level.BuildLevel(l, info, coins);
    world.SyncTransforms();
  }
  // Asks the finished track collider rather than the outlines, so a point in a hole or in cut-out
  // dirt counts as off the track.
  bool IsTrack(Vector2 p) const { return world.ContainsPoint(level.trackCollider, p); }
};

TEST(LevelBuild, SameSeedsGiveTheSameLevelAndOtherSeedsDiffer) {
  const MLevel l = BusyLevel();
  // Both builds draw from the one shared generator, and the second starts with whatever state the
  // first left behind. Equal dumps therefore also show that a build seeds the generator itself
  // instead of carrying on from earlier draws.
  Build a(l, {1, 7, 11}, true), b(l, {1, 7, 11}, true);
  EXPECT_EQ(a.level.CanonicalDump(), b.level.CanonicalDump());
  EXPECT_EQ(a.level.Coins().size(), 10u);
  EXPECT_FALSE(a.level.enemies.empty());

  // Another map seed changes what the groups place (over a few seeds at least once).
  bool placementDiffers = false;
  // A single other seed may happen to pick the same objects, so up to six seeds, 8 to 13, are
  // tried and the loop stops at the first that gives a different dump.
  for (int seed = 8; seed < 14 && !placementDiffers; ++seed) {
    Build c(l, {1, seed, 11}, true);
    placementDiffers = c.level.CanonicalDump() != a.level.CanonicalDump();
  }
  EXPECT_TRUE(placementDiffers);
  // Another coin seed moves the coins.
  Build d(l, {1, 7, 12}, true);
  // The map seed stays 7 and only the coin seed goes from 11 to 12, so a difference in these
  // positions can come from the coin seed alone.
  std::vector<Vector2> ca, cd;
  for (Coin* c : a.level.Coins()) ca.push_back(c->Position());
  for (Coin* c : d.level.Coins()) cd.push_back(c->Position());
  EXPECT_NE(ca, cd);
}

TEST(LevelBuild, CoinsSitOnFreeCellsWithIdsInOrderAndOffsetsBelowATenth) {
  Build b(BaseLevel(), {1, 3, 5}, true);
  const auto coins = b.level.Coins();
  ASSERT_EQ(coins.size(), 10u);
  for (std::size_t i = 0; i < coins.size(); ++i) {
    EXPECT_EQ(coins[i]->CoinID, i);
    const Vector2 p = coins[i]->Position();
    // Within (-0.1, 0.1) of a grid point (cells of 0.6 from the picture's top left).
    const float gx = (p.x + 9.0f) / 0.6f, gy = (9.0f - p.y) / 0.6f;
    // Measures the distance to the nearest grid line in world units. A coin at x = -6.05 gives gx
    // = 2.95 / 0.6 = 4.917, which rounds to 5; the remaining 0.083 of a cell is 0.05 units, inside
    // the limit.
    EXPECT_LT(std::fabs(gx - std::round(gx)) * 0.6f, 0.1f);
    EXPECT_LT(std::fabs(gy - std::round(gy)) * 0.6f, 0.1f);
    // Turns the rounded indices back into a world point: column 5 gives 5 * 0.6 - 9 = -6. The
    // track, start and finish are tested at this grid point and not at the coin, because the
    // offset can carry the coin itself slightly over a border.
    const Vector2 cell{std::round(gx) * 0.6f - 9.0f, 9.0f - std::round(gy) * 0.6f};
    EXPECT_TRUE(b.IsTrack(cell));
    EXPECT_FALSE(b.world.ContainsPoint(b.level.startAreas[0].colliderClickable, cell));
    EXPECT_FALSE(b.world.ContainsPoint(b.level.endAreas[0].colliderClickable, cell));
  }
}

TEST(LevelBuild, LocalMatchDrawsNoCoinsAndOnlyTheirDrawsAreMissing) {
  const MLevel l = BusyLevel();
  Build local(l, {1, 7, 11}, false);
  // The state must be read before the next build, since the generator is shared and the online
  // build seeds it anew.
  const auto afterLocal = engine::Random::GetState();
  EXPECT_TRUE(local.level.Coins().empty());
  EXPECT_FALSE(local.level.hasCoins);
  for (const auto& o : local.level.objects) EXPECT_NE(o.kind, LevelObject::Kind::Coin);

  Build online(l, {1, 7, 11}, true);
  const auto afterOnline = engine::Random::GetState();
  // One engine draw per coin, and the dirt and puddle kinds then follow the groups directly.
  engine::XorShift128 replay;
  replay.set_state(afterLocal);
  // Winds the local build's end state forward by one draw per coin. If the coins took any other
  // number of draws, or if leaving them out changed some other draw, the two states would not
  // meet.
  for (std::size_t i = 0; i < online.level.Coins().size(); ++i) replay.NextUInt();
  EXPECT_EQ(replay.state(), afterOnline);
}

TEST(LevelBuild, DirtIsCutOutOfAHoledTrackWithThePicturesScaleAndTurn) {
  MLevel l = BaseLevel();
  l.dirtElements = {MSerializedTransform({0.0f, 4.0f, 0.0f}, {1.0f, 1.0f}, 1)};
  SpawnableAlternatives scaled = Element("Decor/Dirt1", {4, -4});
  scaled.scale = {2.0f, 2.0f};
  SpawnableAlternatives turned = Element("Decor/Dirt1", {-4, 4});
  turned.rotation = {0.0f, 0.0f, 45.0f};
  // Two of two elements are drawn, so both decorations appear in their main form under any seed.
  // With a half side of 0.5, the scaled one spans 3 to 5 in x and -5 to -3 in y, while the turned
  // one is a diamond whose corners reach 0.5 * 1.414 = 0.707 from (-4, 4).
  l.spawners = {Group(2, 2, {scaled, turned})};
  Build b(l, {1, 1, 1}, false);

  struct Probe {
    Vector2 p;
    bool track;
    const char* what;
  };
  for (const Probe& probe : {Probe{{0, 0}, false, "the hole stays"}, Probe{{0, 4}, false, "record dirt"},
                             Probe{{0, 3.4f}, true, "beside the record dirt"}, Probe{{2, 2}, true, "plain track"},
                             Probe{{4.8f, -4}, false, "scaled dirt reaches 1.0 out"},
                             Probe{{4, -5.1f}, true, "beyond the scaled dirt"},
                             Probe{{-3.35f, 4}, false, "the turned square's corner"},
                             Probe{{-3.55f, 4.45f}, true, "the unturned square's corner is track"},
                             Probe{{7.9f, 0}, true, "inside the outer edge"}, Probe{{8.5f, 0}, false, "outside"}})
    EXPECT_EQ(b.IsTrack(probe.p), probe.track) << probe.what;
  EXPECT_EQ(b.level.TrackPaths().size(), 5u);  // outer, hole, three dirt holes
  // The base level gives its hole the same turn as the outer edge, so an empty result here shows
  // that the build turned it round, and that the cut-out dirt holes fit the same rule.
  EXPECT_FALSE(engine::CheckOrientation(b.level.TrackPaths()).has_value());
  // The decorations are left as empty leftovers; the pieces carry the pictures.
  int dummies = 0, pieces = 0;
  for (const auto& o : b.level.objects) {
    if (o.name == "DirtSpawnedDummy") {
      ++dummies;
      EXPECT_TRUE(o.sprite.empty());
    }
    if (o.name == "Dirt") {
      ++pieces;
      EXPECT_EQ(o.sprite, "dirt1");
    }
  }
  // Two against three because the record dirt has no spawned decoration behind it: it adds a piece
  // but leaves no dummy.
  EXPECT_EQ(dummies, 2);
  EXPECT_EQ(pieces, 3);
}

TEST(LevelBuild, UnknownDirtKindIsLoggedAndCutsNothing) {
  MLevel l = BaseLevel();
  l.dirtElements = {MSerializedTransform({0.0f, 4.0f, 0.0f}, {1.0f, 1.0f}, 42)};
  // The capture has to exist before the level is built, as the message is logged during the build.
  engine::LogCapture log;
  Build b(l, {1, 1, 1}, false);
  EXPECT_TRUE(log.Contains("ERROR: DIRT SPAWN FAILED"));
  EXPECT_TRUE(b.IsTrack({0, 4}));
  // Just the outer edge and the hole: the catalog knows ids 1 to 3, so kind 42 has no outline to
  // cut with.
  EXPECT_EQ(b.level.TrackPaths().size(), 2u);
}

TEST(LevelBuild, PuddlesMergeIntoOneWaterColliderAndTheirPiecesGo) {
  struct Case {
    Vector2 a, b;
    std::size_t paths;
  };
  // Puddles have a half side of 0.5. Centres 0.6 apart overlap by 0.4 and must fuse into one path;
  // centres 10 apart stay two paths, yet both belong to the same collider.
  for (const Case& c : {Case{{0, 5}, {0.6f, 5}, 1}, Case{{-5, 0}, {5, 0}, 2}}) {
    MLevel l = BaseLevel();
    l.spawners = {Group(2, 2, {Element("Decor/Puddle1", c.a), Element("Decor/Puddle2", c.b)})};
    Build b(l, {1, 1, 1}, false);
    EXPECT_EQ(b.level.WaterPaths().size(), c.paths);
    EXPECT_TRUE(b.world.ContainsPoint(b.level.waterCollider, c.a));
    EXPECT_TRUE(b.world.ContainsPoint(b.level.waterCollider, c.b));
    EXPECT_EQ(b.world.Layer(b.level.waterCollider), SimLayers::Get().Water);
    // Track, water, start and finish: the pieces' own colliders were removed, once.
    EXPECT_EQ(b.world.size(), 4u);
  }
}

TEST(SpawnGroups, DrawsFollowTheWeightsAndTheCount) {
  // Flattens a selection into names and marks alternatives with "alt:", so one comparison checks
  // the choice, the form and the order together.
  auto mains = [](const std::vector<SpawnableAlternativesSelection>& s) {
    std::vector<std::string> out;
    for (const auto& x : s) out.push_back((x.isAlternative ? "alt:" : "") + x.objectToSpawn);
    return out;
  };
  for (int seed = 0; seed < 200; ++seed) {
    engine::Random::InitState(seed);
    // Weights 1, 0, 2, one drawn: never the second by weight.
    auto g = Group(1, 1, {Element("A", {}, 1, "a"), Element("B", {}, 0, "b"), Element("C", {}, 2, "c")});
    auto s = mains(RandomizeGroup(g));
    // One main form comes first, followed by the alternatives of the two elements that were not
    // drawn.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NE(s[0], "B");
    // `RandomizeGroup` writes the sum of the weights into the group it is given, here 1 + 0 + 2,
    // so it changes its argument.
    EXPECT_EQ(g.totalWeight, 3);
    // All zero: the first remaining one each time.
    auto zero = Group(2, 2, {Element("A", {}, 0, "a"), Element("B", {}, 0, "b"), Element("C", {}, 0, "c")});
    EXPECT_EQ(mains(RandomizeGroup(zero)), (std::vector<std::string>{"A", "B", "alt:c"}));
    // More to draw than elements: every main form, no alternative.
    auto many = Group(5, 5, {Element("A", {}, 1, "a"), Element("B", {}, 1, "b")});
    auto m = mains(RandomizeGroup(many));
    // Compared as sets because the order of the two main forms depends on the seed.
    EXPECT_EQ(std::set<std::string>(m.begin(), m.end()), (std::set<std::string>{"A", "B"}));
    // None drawn: the alternatives from the last element to the first.
    auto none = Group(0, 0, {Element("A", {}, 1, "a"), Element("B", {}, 1, "b")});
    EXPECT_EQ(mains(RandomizeGroup(none)), (std::vector<std::string>{"alt:b", "alt:a"}));
    // A drawn element without a main form adds nothing and is not offered as an alternative.
    auto empty = Group(1, 1, {Element("", {}, 1, "x")});
    EXPECT_TRUE(RandomizeGroup(empty).empty());
  }
}

TEST(SpawnGroups, AnEmptyGroupDrawsOnlyItsCount) {
  engine::Random::InitState(5);
  auto g = Group(0, 3, {});
  EXPECT_TRUE(RandomizeGroup(g).empty());
  const auto after = engine::Random::GetState();
  // A second generator with the same seed takes exactly one step. Comparing whole states rather
  // than values catches a surplus draw, which would shift the result of every group drawn
  // afterwards from the same seed.
  engine::XorShift128 expected(5);
  expected.NextUInt();
  EXPECT_EQ(after, expected.state());
}

TEST(SpawnGroups, CountsAndWeightsAtTheIntLimitDoNotOverflow) {
  // Validation refuses such groups in level files; the draw itself must still stay defined.
  constexpr int kMax = std::numeric_limits<int>::max();
  engine::Random::InitState(11);
  // Three weights of `kMax` add up to far more than an int holds, and signed overflow is undefined
  // in C++, so the sum has to be capped while it is being built.
  auto g = Group(0, kMax, {Element("A", {}, kMax, "a"), Element("B", {}, kMax, "b"), Element("C", {}, kMax, "c")});
  const auto picked = RandomizeGroup(g);
  EXPECT_LE(picked.size(), 3u);
  // The sum is held at the largest total a draw can take, never wrapped below zero.
  EXPECT_GT(g.totalWeight, 0);
  // Rules out a cap that falls back to a small total: the stored sum must stay in the upper half
  // of the int range.
  EXPECT_GE(g.totalWeight, kMax / 2);
  // Here the width of the count range, maximum minus minimum, does not fit an int. Whatever count
  // comes out, one element can yield at most one selection.
  auto low = Group(std::numeric_limits<int>::min(), kMax, {Element("A", {}, 1, "a")});
  EXPECT_LE(RandomizeGroup(low).size(), 1u);
}

TEST(LevelBuild, EnemiesGetIdsInDepthFirstPlacementOrder) {
  MLevel l = BaseLevel();
  l.spawners = {Group(1, 1, {Element("Enemies/Mole", {-5, 3})}), Group(1, 1, {Element("Enemies/MoleField", {0, -4})}),
                Group(1, 1, {Element("Enemies/Chameleon", {5, 3})})};
  Build b(l, {1, 9, 1}, false);
  const auto& enemies = b.level.enemies;
  ASSERT_GE(enemies.size(), 4u);  // one mole, two to four in the field, the chameleon
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    EXPECT_EQ(enemies[i]->ID(), 100 + static_cast<int>(i));
    // `enemyObjects` runs parallel to `enemies` and holds indices into `objects`, so the three
    // must agree. With three moles in the field, the ids are 100 for the single mole, 101 to 103
    // for the field and 104 for the chameleon.
    EXPECT_EQ(b.level.objects[static_cast<std::size_t>(b.level.enemyObjects[i])].enemyId, enemies[i]->ID());
  }
  EXPECT_NE(dynamic_cast<Chameleon_Enemy*>(enemies.back()), nullptr);
  EXPECT_EQ(b.level.objects[static_cast<std::size_t>(b.level.enemyObjects.front())].world.translation(),
            Vector2(-5, 3));
  // The field's moles sit under the field object.
  for (std::size_t i = 1; i + 1 < enemies.size(); ++i)
    EXPECT_NE(b.level.objects[static_cast<std::size_t>(b.level.enemyObjects[i])].parent, -1);
}

TEST(LevelBuild, ObstaclesTakeTheirKindsLayerAndAnEmptyMaskKeepsTheTemplates) {
  MLevel l = BaseLevel();
  for (int id : {1, 3, 99})
    l.obstacles.push_back(MSerializedObstacle({static_cast<float>(id % 7), 3.0f, 0.0f}, {2.0f, 1.0f}, id,
                                              Square({0, 0}, 0.4f), ObstacleType::Idle, ""));
  engine::LogCapture log;
  Build b(l, {1, 1, 1}, false);
  const SimLayers& layers = SimLayers::Get();
  ASSERT_EQ(b.level.obstacles.size(), 3u);
  EXPECT_EQ(b.world.Layer(b.level.obstacles[0].collider), layers.RaceObstacle);
  EXPECT_EQ(b.world.Layer(b.level.obstacles[1].collider), layers.StunningObstacle);
  EXPECT_EQ(b.world.Layer(b.level.obstacles[2].collider), layers.RaceObstacle);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "LEVEL: OBSTACLE 99 HAS NO LAYER IN ITS MASK; IT KEEPS THE TEMPLATE LAYER"));
  // Placed at the record with its size: 0.8 wide outline scaled 2 in x.
  EXPECT_TRUE(b.world.ContainsPoint(b.level.obstacles[0].collider, {1.75f, 3.0f}));
  // The outline reaches 0.4 from its centre (1, 3). Scaled by 2 in x it ends at 1.8, so 1.75 is a
  // hit above; y is unscaled and ends at 3.4, so 3.5 misses.
  EXPECT_FALSE(b.world.ContainsPoint(b.level.obstacles[0].collider, {1.0f, 3.5f}));
  // Six indices are two triangles, enough to fill a four-cornered outline.
  EXPECT_EQ(b.level.obstacles[0].meshTriangles.size(), 6u);
  b.level.StartRace();
  EXPECT_FALSE(b.level.obstacles[0].patternShown);
}

// Covers the edges of the range: an empty mask gives -1, and so does one with bit 31 set, even
// though bit 0 is set as well. Bit 30 is the highest that yields a layer here.
TEST(LayerMask2Layer, HighestSetBit) {
  struct Case {
    std::uint32_t mask;
    int layer;
  };
  for (const Case& c : {Case{0u, -1}, Case{1u, 0}, Case{(1u << 3) | (1u << 5), 5}, Case{0x80000001u, -1},
                        Case{1u << 30, 30}})
    EXPECT_EQ(LayerMask2Layer(c.mask), c.layer) << c.mask;
}

TEST(LevelBuild, DecorCharactersWaitHiddenOverTheSlugs) {
  MLevel l = BaseLevel();
  SpawnableAlternatives critter = Element("Decor/Critter2", {1, 1});
  critter.sortingOrder = 140;
  critter.animationFrameOffset = 3;
  l.spawners = {Group(1, 1, {critter})};
  Build b(l, {1, 1, 1}, false);
  ASSERT_EQ(b.level.characters.size(), 1u);
  const LevelObject& c = b.level.objects[static_cast<std::size_t>(b.level.characters[0])];
  EXPECT_FALSE(c.activeSelf);
  EXPECT_EQ(c.sortingLayer, "OverSlugs");
  EXPECT_EQ(c.sortingOrder, 140);
  EXPECT_EQ(c.animationOffset, 3);
  // Starting the simulation is what activates the characters; until then the build leaves them
  // inactive.
  b.level.StartSimulation();
  EXPECT_TRUE(b.level.objects[static_cast<std::size_t>(b.level.characters[0])].activeSelf);
  EXPECT_FALSE(b.level.obstaclePatternShown);
}

TEST(LevelBuild, StartIsEndMakesOneStartAreaOnly) {
  MLevel l = BaseLevel();
  l.startIsEnd = true;
  l.startElements.push_back(RaceElement{{5.0f, -5.0f, 0.0f}});
  Build b(l, {1, 1, 1}, false);
  // Two start elements went in and one area comes out, the first, as the probe at (-6, -6) below
  // confirms. The finish element of the base level is ignored too, so the end areas stay empty.
  EXPECT_EQ(b.level.startAreas.size(), 1u);
  EXPECT_TRUE(b.level.endAreas.empty());
  const LevelTrackAreas areas = b.level.GetInputTrackData();
  EXPECT_EQ(areas.startAreas, &b.level.startAreas);
  EXPECT_TRUE(b.world.ContainsPoint(b.level.startAreas[0].colliderClickable, {-6.0f, -6.0f}));
}

TEST(LevelBuild, RemovedCoinIsFoundOnce) {
  Build b(BaseLevel(), {1, 2, 3}, true);
  ASSERT_EQ(b.level.Coins().size(), 10u);
  b.level.RemoveCoinByID(4, false);
  EXPECT_EQ(b.level.Coins().size(), 9u);
  // The id belongs to the coin and not to its place in the list: after the first removal another
  // coin may sit in that slot, and it must not be taken. Unknown ids, -1 included, change nothing.
  b.level.RemoveCoinByID(4, true);
  b.level.RemoveCoinByID(-1, true);
  EXPECT_EQ(b.level.Coins().size(), 9u);
  b.level.RemoveCoinByID(5, true);
  EXPECT_EQ(b.level.Coins().size(), 8u);
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST(MovingObstacle, OneWayMovesAlternateAndTheColliderFollows) {
  MLevel l = BaseLevel();
  TriggerMovingObstacle_Data data;
  data.localStartPosition = {2.0f, -3.0f};
  data.localEndPosition = {2.0f, 3.0f};
  data.movementTime = 1.0f;
  TriggerMovingObstacle writer;
  writer.obstacleData = data;
  // The writer's own output feeds the level below, so the test pins the exact text, including key
  // order and number format, and also shows that the build can read it.
  const std::string json = writer.SerializeObstacleData();
  EXPECT_EQ(json,
            R"({"yoyoMovement":false,"yoyoWaitTimeInEndPosition":0.0,"localStartPosition":{"x":2.0,"y":-3.0},)"
            R"("localEndPosition":{"x":2.0,"y":3.0},"movementTime":1.0})");
  l.obstacles = {MSerializedObstacle({2.0f, -3.0f, 0.0f}, {1.0f, 1.0f}, 1, Square({0, 0}, 0.4f),
                                     ObstacleType::TriggerMovement, json)};
  Build b(l, {1, 1, 1}, false);
  ASSERT_TRUE(b.level.obstacles[0].mover.has_value());
  // Moving an obstacle does not by itself refresh the world's queries, so the transforms are
  // synced before each probe. The box reaches 0.4 around its centre and the ends are 6 apart, so
  // it can cover at most one of them.
  auto at = [&] {
    b.world.SyncTransforms();
    return b.world.ContainsPoint(b.level.obstacles[0].collider, {2.0f, 3.0f}) ? "end"
           : b.world.ContainsPoint(b.level.obstacles[0].collider, {2.0f, -3.0f}) ? "start"
                                                                                 : "between";
  };
  EXPECT_STREQ(at(), "start");
  for (const char* expected : {"end", "start", "end"}) {
    b.level.TriggerObstacle(0);
    b.level.UpdateObstacles(0.5f);
    EXPECT_STREQ(at(), "between");
    // The two steps add up to 1.1 against a movement time of 1.0. The surplus must not carry the
    // obstacle past its target, and the next trigger then sends it back from there.
    b.level.UpdateObstacles(0.6f);
    EXPECT_STREQ(at(), expected);
  }
}

TEST(MovingObstacle, MovementDataBeyondTheWorldOrAMinuteIsRefusedAndKeepsTheLastGoodData) {
  TriggerMovingObstacle m;
  // Loads known values first, with the other fields left out, which is accepted. Each refused text
  // below must leave these values in place, so a reader that stores fields before it has checked
  // them would fail.
  ASSERT_TRUE(m.DeserializeObstacleData(R"({"localEndPosition":{"x":1,"y":2},"movementTime":2.0})"));
  const char* hostile[] = {
      R"({"movementTime":1e300})",                         // beyond float: no cast may see it
      R"({"movementTime":61})",                            // longer than a race
      R"({"yoyoWaitTimeInEndPosition":-1e39})",
      R"({"localEndPosition":{"x":40,"y":0}})",            // outside the world
      R"({"localStartPosition":{"x":0,"y":-1e308}})",
  };
  for (const char* text : hostile) {
    EXPECT_FALSE(m.DeserializeObstacleData(text)) << text;
    EXPECT_FLOAT_EQ(m.obstacleData.movementTime, 2.0f) << text;
    EXPECT_FLOAT_EQ(m.obstacleData.localEndPosition.y, 2.0f) << text;
  }
}

// The movement time covers both ways, so with 1.0 each way takes 0.5, and with the wait of 0.5 the
// whole cycle lasts 1.5.
TEST(MovingObstacle, YoyoGoesOutWaitsAndComesBack) {
  TriggerMovingObstacle m;
  ASSERT_TRUE(m.DeserializeObstacleData(
      R"({"yoyoMovement":true,"yoyoWaitTimeInEndPosition":0.5,"localStartPosition":{"x":0,"y":0},"localEndPosition":{"x":0,"y":2},"movementTime":1.0})"));
  EXPECT_FALSE(m.DeserializeObstacleData("{\"movementTime\":\"slow\"}"));
  EXPECT_FLOAT_EQ(m.obstacleData.movementTime, 1.0f);
  m.Trigger({0.0f, 0.0f});
  EXPECT_FLOAT_EQ(m.Update(0.5f).y, 2.0f);   // out in half the time
  EXPECT_FLOAT_EQ(m.Update(0.4f).y, 2.0f);   // waiting
  // This step crosses a phase border: 0.1 of the wait is left, and the other 0.5 is just enough
  // for the way back. Time left over from one phase has to flow into the next within a single
  // update.
  EXPECT_FLOAT_EQ(m.Update(0.6f).y, 0.0f);   // back
  EXPECT_FALSE(m.Moving());
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST(PathIntersection, CrossingsButNotTouches) {
  struct Case {
    Vector2 a, b, c, d;
    bool crosses;
    Vector2 point;
  };
  for (const Case& c : {Case{{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
                        Case{{0, 0}, {1, 1}, {1, 1}, {2, 0}, false, {0, 0}},     // meeting at an end point
                        Case{{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {0, 0}},     // collinear
                        Case{{0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {0, 0}}}) { // apart
    // Starts from a value no case expects. For the misses the expected point is (0, 0), so the
    // function must write zero to the output there instead of leaving it untouched.
    Vector2 p{9, 9};
    EXPECT_EQ(PathIntersection::LineSegmentIntersection(c.a, c.b, c.c, c.d, p), c.crosses);
    EXPECT_EQ(p, c.point);
  }
  // The outline is local and the transform moves it to x = 9 to 11, while the segment is given in
  // world coordinates. Hits come in edge order, not by distance along the segment; the top and
  // bottom edges run parallel to it and add none.
  const auto hits = PathIntersection::CheckIntersections(engine::Affine2::Translation({10, 0}), Square({0, 0}, 1.0f),
                                                         {8, 0}, {12, 0});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], Vector2(9, 0));  // the edge from the last point to the first comes first
  EXPECT_EQ(hits[1], Vector2(11, 0));
}

}  // namespace
}  // namespace slugrace

namespace slugrace {
namespace {

TEST(Decorations, PigeonWandersToTargetsDrawnYThenX) {
  const engine::Bounds2 screen{{-5.0f, -9.0f}, {5.0f, 9.0f}};
  PigeonTest pigeon([&] { return screen; });
  engine::Random::InitState(4);
  pigeon.Start();
  engine::XorShift128 expected(4);
  // Drawn in separate statements because C++ does not fix the order in which function arguments
  // are evaluated; two draws inside one `Vector2(...)` could swap x and y between compilers.
  const float y = expected.Range(-9.0f, 9.0f);
  const float x = expected.Range(-5.0f, 5.0f);
  EXPECT_EQ(pigeon.targetPosition, Vector2(x, y));
  const float seconds = Vector2(x, y).magnitude() / pigeon.speed;
  // Stops about 0.05 seconds before arrival, since reaching the target makes the pigeon draw a new
  // one and the distance check would then be against the wrong point. The longer step further down
  // covers the rest.
  for (float t = 0; t < seconds - 0.05f; t += 0.01f) pigeon.Update(0.01f);
  EXPECT_LT((pigeon.Position() - Vector2(x, y)).magnitude(), 0.05f);
  pigeon.Update(0.1f);
  EXPECT_NE(pigeon.targetPosition, Vector2(x, y));  // a new target once there
}

TEST(Decorations, PatternStepsOnlyWithoutTheBeatMode) {
  PatternAnimation beat;
  beat.Start();
  beat.Update(1.0f);
  EXPECT_EQ(beat.warpTiling, 0.0f);
  PatternAnimation timed;
  timed.useBPM = false;
  timed.Start();
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    timed.Update(0.1f);
    seen.push_back(timed.warpTiling);
  }
  // The value climbs by 0.004 per update, turns at 0.008, falls to 0 and turns again, so the fifth
  // step equals the first.
  EXPECT_EQ(seen, (std::vector<float>{0.004f, 0.008f, 0.004f, 0.0f, 0.004f}));
  const OutlineMesh mesh = DrawCollider(Square({0, 0}, 1.0f));
  EXPECT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.triangles.size(), 6u);
}

}  // namespace
}  // namespace slugrace
