#pragma once
// A headless window of one size with the game's own pictures, for tests that draw a screen on a
// phone and on a wide window: each shot is saved as PNG in this process's own folder (parallel
// runs never share a file) and must pass the layout check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "screens/ScreenArt.h"
#include "tests/FrameShot.h"

namespace slugrace::testing {

class ArtWindow {
 public:
  ArtWindow(int width, int height) : width_(width), height_(height) {
    engine::Screen::SetSize(width, height);
    renderer_ = engine::Renderer::CreateHeadless(width, height);
    if (renderer_) atlas_ = engine::SpriteAtlas::LoadContent(*renderer_);
    if (atlas_) ScreenArt::Use(&*atlas_, renderer_.get());
  }
  ~ArtWindow() {
    ScreenArt::Use(nullptr);
    engine::Screen::SetSize(720, 1280);
  }
  ArtWindow(const ArtWindow&) = delete;
  ArtWindow& operator=(const ArtWindow&) = delete;

  bool Ready() const { return renderer_ && atlas_; }
  engine::Renderer& renderer() { return *renderer_; }
  // "WxH", for names of shots and canvases chosen by the window's shape.
  std::string Tag() const { return std::to_string(width_) + "x" + std::to_string(height_); }

  // Draws the frame as it stands and saves it as <name>_<WxH>.png; every text must be readable
  // and inside the window.
  void Shot(const std::string& name) { ShotAndCheck(*renderer_, Folder(), name); }
  static std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / ("slugrace_screens_" + std::to_string(::getpid()));
  }

 private:
  int width_, height_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::optional<engine::SpriteAtlas> atlas_;
};

}  // namespace slugrace::testing
