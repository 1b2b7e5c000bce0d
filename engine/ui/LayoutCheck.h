#pragma once
// A test's eye on a screen: every visible text lies inside the screen and inside its own
// rectangle, and no two visible texts cover each other (a text may sit on its own shadow).
// Screens are checked on their key frames at several window shapes, so a label that only
// spills on a wide window or with a long name is caught before a player sees it.
#include <string>
#include <vector>

#include "engine/render/Rect.h"

namespace engine {

class Canvas;
class Renderer;
class Text;
class UIEventSystem;

struct LayoutProblem {
  enum class Kind { OutsideScreen, OutsideOwnRect, Overlap };
  Kind kind;
  std::string message;  // names the widgets, their texts and where they are
};

struct LayoutCheckOptions {
  // Screen pixels a text's box may pass an edge or cover another before it counts.
  float tolerance = 2.0f;
};

// The visible texts of the canvases, laid out for their current screen size; the screen is
// `screen` in pixels. Texts of all the canvases are compared with each other.
std::vector<LayoutProblem> CheckLayout(Renderer& renderer, const std::vector<Canvas*>& canvases, const Rect& screen,
                                       const LayoutCheckOptions& options = {});
// Every canvas an event system routes to (what the player sees over the world).
std::vector<LayoutProblem> CheckLayout(Renderer& renderer, const UIEventSystem& events, const Rect& screen,
                                       const LayoutCheckOptions& options = {});

// One readable line per problem, for a test's failure message.
std::string Describe(const std::vector<LayoutProblem>& problems);

// The box a text's glyphs take on the screen, in pixels (empty for an empty text).
Rect TextScreenBox(Renderer& renderer, const Canvas& canvas, const Text& text);

}  // namespace engine
