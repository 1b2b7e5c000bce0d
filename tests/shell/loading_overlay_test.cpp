// The drawn loading overlay: the REST client's loader shows the panel with the game's spinner
// and its text, the fail feedback drops the spinner, and hiding clears the screen again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"
#include "shell/LoadingCanvas.h"
#include "shell/OverlayPanel.h"

namespace {

using namespace slugrace;

TEST(LoadingOverlay, ShowsThePanelSpinnerAndTextAndGoesAgain) {
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
  ASSERT_TRUE(renderer) << error;
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
  ASSERT_TRUE(atlas) << error;
  engine::Runtime runtime;
  auto* flow = engine::GameObject::Create("Flow");
  auto* panel = flow->AddComponent<OverlayPanel>(95);
  panel->Build(&*atlas, 360.0f);
  auto* loading = flow->AddComponent<LoadingCanvas>();
  loading->SetOverlay(panel);

  auto draw = [&] {
    runtime.Frame(0.1f);
    renderer->Clear({0.1f, 0.4f, 0.1f, 1});
    panel->canvas().SetScreenSize(720, 1280);
    panel->canvas().Layout();
    panel->canvas().Render(*renderer);
  };
  draw();
  const engine::Color empty = renderer->ReadPixel(360, 640);
  EXPECT_FALSE(panel->shown());

  loading->ShowLoader("SENDING TRACE");
  draw();
  EXPECT_TRUE(panel->shown());
  EXPECT_TRUE(panel->spinnerShown());
  EXPECT_TRUE(panel->line1->activeSelf());
  EXPECT_EQ(panel->line1->text, "SENDING TRACE");
  ASSERT_TRUE(panel->spinner->sprite.valid()) << "the game's spinner picture";
  const engine::Color shown = renderer->ReadPixel(360, 560);  // inside the panel, above the spinner
  EXPECT_GT(shown.r, 0.8f) << "the light panel covers the screen's middle";
  if (const char* dir = std::getenv("SLUGRACE_SHOTS")) renderer->SavePNG(std::string(dir) + "/loading.png");

  loading->ShowLoader("");  // an empty text hides the line and keeps the old text
  EXPECT_FALSE(panel->line1->activeSelf());
  EXPECT_EQ(panel->line1->text, "SENDING TRACE");

  loading->HideLoaderWithFailFeedback();
  EXPECT_FALSE(panel->spinnerShown());
  EXPECT_TRUE(panel->shown());
  runtime.RunFrames(11, 0.1f);  // the overlay goes 1 s later
  EXPECT_FALSE(panel->shown());
  draw();
  const engine::Color after = renderer->ReadPixel(360, 640);
  EXPECT_FLOAT_EQ(after.r, empty.r);
  EXPECT_FLOAT_EQ(after.g, empty.g);
}

}  // namespace
