// QR codes of invitation links: the module grid and its picture.
#include <gtest/gtest.h>

#include <string>

#include "engine/qr/QrCode.h"

namespace engine {
namespace {

// A finder pattern: 7x7 dark ring, light ring inside, 3x3 dark centre.
bool FinderAt(const QrMatrix& m, int ox, int oy) {
  // The offsets name the top-left module of the pattern. Module (1, 1) is in neither the ring nor
  // the centre and must be light, while (3, 3) is in the centre and must be dark. Light modules
  // are checked too, so a solid dark square does not pass.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
      const bool centre = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      if (m.Dark(ox + x, oy + y) != (ring || centre)) return false;
    }
  return true;
}

TEST(QrCode, GridHasTheFinderAndTimingPatternsOfItsVersion) {
  // A size of 0 means that the exact side is not checked, only the rules that hold for every
  // version.
  struct Case { std::string text; int size; };
  const Case cases[] = {
      {"A", 21},                                                   // version 1
      {"https://slugrace.example/app?join=ABCD12", 29},           // 40 bytes at level M: version 3
      {std::string(300, 'x'), 0},                                  // larger version, size checked below
  };
  for (const auto& c : cases) {
    auto m = EncodeQr(c.text);
    ASSERT_TRUE(m) << c.text.size();
    if (c.size) {
      EXPECT_EQ(m->size, c.size) << c.text.size();
    }
    // For example, side 21 gives 4 and version 1, and side 29 gives 12 and version 3.
    EXPECT_EQ((m->size - 17) % 4, 0) << "a QR side is 17 + 4 * version";
    // Finders sit in three corners only; the bottom-right one has none, which lets a reader tell
    // how the code is turned.
    EXPECT_TRUE(FinderAt(*m, 0, 0));
    EXPECT_TRUE(FinderAt(*m, m->size - 7, 0));
    EXPECT_TRUE(FinderAt(*m, 0, m->size - 7));
    // The timing patterns run along row 6 and column 6 between the finders and their light
    // borders. At side 21 that is modules 8 to 12, with 8, 10 and 12 dark.
    for (int i = 8; i < m->size - 8; ++i) {
      EXPECT_EQ(m->Dark(i, 6), i % 2 == 0) << "row timing " << i;
      EXPECT_EQ(m->Dark(6, i), i % 2 == 0) << "column timing " << i;
    }
  }
}

TEST(QrCode, DifferentTextsGiveDifferentCodesAndTheSameTextTheSame) {
  auto a = EncodeQr("https://slugrace.example/app?join=AAAA");
  auto b = EncodeQr("https://slugrace.example/app?join=AAAB");
  auto a2 = EncodeQr("https://slugrace.example/app?join=AAAA");
  ASSERT_TRUE(a && b && a2);
  EXPECT_NE(a->dark, b->dark);
  EXPECT_EQ(a->dark, a2->dark);
  // Bytes past a NUL count too.
  auto n1 = EncodeQr(std::string("ab\0c", 4));
  // The two texts differ only after the NUL, so an encoder that stopped there would give the same
  // grid for both.
  auto n2 = EncodeQr(std::string("ab\0d", 4));
  ASSERT_TRUE(n1 && n2);
  EXPECT_NE(n1->dark, n2->dark);
}

TEST(QrCode, NothingToEncodeGivesNoCode) {
  EXPECT_FALSE(EncodeQr(""));
  EXPECT_FALSE(EncodeQr(std::string(5000, 'x'))) << "longer than the largest version holds";
  EXPECT_TRUE(EncodeQrPixels("", 256, 256).empty());
  // The text is valid here, so the empty picture is due to the size alone.
  EXPECT_TRUE(EncodeQrPixels("A", 0, 256).empty());
  EXPECT_TRUE(EncodeQrPixels("A", 256, -1).empty());
}

TEST(QrCode, PictureMapsEveryPixelOntoItsModuleWithAWhiteQuietZone) {
  const std::string text = "https://slugrace.example/app?join=ABCD12";
  auto m = EncodeQr(text);
  ASSERT_TRUE(m);
  // 256 and 41 have no common factor, so at least one of these sides is no multiple of the module
  // count and its modules get uneven widths in pixels.
  for (int side : {256, 41, 100}) {
    auto px = EncodeQrPixels(text, side, side);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(side) * side);
    const int total = m->size + 2 * kQrQuietZone;
    int dark = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // Scales the pixel to a module of the grid with its margins, rounding down, then shifts by
        // the quiet zone so that 0 is the first module of the code. Pixel 0 gives a negative
        // number, which means margin.
        const int mx = x * total / side - kQrQuietZone, my = y * total / side - kQrQuietZone;
        const bool inCode = mx >= 0 && my >= 0 && mx < m->size && my < m->size;
        // The range test comes first, so the grid is not asked for modules outside it.
        const Color want = inCode && m->Dark(mx, my) ? Color::black() : Color::white();
        ASSERT_EQ(px[static_cast<std::size_t>(y) * side + x], want) << side << " at " << x << "," << y;
        dark += want == Color::black();
      }
    // Guards against a comparison in which every expected pixel was white.
    EXPECT_GT(dark, 0);
    // Corners lie in the quiet zone; the top-left finder's corner module is dark.
    EXPECT_EQ(px.front(), Color::white());
    EXPECT_EQ(px.back(), Color::white());
    // Division rounded up finds the first pixel that falls on module 0. With a zone of 4, a total
    // of 37 and a side of 100, it gives (400 + 36) / 37 = 11: pixel 11 maps to 407 / 100 = 4, just
    // past the margin, while pixel 10 maps to 3.
    const int firstModule = (kQrQuietZone * side + total - 1) / total;
    EXPECT_EQ(px[static_cast<std::size_t>(firstModule) * side + firstModule], Color::black()) << side;
  }
}

}  // namespace
}  // namespace engine
