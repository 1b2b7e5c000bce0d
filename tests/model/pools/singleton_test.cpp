/*
 * Exercises two kinds of lazily made singleton component: one placed on a new object, and one
 * built by a template registered under the type's name. Instance() returns the held pointer, or
 * else looks for a live component before making one, and the tests steer it into each path.
 * NullInstance() empties the held pointer but leaves the component alive, which is how the search
 * path is reached. The held pointers and the template registry outlive a single test, so the
 * fixture resets them.
 */
#include "model/pools/Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

namespace slugrace {
namespace {

using engine::GameObject;
using engine::LogLevel;

class ReplayRecorder : public Singleton<ReplayRecorder> {
 public:
  // A count of 1 shows that the nested Instance() call did not wake the component a second time.
  int awakeCount = 0;

 protected:
  void Awake() override {
    ++awakeCount;
    Instance();  // asking for the instance while it is being made must not hang
  }
};

class Hud : public SingletonFromTemplate<Hud> {
 public:
  int value = 0;
};

class SingletonTest : public ::testing::Test {
 protected:
  engine::Runtime runtime;
  engine::LogCapture log;
  void SetUp() override {
    SingletonTemplates::Clear();
    // IsInstanced() is asked first, because Instance() on an empty slot would make the very object
    // this reset is meant to forget.
    if (auto* r = ReplayRecorder::IsInstanced() ? ReplayRecorder::Instance() : nullptr) r->NullInstance();
    if (auto* h = Hud::IsInstanced() ? Hud::Instance() : nullptr) h->NullInstance();
  }
  void TearDown() override { SingletonTemplates::Clear(); }
};

TEST_F(SingletonTest, MakesOneNamedInstanceOnDemandAndKeepsIt) {
  EXPECT_FALSE(ReplayRecorder::IsInstanced());
  ReplayRecorder* r = ReplayRecorder::Instance();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->name(), "(singleton) ReplayRecorder");
  EXPECT_EQ(r->awakeCount, 1);
  EXPECT_TRUE(ReplayRecorder::IsInstanced());
  EXPECT_EQ(ReplayRecorder::Instance(), r);
  EXPECT_EQ(engine::FindObjectsOfType<ReplayRecorder>().size(), 1u);
  EXPECT_TRUE(log.entries().empty());

  // Once destroyed, the next call makes a new one.
  engine::Destroy(r->gameObject());
  EXPECT_FALSE(ReplayRecorder::IsInstanced());
  // The slot is already empty before this frame; the frame lets the destroyed component go, so the
  // count below sees just the new one.
  runtime.Frame(0.016f);
  ReplayRecorder* again = ReplayRecorder::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(engine::FindObjectsOfType<ReplayRecorder>().size(), 1u);
}

TEST_F(SingletonTest, FindsAnExistingOneAndReportsDuplicates) {
  GameObject* a = GameObject::Create("A");
  ReplayRecorder* first = a->AddComponent<ReplayRecorder>();  // its Awake takes the instance
  first->NullInstance();
  GameObject::Create("B")->AddComponent<ReplayRecorder>();
  // B's Awake took the emptied slot, so it is emptied again. Otherwise Instance() would return the
  // held component without searching and log no error.
  first->NullInstance();
  log.Clear();

  EXPECT_EQ(ReplayRecorder::Instance(), first);
  EXPECT_EQ(log.entries(), (std::vector<engine::LogEntry>{
                               {LogLevel::Error,
                                "[Singleton] Something went really wrong  - there should never be more than 1 "
                                "singleton! Reopening the scene might fix it."}}));
  EXPECT_EQ(engine::FindObjectsOfType<ReplayRecorder>().size(), 2u);  // none made
}

TEST_F(SingletonTest, FromTemplateInstantiatesTheTemplateNamedAfterTheKind) {
  EXPECT_EQ(Hud::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[Singleton] No singleton template named Hud"));

  // The key must equal the type's name, while the object made is named after the template's own
  // "HudRoot".
  SingletonTemplates::Register("Hud", {"HudRoot", [](GameObject& g) { g.AddComponent<Hud>()->value = 7; }});
  Hud* h = Hud::Instance();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->value, 7);
  EXPECT_EQ(h->name(), "HudRoot");
  EXPECT_EQ(Hud::Instance(), h);

  engine::Destroy(h->gameObject());
  runtime.Frame(0.016f);  // its destruction forgets it
  EXPECT_FALSE(Hud::IsInstanced());
  Hud* next = Hud::Instance();
  ASSERT_NE(next, nullptr);

  GameObject::Create("Extra")->AddComponent<Hud>();
  next->NullInstance();
  log.Clear();
  EXPECT_EQ(Hud::Instance(), next);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "[Singleton] Something went really wrong  - there should never be more than 1 singleton of "
                           "type Hud! Reopenning the scene might fix it."));
}

TEST_F(SingletonTest, TemplateWithoutTheKindGivesNone) {
  // The template exists but its builder adds no component, which gives a different error from a
  // missing template.
  SingletonTemplates::Register("Hud", {"Empty", [](GameObject&) {}});
  EXPECT_EQ(Hud::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[Singleton] The singleton template Hud has no Hud"));
}

}  // namespace
}  // namespace slugrace
