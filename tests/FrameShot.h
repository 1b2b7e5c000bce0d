#pragma once
// For tests that look at screens: draws the frame as the window does, saves it as
// <name>_<W>x<H>.png in `folder` and runs the layout check on it (every visible text inside the
// window and its own box, none covering another).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FrameDraw.h"
#include "engine/ui/LayoutCheck.h"

namespace slugrace::testing {

inline void ShotAndCheck(engine::Renderer& renderer, const std::filesystem::path& folder, const std::string& name) {
  engine::DrawFrame(renderer);
  std::filesystem::create_directories(folder);
  const auto file =
      folder / (name + "_" + std::to_string(renderer.width()) + "x" + std::to_string(renderer.height()) + ".png");
  std::string error;
  EXPECT_TRUE(renderer.SavePNG(file, &error)) << file << ": " << error;
  const auto problems =
      engine::CheckLayout(renderer, engine::UIEventSystem::Main(),
                          {0, 0, static_cast<float>(renderer.width()), static_cast<float>(renderer.height())});
  EXPECT_TRUE(problems.empty()) << file << ":\n" << engine::Describe(problems);
}

}  // namespace slugrace::testing
