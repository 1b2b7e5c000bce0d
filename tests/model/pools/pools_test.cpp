/*
 * Exercises pools that build instances from a template, hand them out and take them back for
 * reuse. A collection sits on a game object, registers itself under a key and owns one pool per
 * template; spawning takes the oldest idle instance or builds a new one, and despawning
 * deactivates it and puts it at the back of the idle list. The registry is shared by the whole
 * process, so it is cleared around each fixture test. Destruction happens in two steps, a request
 * and then the freeing in the next frame, and several tests look at the state between the two.
 */
#include "model/pools/Pools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace slugrace {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::ObjectTemplate;
using engine::Vector3;

// Two distinct item kinds let a test ask for a pool with the wrong kind.
class Meteor : public engine::Component, public ITemplatePoolItem {};
class Spark : public engine::Component, public ITemplatePoolItem {};

class PoolsTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::LogCapture log;
  // Counts the meteors built so far and numbers their names. A low number after a spawn shows
  // reuse, and an unchanged count shows that nothing new was built.
  int made = 0;
  ObjectTemplate meteorTemplate{"Meteor", [this](GameObject& g) {
                                  g.SetName("Meteor" + std::to_string(++made));
                                  g.AddComponent<Meteor>();
                                }};
  ObjectTemplate sparkTemplate{"Spark", [](GameObject& g) { g.AddComponent<Spark>(); }};
  // Builds an object without any pooled component, for the cases where a template cannot serve its
  // pool.
  ObjectTemplate bareTemplate{"Bare", [](GameObject&) {}};

  // Keys left behind by another test would make a new collection with the same key destroy itself.
  void SetUp() override { Pools::ClearRegistry(); }
  void TearDown() override { Pools::ClearRegistry(); }

  // Builds a collection with the given number of idle meteors and a spark pool that starts empty.
  // The instances exist as soon as this returns, so tests can read the pool without running a
  // frame.
  Pools* MakeCollection(const std::string& key, int meteors) {
    GameObject* g = GameObject::Create("Pools " + key);
    return g->AddComponent<Pools>(key, std::vector<TemplatePoolData>{
                                           TemplatePoolData::Of<Meteor>(&meteorTemplate, meteors),
                                           TemplatePoolData::Of<Spark>(&sparkTemplate, 0)});
  }

  // Turns instances into their numbered names, so that one comparison checks both order and reuse.
  static std::vector<std::string> Names(const std::vector<Meteor*>& v) {
    std::vector<std::string> out;
    for (auto* m : v) out.push_back(m->name());
    return out;
  }
};

// Instances made in advance wait inactive under the collection's transform and already know their
// pool, which lets them be returned later without naming it.
TEST_F(PoolsTest, PreAllocatedInstancesAreIdleInactiveAndLinked) {
  Pools* pools = MakeCollection("AmbientEvents", 3);
  auto pool = pools->GetTemplatePool<Meteor>(&meteorTemplate);
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->idleCount(), 3u);
  EXPECT_EQ(pool->spawnedCount(), 0u);
  for (const auto& idle : pool->pool()) {
    EXPECT_FALSE(idle->gameObject()->activeSelf());
    EXPECT_EQ(idle->transform()->parent(), pools->transform());
    EXPECT_EQ(idle->SourcePool(), pool);
  }
  EXPECT_EQ(pool->PoolTransform(), pools->transform());
  EXPECT_TRUE(log.entries().empty());
}

// Asking for five with three idle reuses Meteor1 to Meteor3 first and then builds Meteor4 and
// Meteor5.
TEST_F(PoolsTest, GroupHandsOutIdleInstancesInOrderThenNewOnesAllUnderTheNewParent) {
  Pools* pools = MakeCollection("AmbientEvents", 3);
  auto pool = pools->GetTemplatePool<Meteor>(&meteorTemplate);
  GameObject* shower = GameObject::Create("Shower");
  GameObject* earlier = GameObject::Create("Earlier");
  earlier->AddComponent<Meteor>();

  std::vector<Meteor*> got{earlier->GetComponent<Meteor>()};  // appended to, never overwritten
  pool->SpawnGroup(5, shower->transform(), &got);
  EXPECT_EQ(Names(got), (std::vector<std::string>{"Earlier", "Meteor1", "Meteor2", "Meteor3", "Meteor4", "Meteor5"}));
  // Starts at 1 because the entry at 0 was in the list beforehand and belongs to no pool.
  for (size_t i = 1; i < got.size(); ++i) {
    EXPECT_TRUE(got[i]->gameObject()->activeSelf()) << i;
    EXPECT_EQ(got[i]->transform()->parent(), shower->transform()) << i;  // reused ones too
    EXPECT_EQ(got[i]->SourcePool(), pool) << i;
  }
  EXPECT_EQ(pool->idleCount(), 0u);
  EXPECT_EQ(pool->spawnedCount(), 5u);

  // Without a parent the group stays under the pool's transform; no result list is fine.
  pool->DespawnAll();
  EXPECT_EQ(pool->idleCount(), 5u);
  pool->SpawnGroup(2, nullptr);
  EXPECT_EQ(pool->spawnedInstances()[0]->name(), "Meteor1");
  EXPECT_EQ(pool->spawnedInstances()[0]->transform()->parent(), pools->transform());
  // Still five: the second group was served from the idle list without building anything.
  EXPECT_EQ(made, 5);
}

