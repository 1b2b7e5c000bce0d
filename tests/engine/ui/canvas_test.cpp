/*
 * Checks canvas scaling, widget placement, drawing and hit tests, with pictures judged by pixels
 * read back from a headless renderer. Tests that draw nothing set the screen size themselves and
 * call Layout before reading rectangles, while Render takes the size from its renderer and needs
 * no separate Layout call. Canvas and pixel coordinates both count y from the bottom, so a larger
 * y is higher on the picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

TEST(CanvasScaling, ScaleFactorFollowsWidthHeightOrABlend) {
  struct Case {
    int w, h;
    float match, expected;
  };
  // Match 0 follows the width and 1 the height: 720x1600 gives 1 by width and 1600 / 1280 = 1.25
  // by height. Between them the blend is geometric, so half the width at full height gives
  // sqrt(0.5 * 1), about 0.707, where a plain average would give 0.75.
  const Case cases[] = {
      {720, 1280, 0.0f, 1.0f},   {1440, 2560, 0.0f, 2.0f}, {1080, 1920, 1.0f, 1.5f},
      {720, 1600, 0.0f, 1.0f},   {720, 1600, 1.0f, 1.25f},
      {1440, 640, 0.5f, 1.0f},   // twice as wide, half as high: the blend is neutral
      {360, 1280, 0.5f, std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    canvas.SetScreenSize(c.w, c.h);
    EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
    canvas.Layout();
    // The canvas measures itself in its own units, which are screen pixels divided by the scale.
    EXPECT_NEAR(canvas.size().x, c.w / c.expected, 1e-2f);
  }
}

TEST(CanvasScaling, ACameraCanvasFillsTheCamerasLetterboxedViewport) {
  auto renderer = Renderer::CreateHeadless(200, 400);
  ASSERT_NE(renderer, nullptr);
  Camera cam;
  // Viewport values are fractions of the screen: 0.25 * 400 puts the bottom at 100, and 0.5 * 400
  // makes it 200 high.
  cam.viewport = {0, 0.25f, 1, 0.5f};  // a 200×200 band in the middle of the screen
  Canvas canvas;
  canvas.worldCamera = &cam;
  canvas.referenceResolution = {100, 100};
  Image* fill = canvas.Add<Image>("fill");
  fill->rect.Stretch();
  fill->color = {0, 0, 1, 1};
  Image* spill = canvas.Add<Image>("spill");  // reaches beyond the canvas, clipped to it
  // At scale 2 this would cover pixel rows 0 to 100, just below the band, if it were not clipped.
  spill->rect.AnchorAt({0, 0}, {0, -50}, {100, 50});
  spill->color = {1, 0, 0, 1};
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f);
  EXPECT_EQ(canvas.screenRect(), (Rect{0, 100, 200, 200}));
  EXPECT_GT(renderer->ReadPixel(100, 200).b, 0.9f);
  // Red would betray the spill and blue the fill, so the sum catches either one leaking out.
  EXPECT_LT(renderer->ReadPixel(100, 50).r + renderer->ReadPixel(100, 50).b, 0.1f);  // below the band
  EXPECT_LT(renderer->ReadPixel(100, 350).b, 0.1f);                                  // above it
  // The band's offset comes off before scaling: (300 - 100) / 2 = 100.
  EXPECT_EQ(canvas.ScreenToCanvas({100, 300}), (Vector2{50, 100}));
  EXPECT_EQ(canvas.CanvasToScreen({50, 0}), (Vector2{100, 100}));
}

TEST(RectTransforms, AnchorsPivotsAndOffsetsPlaceWidgets) {
  Canvas canvas;
  canvas.SetScreenSize(720, 1280);
  Widget* topRight = canvas.Add<Widget>("tr");
  // The anchor point serves as the pivot too, so the widget's own upper-right corner sits at the
  // offset: 720 - 10 - 100 = 610 and 1280 - 20 - 50 = 1210.
  topRight->rect.AnchorAt({1, 1}, {-10, -20}, {100, 50});
  Widget* stretched = canvas.Add<Widget>("s");
  stretched->rect.Stretch(20);
  Widget* child = stretched->Add<Widget>("c");
  child->rect.anchorMin = {0, 0};
  child->rect.anchorMax = {0.5f, 0.5f};
  child->rect.pivot = {0, 0};
  // With anchors apart, sizeDelta is added to the span between them, so zero means exactly half
  // the parent: 340 by 620.
  child->rect.sizeDelta = {0, 0};
  child->rect.anchoredPosition = {5, 5};
  canvas.Layout();
  EXPECT_EQ(topRight->canvasRect(), (Rect{610, 1210, 100, 50}));
  EXPECT_EQ(stretched->canvasRect(), (Rect{20, 20, 680, 1240}));
  EXPECT_EQ(child->canvasRect(), (Rect{25, 25, 340, 620}));

  // Moving a widget keeps its own placement, now in the new parent.
  child->SetParent(topRight);
  // Rectangles are worked out by Layout, so the new parent shows only after another pass.
  canvas.Layout();
  EXPECT_EQ(child->parent(), topRight);
  EXPECT_TRUE(stretched->children().empty());
  // Half of 100x50, offset by 5 from the new parent's corner at (610, 1210).
  EXPECT_EQ(child->canvasRect(), (Rect{615, 1215, 50, 25}));
  stretched->SetParent(child);  // into its own subtree? no: stretched is not an ancestor, so it moves
  EXPECT_EQ(stretched->parent(), child);
  // The chain is now topRight, child, stretched, so this move would close a loop. It is refused
  // and the parent stays as it was.
  topRight->SetParent(stretched);  // a widget cannot go under its own descendant
  EXPECT_EQ(topRight->parent(), &canvas);
}

TEST(UiDrawing, FillAmountGroupAlphaAndTextLandOnThePicture) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  Canvas canvas;
  canvas.referenceResolution = {400, 200};  // scale 0.5
  Image* bar = canvas.Add<Image>("bar");
  bar->rect.Stretch();
  bar->color = {1, 0, 0, 1};
  bar->type = Image::Type::Filled;
  // A quarter of 200 pixels puts the edge of the fill at x = 50, between the two columns probed
  // below.
  bar->fillAmount = 0.25f;
  CanvasGroup* faded = canvas.Add<CanvasGroup>("faded");
  faded->rect.Stretch();
  faded->alpha = 0.0f;
  Image* hiddenCover = faded->Add<Image>("cover");
  hiddenCover->rect.Stretch();
  Text* label = canvas.Add<Text>("label");
  label->rect.AnchorAt({1, 1}, {0, 0}, {200, 100});  // the upper-right quarter of the canvas
  label->text = "GO";
  label->style.fontSize = 60;
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  EXPECT_GT(renderer->ReadPixel(20, 50).r, 0.9f);   // inside the first quarter
  EXPECT_LT(renderer->ReadPixel(80, 50).r, 0.1f);   // beyond the fill
  // The bar is pure red, so green stands for the text. Counting starts at x = 60, beyond the fill,
  // and takes in pixels outside the label's quarter as stray.
  int ink = 0, stray = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 60; x < 200; ++x) {
      Color c = renderer->ReadPixel(x, y);
      // The conditional picks one of the two counters itself, so the increment lands on that
      // variable.
      if (c.g > 0.3f) (x >= 100 && y >= 50 ? ink : stray)++;
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(stray, 0);
}

TEST(UiDrawing, PreservedAspectAndMasksKeepPicturesInShape) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  std::vector<std::uint8_t> px(10 * 10 * 4, 255);  // a white square
  Sprite square = Sprite::FromTexture(renderer->CreateTexture(10, 10, px.data()));
  Canvas canvas;
  canvas.referenceResolution = {200, 100};
  Image* icon = canvas.Add<Image>("icon");
  icon->rect.AnchorAt({0, 0}, {0, 0}, {200, 100});  // twice as wide as high
  icon->sprite = square;
  icon->preserveAspect = true;
  // Changing the pivot alone would shift the rectangle, so the position is set again to keep it
  // over the whole canvas.
  icon->rect.pivot = {0.5f, 0.5f};
  icon->rect.anchoredPosition = {100, 50};
  RectMask* mask = canvas.Add<RectMask>("mask");
  mask->rect.AnchorAt({0, 0}, {0, 0}, {20, 20});
  Image* big = mask->Add<Image>("big");
  big->rect.AnchorAt({0, 0}, {0, 0}, {150, 150});
  big->color = {1, 0, 0, 1};
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  EXPECT_GT(renderer->ReadPixel(100, 50).g, 0.9f);  // the square sits in the middle
  // Fitted to the height of 100, the square covers columns 50 to 150 only.
  EXPECT_LT(renderer->ReadPixel(40, 50).g, 0.1f);   // and not stretched sideways
  EXPECT_GT(renderer->ReadPixel(140, 50).g, 0.9f);
  EXPECT_LT(renderer->ReadPixel(160, 50).g, 0.1f);
  // Both points lie inside the 150x150 red image and left of the white square, so the mask alone
  // makes them differ.
  Color inMask = renderer->ReadPixel(10, 10), beyond = renderer->ReadPixel(30, 10);
  EXPECT_GT(inMask.r, 0.9f);
  EXPECT_LT(inMask.g, 0.1f);
  EXPECT_LT(beyond.r, 0.1f);  // clipped by the mask
  // A mask with no area hides everything under it (not nothing).
  mask->rect.sizeDelta = {0, 20};
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  EXPECT_LT(renderer->ReadPixel(10, 10).r, 0.1f);
  EXPECT_LT(renderer->ReadPixel(20, 80).r, 0.1f);
  EXPECT_GT(renderer->ReadPixel(100, 50).g, 0.9f);  // what is outside the mask still draws
  // The mask gets its area back for the hit tests, which need the Layout below to see it.
  mask->rect.sizeDelta = {20, 20};
  // Presses outside the mask do not reach what it hides.
  canvas.Layout();
  EXPECT_EQ(canvas.Raycast({10, 10}), big);
  // The icon is hit at x = 30 although its picture starts at 50: the whole rectangle takes
  // presses, not just the drawn part.
  EXPECT_EQ(canvas.Raycast({30, 10}), icon);

  icon->SetNativeSize();
  EXPECT_EQ(icon->rect.sizeDelta, (Vector2{10, 10}));
}

TEST(UiDrawing, SlicedImagesKeepTheirCornersAndStretchTheMiddle) {
  auto renderer = Renderer::CreateHeadless(200, 100);
  ASSERT_NE(renderer, nullptr);
  // 30×30: a 10-pixel red frame around a green centre.
  std::vector<std::uint8_t> px(30 * 30 * 4);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
      // Four bytes per pixel, row after row, in the order red, green, blue, alpha.
      std::uint8_t* p = &px[(y * 30 + x) * 4];
      p[0] = frame ? 255 : 0;
      p[1] = frame ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  Canvas canvas;
  canvas.referenceResolution = {200, 100};
  Image* panel = canvas.Add<Image>("panel");
  panel->rect.Stretch();
  panel->sprite = Sprite::FromTexture(renderer->CreateTexture(30, 30, px.data()));
  panel->type = Image::Type::Sliced;
  panel->sprite.border = {10, 10, 10, 10};
  renderer->Clear(Color::black());
  canvas.Render(*renderer);
  struct Probe {
    int x, y;
    bool red;
  };
  // The frame stays 10 pixels wide at any size, so the colour changes at x = 10 and 190 and at y =
  // 10 and 90. Plain stretching would widen the left side to about 66 pixels and turn (12, 50)
  // red.
  const Probe probes[] = {{5, 5, true},   {8, 50, true},  {12, 50, false}, {100, 50, false},
                          {100, 5, true}, {187, 50, false}, {194, 95, true}, {100, 88, false}};
  for (const Probe& p : probes) {
    Color c = renderer->ReadPixel(p.x, p.y);
    EXPECT_EQ(c.r > 0.5f, p.red) << p.x << "," << p.y;
    EXPECT_EQ(c.g > 0.5f, !p.red) << p.x << "," << p.y;
  }
}

}  // namespace
