/*
 * Drives a runtime through 400 frames of random object changes and checks that lifecycle callbacks
 * stay paired. Each component tallies its callbacks in a global map under its instance id, so the
 * tallies survive the component. Enable and disable counts are compared with the live state after
 * each frame. The final totals are read once the runtime has gone out of scope, when everything
 * must have been torn down.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Callback counts per component, kept outside the components (which are freed).
struct Counts {
  int awake = 0, enable = 0, disable = 0, destroy = 0, start = 0;
  bool updatedBeforeStart = false;
};
// Relies on instance ids not being reused during the run; a reused id would merge two components
// and break the limit of one Awake.
std::map<std::uint64_t, Counts> counts;

class Counted : public engine::Component {
 protected:
  Counts& C() { return counts[instanceId()]; }
  void Awake() override { ++C().awake; }
  void OnEnable() override { ++C().enable; }
  void Start() override { ++C().start; }
  void Update() override {
    if (C().start == 0) C().updatedBeforeStart = true;
  }
  void OnDisable() override { ++C().disable; }
  void OnDestroy() override { ++C().destroy; }
};

engine::Routine Wander(int frames) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
}

// Random creation, activation, re-parenting, enabling, routines and destruction over many
// frames, also from inside callbacks; then the callback books must balance.
TEST(ChurnTest, CallbacksStayBalancedUnderRandomChanges) {
  counts.clear();
  engine::LogCapture quiet;
  {
    engine::Runtime runtime;
    // The fixed seed makes a failure repeatable. Adding or reordering draws changes the whole
    // sequence that follows.
    engine::SystemRandom rng(1234);
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Counted>> comps;
    engine::SceneManager::Register("A", [](engine::Scene) {});
    engine::SceneManager::Register("B", [](engine::Scene) {});

    // May return an object that is already due for destruction, since dead references are swept
    // out after the frame.
    auto pickObject = [&]() -> GameObject* {
      if (objects.empty()) return nullptr;
      return objects[static_cast<std::size_t>(rng.Next(static_cast<int>(objects.size())))].get();
    };
    for (int frame = 0; frame < 400; ++frame) {
      for (int op = 0; op < 8; ++op) {
        GameObject* g = pickObject();
        switch (rng.Next(10)) {
          case 0:
          case 1: {
            // A parent that is due to go is replaced by none; otherwise the new object would
            // vanish with it in the same frame.
            GameObject* n = GameObject::Create("n", g && !g->destroyRequested() ? g->transform() : nullptr);
            if (rng.Next(3) == 0) n->SetActive(false);
            objects.emplace_back(n);
            comps.emplace_back(n->AddComponent<Counted>());
            break;
          }
          case 2:
            if (g) g->SetActive(!g->activeSelf());
            break;
          case 3:
            if (g) {
              GameObject* p = pickObject();
              // The parent is drawn separately and may even be a descendant of g, so SetParent
              // meets awkward requests too.
              g->transform()->SetParent(p && p != g ? p->transform() : nullptr, rng.Next(2) == 0);
            }
            break;
          case 4:
            if (!comps.empty()) {
              Counted* c = comps[static_cast<std::size_t>(rng.Next(static_cast<int>(comps.size())))].get();
              if (c) c->SetEnabled(!c->enabled());
            }
            break;
          case 5:
            if (!comps.empty()) {
              Counted* c = comps[static_cast<std::size_t>(rng.Next(static_cast<int>(comps.size())))].get();
              if (c && c->isActiveAndEnabled()) c->StartCoroutine(Wander(rng.Next(1, 5)));
            }
            break;
          case 6:
            if (g) engine::Destroy(g);
            break;
          case 7:
            if (g && rng.Next(4) == 0) engine::DontDestroyOnLoad(g);
            break;
          case 8:
            // Rare by design of the odds: 3200 operations times 1/10 times 1/20 gives about 16
            // loads in a run.
            if (rng.Next(20) == 0) engine::SceneManager::LoadScene(rng.Next(2) ? "A" : "B");
            break;
          default:
            if (g) comps.emplace_back(g->AddComponent<Counted>());
            break;
        }
      }
      runtime.Frame(0.02f);
      std::erase_if(objects, [](const Ref<GameObject>& r) { return !r; });
      std::erase_if(comps, [](const Ref<Counted>& r) { return !r; });
      for (auto& r : comps) {
        const Counts& c = counts[r->instanceId()];
        // A component that has not awoken yet has 0 - 0 and isn't active, so the balance holds for
        // it as well.
        ASSERT_EQ(c.enable - c.disable, r->isActiveAndEnabled() ? 1 : 0);
      }
    }
    // The registry is static and would otherwise carry these scenes into later tests.
    engine::SceneManager::ClearRegistry();
  }
  int awoken = 0, started = 0;
  for (const auto& [id, c] : counts) {
    awoken += c.awake;
    started += c.start;
  }
  // The run really went through the paths (guards against a seed that does nothing).
  EXPECT_GT(awoken, 200);
  EXPECT_GT(started, 100);
  for (const auto& [id, c] : counts) {
    EXPECT_LE(c.awake, 1) << id;
    EXPECT_LE(c.start, 1) << id;
    // Components that were never activated pass with zero on both sides.
    EXPECT_EQ(c.destroy, c.awake) << id;  // every awoken component went with OnDestroy
    EXPECT_EQ(c.enable, c.disable) << id;
    EXPECT_FALSE(c.updatedBeforeStart) << id;
  }
  EXPECT_EQ(engine::detail::RunningRoutineCount(), 0u);
}

}  // namespace