// Covers the forms of spawning with a parent, a position or a rotation. Two instances are idle at
// the start, so a and b are reused and c has to be built.
TEST_F(PoolsTest, SpawnFormsPlaceActivateAndReuseInFifoOrder) {
  Pools* pools = MakeCollection("AmbientEvents", 2);
  auto pool = pools->GetTemplatePool<Meteor>(&meteorTemplate);
  GameObject* parent = GameObject::Create("Parent");
  // The offset parent tells world from local placement. An instance spawned at x = 1 must end at
  // world x = 1, which is local x = -9 under this parent.
  parent->transform()->SetLocalPosition({10, 0, 0});

  Meteor* a = pool->Spawn(parent->transform(), Vector3(1, 2, 0), EulerRotation(Vector3(0, 0, 90)));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "Meteor1");
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 0));
  EXPECT_FLOAT_EQ(a->transform()->eulerAngles().z, 90.0f);

  Meteor* b = pool->Spawn(Vector3(3, 4, 0));
  EXPECT_EQ(b->name(), "Meteor2");
  EXPECT_EQ(b->transform()->parent(), pools->transform());
  EXPECT_EQ(b->transform()->position(), Vector3(3, 4, 0));

  // Passing a null parent here differs from leaving the parent out, which keeps the instance under
  // the pool, and also from a group spawn, where null means the pool's transform.
  Meteor* c = pool->Spawn(nullptr);  // a parent form with none: a root
  EXPECT_EQ(c->name(), "Meteor3");
  EXPECT_EQ(c->transform()->parent(), nullptr);

  // b is returned before a, so the idle order becomes Meteor2, Meteor1, and the two spawns further
  // down must follow it.
  pool->Despawn(b);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_EQ(b->transform()->parent(), pools->transform());
  EXPECT_EQ(b->transform()->position(), Vector3(3, 4, 0));  // world placement kept
  Despawn(static_cast<ITemplatePoolItem*>(a));                 // through the item's own pool link
  EXPECT_EQ(pool->Spawn()->name(), "Meteor2");
  EXPECT_EQ(pool->Spawn(EulerRotation(Vector3(0, 0, 45)))->name(), "Meteor1");
  EXPECT_EQ(made, 3);
  EXPECT_TRUE(log.entries().empty());
}

// The first return moves the instance out of the spawned list, so the second one no longer finds
// it there. It warns and changes nothing, otherwise one instance could be handed out to two users.
TEST_F(PoolsTest, DespawnTwiceOnlyWarns) {
  Pools* pools = MakeCollection("AmbientEvents", 1);
  auto pool = pools->GetTemplatePool<Meteor>(&meteorTemplate);
  Meteor* m = pool->Spawn();
  pool->Despawn(m);
  ASSERT_TRUE(log.entries().empty());
  pool->Despawn(m);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.entries()[0].text, "The instance Meteor1 does not belong to the pool of template Meteor");
  EXPECT_EQ(pool->idleCount(), 1u);  // not listed twice
  EXPECT_EQ(pool->spawnedCount(), 0u);
}

// An idle instance can be destroyed behind the pool's back. Spawning has to step over such
// entries, warning once for each, until it finds a living one.
TEST_F(PoolsTest, DestroyedIdleInstancesAreDroppedWithAWarning) {
  Pools* pools = MakeCollection("AmbientEvents", 3);
  auto pool = pools->GetTemplatePool<Meteor>(&meteorTemplate);
  engine::Destroy(pool->pool()[0]->gameObject());
  runtime.Frame(0.016f);
  // The freed first entry is still in the list, because entries are dropped only when a spawn
  // meets them. Index 1 is therefore still Meteor2.
  engine::Destroy(pool->pool()[1]->gameObject());  // requested, not freed yet: gone all the same

  Meteor* m = pool->Spawn();
  EXPECT_EQ(m->name(), "Meteor3");
  EXPECT_EQ(log.Count("An idle instance of the pool of template Meteor was destroyed; it is dropped"), 2);

  // In a group the destroyed one is replaced by a new instance in its place.
  pool->Despawn(m);
  // Meteor3 was the last living instance and is now the only idle entry. The group of two drops it
  // and builds Meteor4 and Meteor5.
  engine::Destroy(m->gameObject());
  // Clears the two earlier warnings, so the count below covers the group spawn alone.
  log.Clear();
  std::vector<Meteor*> got;
  pool->SpawnGroup(2, &got);
  EXPECT_EQ(Names(got), (std::vector<std::string>{"Meteor4", "Meteor5"}));
  EXPECT_EQ(log.Count("An idle instance of the pool of template Meteor was destroyed; it is dropped"), 1);
}

