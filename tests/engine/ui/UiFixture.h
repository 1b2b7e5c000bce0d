#pragma once
// A canvas of reference 720×1280 on a 1440×2560 screen (scale 2) with an input driving it.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace ui_test {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.SetScreenSize(1440, 2560);
    events.Add(&canvas);
  }
  void Frame() {
    input.Update();
    events.Process(input);
    canvas.Update(1.0f / 60.0f);
  }
  // A press and release at screen points, one frame each, with the moves in between.
  void Tap(engine::Vector2 down, engine::Vector2 up) {
    input.PointerDown(0, down);
    Frame();
    if (!(down == up)) {
      input.PointerMove(0, up);
      Frame();
    }
    input.PointerUp(0, up);
    Frame();
    Frame();
  }
  engine::Button* MakeButton(engine::Widget& parent, engine::Vector2 canvasPos, engine::Vector2 size) {
    engine::Button* b = parent.Add<engine::Button>("button");
    b->rect.AnchorAt({0, 0}, canvasPos, size);
    return b;
  }
  engine::Canvas canvas;
  engine::UIEventSystem events;
  engine::Input input;
};

}  // namespace ui_test
