#pragma once
// A small rich-text markup for texts that come from outside (news): <b>, <i>, <color=#RRGGBB[AA]>
// or a colour name, <size=N> or <size=N%>, and <br>, each closed by </name> (br stands alone).
// Anything else in angle brackets is shown as written; tags never reach the font.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Text.h"

namespace engine {

struct RichRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  Color color;
  float fontSize = 0.0f;
};

// Runs in order, starting from the base style; adjacent runs of the same look are merged.
// Line breaks (<br> or a newline) are '\n' in the runs' text.
std::vector<RichRun> ParseRichText(std::string_view markup, const TextStyle& base);

// A colour written as #RGB, #RRGGBB, #RRGGBBAA or one of a few names; false when it is none.
bool ParseColor(std::string_view text, Color& out);

}  // namespace engine
