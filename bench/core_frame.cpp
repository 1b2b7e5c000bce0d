// Cost of the engine core's frame on the simulation's virtual clock: one frame of one physics
// step with a scene of components, and the world-placement queries the slug controllers make.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

class Ticker : public engine::Component {
 public:
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
  void FixedUpdate() override { ++ticks; }
};

void BM_VirtualFrame(benchmark::State& state) {
  engine::Runtime runtime;
  engine::Time::SetFixedDeltaTime(0.01f);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine::GameObject::Create("t")->AddComponent<Ticker>();
  for (auto _ : state) runtime.StepVirtualFrame();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VirtualFrame)->Arg(10)->Arg(100)->Arg(1000);

void BM_WorldPositionAtDepth(benchmark::State& state) {
  engine::Runtime runtime;
  engine::Transform* t = engine::GameObject::Create("root")->transform();
  t->SetLocalEulerAngles({0, 180, 30});
  for (int i = 0; i < state.range(0); ++i) {
    t = engine::GameObject::Create("child", t)->transform();
    t->SetLocalPosition({1, 0.5f, 0});
    t->SetLocalEulerAngles({0, 0, 15});
  }
  for (auto _ : state) benchmark::DoNotOptimize(t->position());
}
BENCHMARK(BM_WorldPositionAtDepth)->Arg(1)->Arg(4)->Arg(8);

}  // namespace
