#pragma once
// The one way outside JSON text becomes a value. nlohmann's parser builds and its serializer
// prints values recursively, so a hostile text of a million opening brackets would exhaust the
// stack; every reader checks the nesting first, on the text, before the library sees it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

// Deeper than anything we ship or the service sends (content is about 8 levels deep).
inline constexpr int kMaxNesting = 64;

// A clear text when `text` opens more than `limit` arrays or objects inside each other,
// none otherwise. Brackets inside strings do not count; the text need not be valid JSON.
std::optional<std::string> NestingProblem(std::string_view text, int limit = kMaxNesting);

// The parsed value, or none with the reason in *error (too deep, or not JSON). Never throws.
template <class J = nlohmann::ordered_json>
std::optional<J> Parse(std::string_view text, std::string* error = nullptr) {
  if (auto problem = NestingProblem(text)) {
    if (error) *error = std::move(*problem);
    return std::nullopt;
  }
  try {
    return J::parse(text);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace engine::json
