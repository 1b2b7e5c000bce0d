#pragma once
// The watched slug's gauges on widgets: the stamina dial and bar, the speed dial, the speed and
// the speed multiplier, bottom left of their parent; the stage and the simulation's debug view
// both show them.
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Widgets.h"
#include "race/SlugVisuals.h"

namespace slugrace {

// Builds the widgets under `parent` and gives them to `stats`; returns their root.
engine::Widget* BuildSlugGauges(engine::Widget& parent, const engine::SpriteAtlas* atlas, SlugStatsUI& stats);

}  // namespace slugrace
