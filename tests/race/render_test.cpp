/*
 * Plays a recorded race on a headless renderer and saves a picture at four moments: the start,
 * mid-race, the finish and the photo finish. At each one it projects a slug's torso to the screen
 * and checks that the pixels there lean to that slug's red or blue, which ties the record, the
 * scene and the drawing together. The stage only runs forward, so the moments must be waited for
 * in race order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "PlaybackFixture.h"

namespace slugrace {
namespace {

using engine::Vector2;

// Mean colour of a 5 × 5 block around a screen point.
engine::Color Around(engine::Renderer& r, Vector2 p) {
  // Each pixel adds a 25th of its colour, so the sum is already the mean; alpha is fixed at 1. The
  // block reaches two pixels each way, so the point must lie at least that far from the edges.
  engine::Color sum{0, 0, 0, 0};
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const engine::Color c = r.ReadPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
      sum = {sum.r + c.r / 25, sum.g + c.g / 25, sum.b + c.b / 25, 1};
    }
  return sum;
}

struct KeyFrames {
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "slugrace_playback_frames";

  // A constructor can't use ASSERT, so a failed renderer or atlas is only recorded here. The test
  // must check both before drawing.
  KeyFrames() {
    std::string error;
    renderer = engine::Renderer::CreateHeadless(640, 360, &error);
    EXPECT_TRUE(renderer) << error;
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    EXPECT_TRUE(atlas.has_value()) << error;
    std::filesystem::create_directories(folder);
  }

  // Draws the scene, writes it and checks that each slug's body shows its colour where it is.
  void Check(testing::Stage& st, const std::string& name, const std::vector<std::pair<int, bool>>& slugsRedOrBlue) {
    engine::SceneRendering::RenderCameras(*renderer);
    std::string error;
    ASSERT_TRUE(renderer->SavePNG(folder / (name + ".png"), &error)) << error;
    // Brings the camera up to date with its transform before projecting, since it moves and zooms
    // during playback.
    st.camera->SyncFromTransform();
    for (const auto& [clientId, red] : slugsRedOrBlue) {
      const SlugRaceView* view = st.stage->ViewOf(st.stage->SlugOf(clientId));
      ASSERT_NE(view, nullptr);
      const Vector2 torso = view->parts()[0]->transform()->position().xy();
      const Vector2 screen = st.camera->camera.WorldToScreen(torso);
      ASSERT_GE(screen.x, 2.0f) << name;
      ASSERT_LT(screen.x, 638.0f) << name;
      const engine::Color c = Around(*renderer, screen);
      // The leading channel must win by more than 0.2, so grey or the green track can't pass for a
      // slug.
      if (red) {
        EXPECT_GT(c.r, c.b + 0.2f) << name << " slug " << clientId << " at " << screen.x << "," << screen.y;
      } else {
        EXPECT_GT(c.b, c.r + 0.2f) << name << " slug " << clientId << " at " << screen.x << "," << screen.y;
      }
    }
  }
};

TEST(PlaybackFrames, KeyFramesShowTheSlugsInTheirColoursWhereTheRecordPutsThem) {
  KeyFrames frames;
  ASSERT_TRUE(frames.renderer && frames.atlas);
  testing::RecordedRace r;
  ASSERT_TRUE(r.Run());
  // The stage receives a pointer to the atlas inside frames, which is declared earlier and
  // therefore outlives it.
  testing::Stage st(r.race.settings, &*frames.atlas);
  // Same size as the renderer, because projected points are read back as its pixels.
  engine::Screen::SetSize(640, 360);
  // The track: a green band under everything.
  engine::GameObject* ground = engine::GameObject::Create("Track");
  auto* mesh = ground->AddComponent<engine::MeshRenderer>();
  mesh->sortingOrder = -1000;
  engine::BuildFan(std::vector<Vector2>{{-9.5f, -2}, {9.5f, -2}, {9.5f, 2}, {-9.5f, 2}}, {0.35f, 0.6f, 0.3f, 1}, mesh->mesh);
  st.Play({r.red, r.blue}, r.Data());

  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceStarted; }));
  st.runtime.RunFrames(30, 1.0f / 60.0f);
  frames.Check(st, "start", {{1, true}, {2, false}});

  ASSERT_TRUE(st.RunUntil([&] { return st.stage->raceTime >= st.stage->raceDuration * 0.5f; }));
  // Mid-race the heads are where the record's segments put them.
  for (int id : {1, 2}) {
    SlugControllerRace* s = st.stage->SlugOf(id);
    const auto& seg = s->SimulationData().processedSlugPathPoints[static_cast<std::size_t>(s->PathIndex())];
    // The head must lie between the start and the target of its current segment, with a small
    // allowance for rounding.
    EXPECT_LE(s->SlugTargetPosition().x, seg.targetPoint.x + 1e-4f);
    EXPECT_GE(s->SlugTargetPosition().x, s->currentpathStartPosition.x - 1e-4f);
  }
  EXPECT_GT(st.stage->SlugOf(1)->SlugTargetPosition().x, st.stage->SlugOf(2)->SlugTargetPosition().x);
  frames.Check(st, "mid_race", {{1, true}, {2, false}});

  // Past the line: the winner's banner and the arrival list over the zoomed-out track.
  ASSERT_TRUE(st.RunUntil([&] { return st.ui->arrivals.size() == 2; }));
  st.runtime.RunFrames(60, 1.0f / 60.0f);
  frames.Check(st, "finish", {{1, true}, {2, false}});

  ASSERT_TRUE(st.RunUntil([&] { return st.ui->photoBordShown; }));
  st.runtime.RunFrames(20, 1.0f / 60.0f);
  frames.Check(st, "photo_finish", {{1, true}});
  // The board's bars take the winner's colour.
  const engine::Color bar = st.ui->photoBord->up->mesh.vertices[0].color;
  EXPECT_EQ(bar, r.red->PlayerColor());
  // Waiting for the end also proves that the replay finishes by itself after the photo.
  ASSERT_TRUE(st.RunUntil([&] { return st.stage->reproductionEnded; }));
}

}  // namespace
}  // namespace slugrace
