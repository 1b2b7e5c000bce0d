/*
 * Scans the text once, tracking open brackets and string state in constant memory, and stops at
 * the first bracket beyond the limit.
 */
#include "engine/json/JsonText.h"

namespace engine::json {

std::optional<std::string> NestingProblem(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // An escaped character is skipped, so \" does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        // With a limit of 2, "[[[" fails at byte 2.
        if (++depth > limit) {
          return "JSON nested deeper than " + std::to_string(limit) + " levels at byte " + std::to_string(i);
        }
        break;
      case ']':
      case '}':
        // Stray closers are the parser's to report; they must not buy extra depth.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace engine::json
