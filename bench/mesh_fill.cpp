// Two slug trails filled on the software renderer at 720×1280, as the race camera close in
// shows them: long curving ribbons of the shipped trail picture, one colour each, blended over
// each other, most of their length off the frame. `own:1` is our fill, `own:0` SDL's triangles
// (the windowed path), so the two can be set side by side; a plain coloured ribbon whose
// colour changes along it is the other case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "model/GameData.h"

namespace {

using namespace engine;

Mesh Trail(float x0, float phase, Color color, bool textured) {
  std::vector<Vector2> line;
  // 3,000 pixels long, about a tenth of it on the frame, one point every 6 pixels.
  for (int i = 0; i < 500; ++i) {
    const float t = static_cast<float>(i) / 499.0f;
    line.push_back({x0 + 60.0f * std::sin(t * 9.0f + phase), -1700.0f + 3000.0f * t});
  }
  RibbonStyle style;
  style.startWidth = style.endWidth = 28.0f;
  style.startColor = color;
  style.endColor = textured ? color : Color{color.b, color.r, color.g, color.a * 0.5f};
  Mesh mesh;
  BuildRibbon(line, style, mesh);
  return mesh;
}

void BM_TrailMeshes(benchmark::State& state) {
  const bool own = state.range(0) != 0, textured = state.range(1) != 0;
  auto renderer = Renderer::CreateHeadless(720, 1280);
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  renderer->SetOwnCopies(own);
  TexturePtr trail = renderer->LoadTexture(slugrace::GameData::AssetsDir() + "/art/slug/trail.png");
  if (textured && !trail) {
    state.SkipWithError("no trail picture");
    return;
  }
  const Mesh meshes[2] = {Trail(340.0f, 0.0f, {0.95f, 0.35f, 0.3f, 1.0f}, textured),
                          Trail(356.0f, 0.7f, {0.4f, 0.8f, 0.35f, 1.0f}, textured)};
  // Cleared once: blending costs the same over whatever the last frame left.
  renderer->Clear({0.9f, 0.82f, 0.6f, 1.0f});
  for (auto _ : state) {
    for (const Mesh& m : meshes) renderer->DrawMesh(m, Affine2::Identity(), textured ? trail.get() : nullptr);
    renderer->Present();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TrailMeshes)->ArgNames({"own", "textured"})->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);

}  // namespace
