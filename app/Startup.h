#pragma once
// A plain start: the flow objects (sign-in, profile, the service, boxes, the beat clock), the
// scenes a player walks through, then "Intro", which shows the game's name from its first
// frame and hands over to "Menu".
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"

namespace slugrace {

// Seconds the intro shows before the menu.
inline constexpr float kIntroWait = 1.0f;

// The atlas (may be none) and the renderer must outlive the run.
void StartThroughIntro(engine::Renderer& renderer, const engine::SpriteAtlas* atlas);

}  // namespace slugrace
