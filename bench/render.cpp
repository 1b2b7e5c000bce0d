// One frame on the software renderer at 720×1280: 200 sprites, 8 meshes of 600 vertices and
// 20 texts, sorted and drawn through the camera.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/ScrollView.h"

namespace {

using namespace engine;

// Owns what BM_SoftwareFrame draws, built once before its loop so that the timed part covers
// queueing, sorting and drawing but not setup.
struct Scene {
  std::unique_ptr<Renderer> renderer;
  Camera camera;
  std::vector<Sprite> sprites;
  std::vector<Affine2> placements;
  std::vector<Mesh> meshes;
  std::vector<std::string> texts;

  Scene() {
    renderer = Renderer::CreateHeadless(720, 1280);
    camera.orthographicSize = 6.4f;
    // A 64×64 disc with soft edges, like the art's sprites.
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // 31.5 is the midpoint of 0 to 63, so the disc is centred between pixels. d is about 0.98
        // at the middle of an edge and 1.39 in a corner; from 1 outwards alpha is 0.
        float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
        std::uint8_t* p = &px[(y * 64 + x) * 4];
        p[0] = 200;
        // Even in a corner, with d at 1.39, the factor is about 0.3, so the value stays within 0
        // to 255 and the cast is well defined.
        p[1] = static_cast<std::uint8_t>(255 * (1 - d * 0.5f));
        p[2] = 90;
        p[3] = d < 1 ? 255 : 0;
      }
    Sprite s = Sprite::FromTexture(renderer->CreateTexture(64, 64, px.data()));
    for (int i = 0; i < 200; ++i) {
      sprites.push_back(s);
      // Fractional parts give the same spread on each run without a random generator. The factors
      // for x and y add up to 1, so as x grows y falls, and the sprites from i = 1 on overlap
      // along one diagonal; i = 1 lands near (0.80, -1.46).
      float x = -3.4f + 6.8f * std::fmod(i * 0.618034f, 1.0f);
      float y = -6.2f + 12.4f * std::fmod(i * 0.381966f, 1.0f);
      placements.push_back(Affine2::Translation({x, y}) * Affine2::RotationDegrees(i * 7.0f));
    }
    for (int m = 0; m < 8; ++m) {
      std::vector<Vector2> line;
      for (int i = 0; i < 300; ++i) {
        // Dividing by 299 rather than 300 makes the last point reach t = 1, so each line runs the
        // full way from x = -3.3 to 3.3.
        float t = i / 299.0f;
        // Centre lines are 1.5 apart, from -5.5 to 5.0, and each swings 0.6 either way. The phase
        // m keeps the curves from being plain copies.
        line.push_back({-3.3f + 6.6f * t, -5.5f + m * 1.5f + 0.6f * std::sin(t * 12.0f + m)});
      }
      Mesh mesh;
      BuildRibbon(line, {0.2f, 0.35f, {1, 1, 1, 0.4f}, {0.9f, 0.8f, 0.3f, 1}}, mesh);
      meshes.push_back(std::move(mesh));
    }
    for (int i = 0; i < 20; ++i) texts.push_back("PLAYER " + std::to_string(i + 1));
  }
};

void BM_SoftwareFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  RenderList list;
  TextStyle style;
  style.fontSize = 0.4f;
  style.shadow = true;
  style.shadowOffset = {0.03f, -0.03f};
  for (auto _ : state) {
    list.Clear();
    for (std::size_t i = 0; i < scene.sprites.size(); ++i) {
      // The middle key cycles through 0 to 6, so neighbours in the vector get different keys and
      // the list is not handed over already in order.
      list.AddSprite(scene.sprites[i], scene.placements[i], Color::white(), {0, static_cast<int>(i % 7), 0});
    }
    // m is a reference, so the pointer names the mesh inside scene.meshes and stays valid through
    // Render. A by-value loop variable would be gone by then.
    for (const Mesh& m : scene.meshes) list.AddMesh(&m, Affine2::Identity(), {1, 0, 0});
    for (std::size_t i = 0; i < scene.texts.size(); ++i) {
      float y = 5.8f - static_cast<float>(i) * 0.6f;
      list.AddText(scene.texts[i], style, {-3.5f, y, 7.0f, 0.5f}, Affine2::Identity(), {3, 0, 0});
    }
    list.Render(*scene.renderer, scene.camera);
    scene.renderer->Present();
    // Makes the compiler treat the frame's memory writes as observed, so it can't drop them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

// The interface alone: a scrolling list of 40 rows (image, two texts, a button each) under a
// message box, laid out and drawn at 720×1280.
void BM_CanvasFrame(benchmark::State& state) {
  auto renderer = Renderer::CreateHeadless(720, 1280);
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  Canvas canvas;
  ScrollView* view = canvas.Add<ScrollView>("rooms");
  view->rect.Stretch(40);
  VerticalLayoutGroup* list = view->content->Add<VerticalLayoutGroup>("list");
  // Both anchors and the pivot sit at y = 1, so the height that comes from the rows extends from
  // that edge only. The rows need 40 * 90 + 39 * 8 = 3912, about three times the frame's height.
  list->rect.anchorMin = {0, 1};
  list->rect.anchorMax = {1, 1};
  list->rect.pivot = {0.5f, 1};
  list->spacing = 8;
  list->fitContent = true;
  list->controlChildWidth = true;
  for (int i = 0; i < 40; ++i) {
    Image* row = list->Add<Image>("row");
    row->rect.sizeDelta = {0, 90};
    row->color = {0.9f, 0.85f, 0.7f, 1};
    Text* name = row->Add<Text>("name");
    // Both texts of a row stretch over the same area; left and right alignment keep them apart.
    name->rect.Stretch(10);
    name->text = "ROOM " + std::to_string(i + 1);
    name->style.alignment = TextAlignment::MiddleLeft;
    name->style.fontSize = 30;
    Text* count = row->Add<Text>("count");
    count->rect.Stretch(10);
    count->text = std::to_string(i % 4 + 1) + "/4";
    count->style.alignment = TextAlignment::MiddleRight;
    count->style.fontSize = 26;
    Button* join = row->Add<Button>("join");
    join->rect.AnchorAt({0.5f, 0.5f}, {60, 0}, {140, 60});
  }
  MessageBoxPanel* box = canvas.Add<MessageBoxPanel>();
  // Null actions are enough because the loop only draws and never presses a button.
  box->Fill("connection lost", "The connection to the match was lost.", {{"RETRY", nullptr}, {"CANCEL", nullptr}});
  for (auto _ : state) {
    renderer->Clear(Color::black());
    canvas.Render(*renderer);
    renderer->Present();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMillisecond);

}  // namespace
