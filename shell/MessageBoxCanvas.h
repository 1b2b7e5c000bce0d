#pragma once
// The canvas the global message boxes are drawn on, above every screen, for the whole run.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace slugrace {

class MessageBoxCanvas : public engine::Component {
 public:
  MessageBoxCanvas() : canvas(std::make_unique<engine::Canvas>("MessageBoxes")) { canvas->sortingOrder = 100; }
  std::unique_ptr<engine::Canvas> canvas;

 protected:
  void OnEnable() override { engine::UIEventSystem::Main().Add(canvas.get()); }
  void OnDisable() override { engine::UIEventSystem::Main().Remove(canvas.get()); }
  void LateUpdate() override {
    // A window wider than the phone's shape matches its height, or the box runs off it.
    canvas->matchWidthOrHeight = engine::Screen::aspect() > 720.0f / 1280.0f ? 1.0f : 0.0f;
    canvas->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  }
};

}  // namespace slugrace
