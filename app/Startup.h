#pragma once
// A plain start: the game-flow object, then "Intro", which shows the game's name from its
// first frame and, while it waits, loads what the menu shows and plays; then "Menu" (for now
// the first window's scene), which opens at once.
#include <memory>

#include "app/TestScene.h"
#include "engine/render/Renderer.h"

namespace slugrace {

// Seconds the intro shows before the menu.
inline constexpr float kIntroWait = 1.0f;

void StartThroughIntro(engine::Renderer& renderer, std::unique_ptr<TestScene>& menu, bool playMusic);

}  // namespace slugrace