// Returning all instances keeps their spawn order in the idle list. Destroying the residual ones
// then empties that list, and the next spawn has to build Meteor4.
TEST_F(PoolsTest, DespawnAllAndDestroyResidualInstances) {
  Pools* pools = MakeCollection("AmbientEvents", 0);
  auto pool = pools->GetTemplatePool<Meteor>(&meteorTemplate);
  std::vector<Meteor*> got;
  pool->SpawnGroup(3, &got);
  pool->DespawnAll();
  EXPECT_EQ(pool->spawnedCount(), 0u);
  ASSERT_EQ(pool->idleCount(), 3u);
  EXPECT_EQ(pool->pool()[0]->name(), "Meteor1");
  for (auto* m : got) EXPECT_FALSE(m->gameObject()->activeSelf());

  // The reference notices the destruction, which a plain pointer cannot, and it reports the
  // instance as gone before any frame has run.
  engine::Ref<Meteor> first = got[0];
  pool->DestroyResidualInstances();
  EXPECT_EQ(pool->idleCount(), 0u);
  EXPECT_TRUE(IsGone(first));
  EXPECT_EQ(pool->Spawn()->name(), "Meteor4");
}

// The pool is still created when its template lacks the pooled component, but it stays empty.
// Callers therefore have to expect null from a spawn even when they hold a valid pool.
TEST_F(PoolsTest, TemplateWithoutThePooledKindGivesNoInstance) {
  GameObject* g = GameObject::Create("Pools");
  auto* pools = g->AddComponent<Pools>("Odd", std::vector<TemplatePoolData>{TemplatePoolData::Of<Meteor>(&bareTemplate, 1)});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The template Bare has no Meteor to pool"));
  auto pool = pools->GetTemplatePool<Meteor>(&bareTemplate);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->idleCount(), 0u);
  EXPECT_EQ(pool->Spawn(), nullptr);
}

// The first collection to claim a key keeps it. The later one asks for its own destruction while
// being added, so its pointer can be used only until the next frame.
TEST_F(PoolsTest, SecondCollectionWithATakenKeyRemovesItselfAndKeepsTheFirstRegistered) {
  Pools* first = MakeCollection("AmbientEvents", 1);
  Pools* second = MakeCollection("AmbientEvents", 1);
  engine::Ref<Pools> secondRef = second;
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "A scene pool with the same name key already exists. The instance will be destroyed"));
  EXPECT_TRUE(IsGone(secondRef));
  // Running a frame frees the refused collection. The key must still lead to the first one
  // afterwards, so the clean-up of the second may not remove an entry that is not its own.
  runtime.Frame(0.016f);
  EXPECT_EQ(secondRef.get(), nullptr);
  EXPECT_EQ(Pools::GetCollection("AmbientEvents"), first);
}

// Between the request and the freeing, the key is still registered but its collection is gone,
// which counts as an error. Once the frame has run the key is unknown, which is only a warning.
TEST_F(PoolsTest, GetCollectionOfADestroyedCollectionLogsTheErrorAndGivesNone) {
  Pools* pools = MakeCollection("AmbientEvents", 1);
  EXPECT_EQ(Pools::GetCollection("AmbientEvents"), pools);
  engine::Destroy(pools->gameObject());
  EXPECT_EQ(Pools::GetCollection("AmbientEvents"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Something went wrong! A scene pool has been destroyed but the pools dictionary still "
                           "contains its key. Returning null."));

  runtime.Frame(0.016f);  // gone for good: the key went with it
  log.Clear();
  // The second argument turns the warning off, for callers that merely want to know whether the
  // collection exists.
  EXPECT_EQ(Pools::GetCollection("AmbientEvents", false), nullptr);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(Pools::GetCollection("AmbientEvents"), nullptr);
  EXPECT_EQ(log.entries(), (std::vector<engine::LogEntry>{
                               {LogLevel::Warning, "Couldn't find a pool collection with key AmbientEvents. Returning null."}}));
}

