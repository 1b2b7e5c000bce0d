#pragma once
// The race and results screens' common widgets, built in code.
#include "engine/math/Vector.h"
#include "engine/ui/Widgets.h"

namespace slugrace {

// A bold, shadowed label placed by anchor, position and size.
engine::Text* AddScreenLabel(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                             engine::Vector2 size, float fontSize);
// An orange button with a bold caption.
engine::Button* AddScreenButton(engine::Widget& parent, const char* name, const char* caption, engine::Vector2 anchor,
                                engine::Vector2 pos, engine::Vector2 size);

}  // namespace slugrace
