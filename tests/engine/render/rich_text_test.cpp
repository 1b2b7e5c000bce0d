/*
 * Checks how marked-up text is split into styled runs, how colour names and codes are read, and
 * how the runs look once drawn. The parsing tests compare run lists built from a base style,
 * without any renderer. The drawing test renders red and green words on black into an off-screen
 * frame and finds each word by its colour, which shows its line and position without knowing glyph
 * shapes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"

using namespace engine;

namespace {

// Holds the parts of a run that the table below compares; colour is left out and checked
// separately on nested tags.
struct RunView {
  std::string text;
  bool bold, italic;
  float size;
  bool operator==(const RunView&) const = default;
};

std::vector<RunView> Views(std::string_view markup) {
  TextStyle base;
  // Relative sizes are taken from this base: 50% gives 10, while a plain 30 replaces it.
  base.fontSize = 20;
  std::vector<RunView> out;
  for (const RichRun& r : ParseRichText(markup, base)) out.push_back({r.text, r.bold, r.italic, r.fontSize});
  return out;
}

TEST(RichText, TagsBecomeRunsAndWhatIsNotATagStaysText) {
  struct Case {
    const char* markup;
    std::vector<RunView> expected;
  };
  // Text that can't be read as a tag stays in the output, including a known tag with a bad value.
  // A closing tag with nothing to close is dropped instead: "<unknown>t</b>" keeps its first part
  // and loses "</b>".
  const Case cases[] = {
      {"plain", {{"plain", false, false, 20}}},
      {"a <b>bold</b> c", {{"a ", false, false, 20}, {"bold", true, false, 20}, {" c", false, false, 20}}},
      {"<i><b>x</b></i>", {{"x", true, true, 20}}},
      {"<size=50%>s</size><size=30>t</size>u", {{"s", false, false, 10}, {"t", false, false, 30}, {"u", false, false, 20}}},
      {"x<br>y\nz", {{"x\ny\nz", false, false, 20}}},
      {"<unknown>t</b>", {{"<unknown>t", false, false, 20}}},
      {"<color=nope>t", {{"<color=nope>t", false, false, 20}}},
      {"<size=-4>t", {{"<size=-4>t", false, false, 20}}},
      {"a < b", {{"a < b", false, false, 20}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Views(c.markup), c.expected) << c.markup;

  TextStyle base;
  base.color = Color::white();
  // Colours nest: each closing tag returns to the colour in force before its opening tag, and the
  // last one to the base colour.
  auto runs = ParseRichText("<color=#FF0000>r<color=blue>b</color>r2</color>w", base);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(runs[1].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(runs[2].color, (Color{1, 0, 0, 1}));  // back to the outer colour
  EXPECT_EQ(runs[3].color, Color::white());
}

TEST(RichText, ColoursInEveryWrittenForm) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  };
  // Codes may have 3, 6 or 8 digits after the #, the last pair of 8 being alpha: 80 is 128, so 128
  // / 255. Names may be quoted and in any case.
  const Case cases[] = {
      {"#fff", true, {1, 1, 1, 1}},          {"#00FF0080", true, {0, 1, 0, 128 / 255.0f}},
      {"#102030", true, {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}},
      {"\"red\"", true, {1, 0, 0, 1}},       {"Black", true, {0, 0, 0, 1}},
      {"#12345", false, {}},                 {"#zzzzzz", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Color got;
    EXPECT_EQ(ParseColor(c.text, got), c.ok) << c.text;
    // For rejected text only the return value is checked, not what is left in the colour.
    if (c.ok) {
      EXPECT_EQ(got, c.expected) << c.text;
    }
  }
}

TEST(RichText, RunsAreDrawnInTheirColoursAndWrapInsideTheRect) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  TextStyle style;
  style.fontSize = 24;
  style.alignment = TextAlignment::UpperLeft;
  style.wrap = true;
  const std::string markup = "<color=#FF0000>RED</color> <color=#00FF00>GREEN</color>";
  auto inks = [&](const Rect& rect) {
    renderer->Clear(Color::black());
    renderer->DrawRichText(markup, style, rect, Affine2::Identity(), 1.0f);
    struct Ink {
      // The start values lie outside the frame, so the first pixel found replaces them. The top is
      // the greatest y because rows count upwards.
      float redX = 1e9f, greenX = 1e9f, redTop = -1, greenTop = -1;
      int outside = 0;
    } ink;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        Color c = renderer->ReadPixel(x, y);
        // Only strongly coloured pixels count, so the dim smoothed rims of letters are ignored.
        bool red = c.r > 0.5f && c.g < 0.3f, green = c.g > 0.5f && c.r < 0.3f;
        if (!red && !green) continue;
        if (!rect.Contains({x + 0.5f, y + 0.5f})) ++ink.outside;
        if (red) ink.redX = std::min(ink.redX, float(x)), ink.redTop = std::max(ink.redTop, float(y));
        if (green) ink.greenX = std::min(ink.greenX, float(x)), ink.greenTop = std::max(ink.greenTop, float(y));
      }
    return ink;
  };
  auto wide = inks({0, 0, 200, 100});
  EXPECT_EQ(wide.outside, 0);
  EXPECT_LT(wide.redX, wide.greenX);              // one line: red, then green
  EXPECT_NEAR(wide.redTop, wide.greenTop, 2.0f);
  auto narrow = inks({0, 0, 100, 100});           // GREEN no longer fits after RED
  EXPECT_EQ(narrow.outside, 0);
  // A lower line has a smaller y; 15 pixels is clearly more than the 2 allowed within a line.
  EXPECT_LT(narrow.greenTop, narrow.redTop - 15);  // it went to the next line
  EXPECT_LT(narrow.greenX, 5.0f);                  // starting at the left edge

  // Faded as a whole, markup colours included.
  renderer->Clear(Color::black());
  // The last argument scales the alpha of the whole text, so pure red over black comes out at half
  // brightness, even though the markup sets its own colour.
  renderer->DrawRichText("<color=#FF0000>RED</color>", style, {0, 0, 200, 100}, Affine2::Identity(), 1.0f, 0.5f);
  float brightest = 0.0f;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) brightest = std::max(brightest, renderer->ReadPixel(x, y).r);
  EXPECT_NEAR(brightest, 0.5f, 0.05f);
}

}  // namespace
