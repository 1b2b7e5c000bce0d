#pragma once
// The first window's scene: grass, trees, coins and a slug drawn from the game's art (shapes
// drawn by code where a picture is missing), a finger trail, a title and a button that reacts,
// with the menu music. Later the game's own scenes take its place.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Vector.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace slugrace {

class TestScene {
 public:
  // Builds the objects in the runtime's active scene and adds the canvas to the main event system.
  TestScene(engine::Renderer& renderer, bool playMusic);
  // Loads the pictures and sounds ahead (while the intro shows), so building is quick.
  static void Preload(engine::Renderer& renderer, bool playMusic);
  ~TestScene();

  // Screen point of the button's centre (for scripted taps).
  engine::Vector2 ButtonScreenCenter();
  int presses() const { return presses_; }

 private:
  void OnPress();

  engine::Renderer& renderer_;
  engine::Canvas canvas_{"TestCanvas"};
  engine::Button* button_ = nullptr;
  engine::Text* caption_ = nullptr;
  class SlugLook* slug_ = nullptr;
  int presses_ = 0;
  engine::AudioSource music_;
  engine::AudioSource fx_;
  engine::AudioClipPtr click_;
};

}  // namespace slugrace