// An empty spark pool is still found without a message. The three failing requests each return
// null with their own error: a wrong kind, a template without a pool, and no template at all.
TEST_F(PoolsTest, GetTemplatePoolErrors) {
  Pools* pools = MakeCollection("AmbientEvents", 1);
  EXPECT_NE(pools->GetTemplatePool<Spark>(&sparkTemplate), nullptr);
  EXPECT_TRUE(log.entries().empty());

  EXPECT_EQ(pools->GetTemplatePool<Spark>(&meteorTemplate), nullptr);
  EXPECT_EQ(pools->GetTemplatePool<Meteor>(&bareTemplate), nullptr);
  EXPECT_EQ(pools->GetTemplatePool<Meteor>(nullptr), nullptr);
  EXPECT_EQ(log.entries(),
            (std::vector<engine::LogEntry>{
                {LogLevel::Error, "The pool of template Meteor in collection AmbientEvents is a pool of Meteor, not of Spark"},
                {LogLevel::Error, "The template Bare has no pool in collection AmbientEvents"},
                {LogLevel::Error, "A template pool was asked for without a template in collection AmbientEvents"}}));
}

// A definition without a template is left out, and the ones after it in the list are still built.
TEST_F(PoolsTest, NullDefinitionIsSkippedWithAWarning) {
  GameObject* g = GameObject::Create("Pools");
  TemplatePoolData empty;
  auto* pools = g->AddComponent<Pools>("Mixed", std::vector<TemplatePoolData>{empty, TemplatePoolData::Of<Meteor>(&meteorTemplate, 1)});
  EXPECT_EQ(log.entries(), (std::vector<engine::LogEntry>{
                               {LogLevel::Warning, "Null template pool detected in pool collection Mixed. Skipping"}}));
  EXPECT_NE(pools->GetTemplatePool<Meteor>(&meteorTemplate), nullptr);
}

// The spawner checks the key before it builds. AmbientEvents is already registered, so its builder
// never runs; the null entry is skipped with a warning, and Effects accounts for the single build.
TEST_F(PoolsTest, ScenePoolsSpawnerMakesOnlyUnregisteredCollections) {
  MakeCollection("AmbientEvents", 0);
  int built = 0;
  PoolsCollectionTemplate ambient{"AmbientEvents", {"Ambient", [&](GameObject& g) {
                                                      ++built;
                                                      g.AddComponent<Pools>("AmbientEvents", std::vector<TemplatePoolData>{});
                                                    }}};
  PoolsCollectionTemplate effects{"Effects", {"Effects", [&](GameObject& g) {
                                                ++built;
                                                g.AddComponent<Pools>("Effects", std::vector<TemplatePoolData>{});
                                              }}};
  GameObject* s = GameObject::Create("Spawner");
  s->AddComponent<ScenePoolsSpawner>(std::vector<const PoolsCollectionTemplate*>{&ambient, nullptr, &effects});
  // A count of 2 would mean that a duplicate had been built first and then removed itself.
  EXPECT_EQ(built, 1);
  EXPECT_NE(Pools::GetCollection("Effects"), nullptr);
  EXPECT_EQ(log.entries(), (std::vector<engine::LogEntry>{
                               {LogLevel::Warning, "Null pools collection detected in Spawner. Skipping"}}));
}

// An instance that no pool created has nowhere to go back to, so returning it leaves it active
// where it is.
TEST_F(PoolsTest, ItemWithoutAPoolOnlyWarns) {
  GameObject* g = GameObject::Create("Loose");
  Meteor* m = g->AddComponent<Meteor>();
  Despawn(static_cast<ITemplatePoolItem*>(m));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "The instance has no pool to return to"));
  EXPECT_TRUE(g->activeSelf());
}

// Does without the fixture, whose clearing of the registry would hide what is tested here: keys
// must not outlive the runtime they were registered in.
TEST(PoolsRegistry, ANewRunStartsWithAnEmptyTable) {
  engine::LogCapture log;
  {
    // Ends with the inner block, so the second runtime starts only after this one has been torn
    // down.
    engine::Runtime first;
    GameObject::Create("Pools")->AddComponent<Pools>("AmbientEvents", std::vector<TemplatePoolData>{});
    ASSERT_TRUE(Pools::IsRegistered("AmbientEvents"));
  }
  engine::Runtime second;
  EXPECT_FALSE(Pools::IsRegistered("AmbientEvents"));
  GameObject::Create("Pools")->AddComponent<Pools>("AmbientEvents", std::vector<TemplatePoolData>{});
  EXPECT_TRUE(log.entries().empty());  // not refused as a duplicate
  EXPECT_NE(Pools::GetCollection("AmbientEvents"), nullptr);
}

}  // namespace
}  // namespace slugrace
