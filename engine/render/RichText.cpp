/*
 * Turns marked-up text into a flat list of styled runs in one left-to-right pass. Plain stretches
 * and tags alternate: a tag changes the current look, and the next stretch is stored with whatever
 * look is then in force. Bold and italic are nesting counters, while colour and size are stacks
 * whose bottom entry comes from the base style. The colour and size parsers report failure instead
 * of guessing, and a failed tag goes into the output as text.
 */
#include "engine/render/RichText.h"

#include <cctype>
#include <charconv>

namespace engine {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole of v must be a number, so "12px" fails, and out is written only on success. The limit
// of 10000 applies to the number as typed, before the percentage is taken: "150%" on a base of 20
// gives 30. Writing the test as !(n > 0) also turns away NaN.
bool ParseSize(std::string_view v, float base, float& out) {
  bool percent = !v.empty() && v.back() == '%';
  if (percent) v.remove_suffix(1);
  float n = 0.0f;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || !(n > 0.0f) || n > 10000.0f) return false;
  out = percent ? base * n / 100.0f : n;
  return true;
}

}  // namespace

bool ParseColor(std::string_view text, Color& out) {
  std::string s = Lower(text);
  if (!s.empty() && s[0] == '"' && s.size() >= 2 && s.back() == '"') s = s.substr(1, s.size() - 2);
  if (!s.empty() && s[0] == '#') {
    std::string_view h(s);
    h.remove_prefix(1);
    int v[8];
    // Only the first eight digits are looked at, which keeps v in bounds; a longer string matches
    // none of the lengths below and is refused.
    for (std::size_t i = 0; i < h.size() && i < 8; ++i) {
      v[i] = Hex(h[i]);
      if (v[i] < 0) return false;
    }
    if (h.size() == 3) {
      // Multiplying by 17 repeats the digit, so f becomes 255 and 8 becomes 136 (0x88).
      out = {v[0] * 17 / 255.0f, v[1] * 17 / 255.0f, v[2] * 17 / 255.0f, 1.0f};
      return true;
    }
    if (h.size() == 6 || h.size() == 8) {
      auto byte = [&](int i) { return (v[i] * 16 + v[i + 1]) / 255.0f; };
      out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
      return true;
    }
    return false;
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNames[] = {{"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},
                                 {"red", {1, 0, 0, 1}},          {"green", {0, 1, 0, 1}},
                                 {"blue", {0, 0, 1, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
                                 {"orange", {1, 0.5f, 0, 1}},    {"purple", {0.63f, 0.13f, 0.94f, 1}}};
  for (const Named& n : kNames) {
    if (s == n.name) {
      out = n.color;
      return true;
    }
  }
  return false;
}

std::vector<RichRun> ParseRichText(std::string_view markup, const TextStyle& base) {
  std::vector<RichRun> runs;
  int bold = 0, italic = 0;
  std::vector<Color> colors{base.color};
  std::vector<float> sizes{base.fontSize};

  // Reads the look at the moment of the call, so text must be appended before a tag changes the
  // state. Empty pieces are dropped, so back-to-back tags create no empty runs.
  auto append = [&](std::string_view text) {
    if (text.empty()) return;
    RichRun look{{}, base.bold || bold > 0, italic > 0, colors.back(), sizes.back()};
    if (!runs.empty()) {
      RichRun& last = runs.back();
      if (last.bold == look.bold && last.italic == look.italic && last.color == look.color &&
          last.fontSize == look.fontSize) {
        last.text.append(text);
        return;
      }
    }
    look.text = std::string(text);
    runs.push_back(std::move(look));
  };

  std::size_t i = 0;
  while (i < markup.size()) {
    std::size_t open = markup.find('<', i);
    if (open == std::string_view::npos) {
      append(markup.substr(i));
      break;
    }
    append(markup.substr(i, open - i));
    std::size_t close = markup.find('>', open);
    if (close == std::string_view::npos) {
      append(markup.substr(open));
      break;
    }
    std::string_view tag = markup.substr(open + 1, close - open - 1);
    bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    std::string_view value;
    if (auto eq = tag.find('='); eq != std::string_view::npos) {
      value = tag.substr(eq + 1);
      tag = tag.substr(0, eq);
    }
    std::string name = Lower(tag);
    bool known = true;
    if (name == "b" && value.empty()) {
      // A counter lets bold nest: after two openings, one closing still leaves it on. A stray
      // closing tag stops at zero, so it cannot cancel a later opening.
      bold += closing ? (bold > 0 ? -1 : 0) : 1;
    } else if (name == "i" && value.empty()) {
      italic += closing ? (italic > 0 ? -1 : 0) : 1;
    } else if (name == "br" && !closing && value.empty()) {
      append("\n");
    } else if (name == "color") {
      Color c;
      if (closing) {
        // The base entry is never popped, which keeps back() valid however many closing tags
        // arrive.
        if (colors.size() > 1) colors.pop_back();
      } else if (ParseColor(value, c)) {
        colors.push_back(c);
      } else {
        known = false;
      }
    } else if (name == "size") {
      float s;
      if (closing) {
        // Percentages build on the enclosing size, not the base: 50% inside 50% of 40 gives 10.
        if (sizes.size() > 1) sizes.pop_back();
      } else if (ParseSize(value, sizes.back(), s)) {
        sizes.push_back(s);
      } else {
        known = false;
      }
    } else {
      known = false;
    }
    if (!known) append(markup.substr(open, close - open + 1));  // shown as written
    i = close + 1;
  }
  return runs;
}

}  // namespace engine
