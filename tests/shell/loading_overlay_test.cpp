// The drawn loading overlay: the REST client's loader shows the panel with the game's spinner
// and its text, the fail feedback drops the spinner, and hiding clears the screen again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutCheck.h"
#include "shell/ConnectionWarning.h"
#include "shell/GameManager.h"
#include "shell/LoadingCanvas.h"
#include "shell/OverlayPanel.h"

namespace {

using namespace slugrace;

// The loading canvas over its overlay panel, with the game's art, on a headless screen of
// the given size.
struct LoadingRig {
  std::string error;
  std::unique_ptr<engine::Renderer> renderer;
  std::optional<engine::SpriteAtlas> atlas;
  engine::Runtime runtime;
  OverlayPanel* panel = nullptr;
  LoadingCanvas* loading = nullptr;

  LoadingRig(int width, int height) : renderer(MakeScreen(width, height, error)) {
    if (renderer) atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
    if (!atlas) return;
    auto* flow = engine::GameObject::Create("Flow");
    panel = flow->AddComponent<OverlayPanel>(95);
    panel->Build(&*atlas, 360.0f);
    loading = flow->AddComponent<LoadingCanvas>();
    loading->SetOverlay(panel);
  }
  bool ready() const { return loading != nullptr; }

 private:
  // The screen's size is set before the runtime is made, as the game does.
  static std::unique_ptr<engine::Renderer> MakeScreen(int width, int height, std::string& error) {
    engine::Screen::SetSize(width, height);
    return engine::Renderer::CreateHeadless(width, height, &error);
  }
};

TEST(LoadingOverlay, ShowsThePanelSpinnerAndTextAndGoesAgain) {
  LoadingRig rig(720, 1280);
  ASSERT_TRUE(rig.ready()) << rig.error;
  auto& renderer = rig.renderer;
  auto& runtime = rig.runtime;
  OverlayPanel* panel = rig.panel;
  LoadingCanvas* loading = rig.loading;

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

// The same panel on a phone and on a wide window, drawn as PNG (slugrace_box_frames in the
// system's temporary folder): on the window, its texts readable.
TEST(LoadingOverlay, ThePanelStaysOnAPhoneAndAWideWindow) {
  const auto folder = std::filesystem::temp_directory_path() / "slugrace_box_frames";
  std::filesystem::create_directories(folder);
  for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    LoadingRig rig(width, height);
    ASSERT_TRUE(rig.ready()) << rig.error;
    auto& renderer = rig.renderer;
    OverlayPanel* panel = rig.panel;
    rig.loading->ShowLoader("CONNECTING TO THE SERVER");
    rig.runtime.Frame(0.1f);
    panel->canvas().Layout();
    renderer->Clear({0.1f, 0.4f, 0.1f, 1});
    panel->canvas().Render(*renderer);
    EXPECT_TRUE(renderer->SavePNG(folder / ("loading_" + std::to_string(width) + "x" + std::to_string(height) + ".png")));
    const engine::Rect box = panel->panel->canvasRect();
    const engine::Vector2 low = panel->canvas().CanvasToScreen(box.min());
    const engine::Vector2 high = panel->canvas().CanvasToScreen(box.max());
    EXPECT_GE(low.y, 0.0f);
    EXPECT_LE(high.y, static_cast<float>(height));
    // No wider than the phone's own panel is high on a wide window: 600 of 1280 at most.
    EXPECT_LE(high.x - low.x, 600.0f * static_cast<float>(height) / 1280.0f + 1.0f);
    const auto problems = engine::CheckLayout(*renderer, {&panel->canvas()},
                                              {0, 0, static_cast<float>(width), static_cast<float>(height)});
    EXPECT_TRUE(problems.empty()) << engine::Describe(problems);
  }
  engine::Screen::SetSize(720, 1280);
}

}  // namespace

namespace {

TEST(ConnectionWarningIcon, ShowsWhileTheServiceIsOutOfReachAndRetriesOnAPress) {
  std::string error;
  auto renderer = engine::Renderer::CreateHeadless(720, 1280, &error);
  ASSERT_TRUE(renderer) << error;
  auto atlas = engine::SpriteAtlas::LoadContent(*renderer, &error);
  ASSERT_TRUE(atlas) << error;
  engine::Runtime runtime;
  auto* flow = engine::GameObject::Create("Flow");
  auto* gm = flow->AddComponent<GameManager>();
  auto* warning = flow->AddComponent<ConnectionWarning>();
  warning->Build(gm, &*atlas);
  int retries = 0;
  gm->services.RetryLastFailedRequest = [&] { ++retries; };
  runtime.Frame(0.1f);
  EXPECT_FALSE(warning->shown());

  gm->SetConnectionLost(ConnectionState::Reconnecting);
  runtime.Frame(0.1f);
  EXPECT_TRUE(warning->shown());
  ASSERT_TRUE(warning->icon()->sprite.valid()) << "the game's globe picture";
  gm->SetConnectionLost(ConnectionState::NotConnected);
  warning->icon()->onClick.Invoke();
  EXPECT_EQ(retries, 1);
  if (const char* dir = std::getenv("SLUGRACE_SHOTS")) {
    renderer->Clear({0.1f, 0.4f, 0.1f, 1});
    engine::UIEventSystem::Main().Render(*renderer);
    renderer->SavePNG(std::string(dir) + "/warning.png");
  }
  gm->SetConnectionLost(ConnectionState::Connected);
  runtime.Frame(0.1f);
  EXPECT_FALSE(warning->shown());
}

}  // namespace
