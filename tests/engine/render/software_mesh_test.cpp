// Meshes filled into the headless frame by our own code: against SDL's triangles they differ
// only where a pixel centre sits within a pixel of an edge, and elsewhere by a few levels; the
// triangles of a strip or a grid share their edges out so a blended mesh is blended once at
// every pixel, with no gap; either winding, an index list or the corners in order, and
// triangles of no area draw alike; nothing lands outside the clip.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/test_pictures.h"

using namespace engine;

namespace {

constexpr int kW = 160, kH = 120;

// A smooth 256 × 256 picture, a level a texel across and a quarter down (a ribbon squeezes it
// more across), see-through in part: a texel picked a few off shows as a level or two.
std::filesystem::path GradientPicture() {
  const auto path = render_test::PictureDir() / "gradient.png";
  if (std::filesystem::exists(path)) return path;
  return render_test::WritePng("gradient.png", 256, 256, true, [](int u, int v) {
    return SDL_Color{static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v / 4), static_cast<std::uint8_t>(255 - u),
                     static_cast<std::uint8_t>(140 + (u + v) / 8)};
  });
}

struct Pixel {
  int r, g, b;
};
std::vector<Pixel> ReadAll(Renderer& r) {
  std::vector<Pixel> out;
  out.reserve(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Color c = r.ReadPixel(x, y);
      out.push_back({Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b)});
    }
  return out;
}
int Difference(Pixel a, Pixel b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// The triangles of a mesh, three corners each, in screen pixels (y up).
std::vector<Vector2> Corners(const Mesh& mesh) {
  std::vector<Vector2> out;
  if (mesh.indices.empty())
    for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3)
      for (std::size_t k = 0; k < 3; ++k) out.push_back(mesh.vertices[i + k].position);
  else
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
      for (std::size_t k = 0; k < 3; ++k) out.push_back(mesh.vertices[static_cast<std::size_t>(mesh.indices[i + k])].position);
  return out;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a;
  const float len = ab.sqrMagnitude();
  const float t = len > 0 ? std::clamp(Vector2::Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
  return Vector2::Distance(p, a + ab * t);
}
// The edges of the shape the triangles make: those that an odd number of triangles have
// (a triangle of no area adds an edge twice), as pairs of corners.
std::vector<Vector2> Outline(const std::vector<Vector2>& corners) {
  std::vector<std::pair<Vector2, Vector2>> edges;
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
    for (int k = 0; k < 3; ++k) edges.push_back({corners[i + k], corners[i + (k + 1) % 3]});
  auto same = [](const std::pair<Vector2, Vector2>& e, const std::pair<Vector2, Vector2>& f) {
    return (e.first == f.first && e.second == f.second) || (e.first == f.second && e.second == f.first);
  };
  std::vector<Vector2> out;
  for (const auto& e : edges) {
    if (e.first == e.second) continue;
    const auto n = std::count_if(edges.begin(), edges.end(), [&](const auto& f) { return same(e, f); });
    if (n % 2 == 1) {
      out.push_back(e.first);
      out.push_back(e.second);
    }
  }
  return out;
}
float OutlineDistance(Vector2 p, const std::vector<Vector2>& outline) {
  float best = 1e30f;
  for (std::size_t i = 0; i + 1 < outline.size(); i += 2) best = std::min(best, SegmentDistance(p, outline[i], outline[i + 1]));
  return best;
}
// Distance from a point to the nearest edge of any triangle.
float EdgeDistance(Vector2 p, const std::vector<Vector2>& corners) {
  float best = 1e30f;
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
    for (int k = 0; k < 3; ++k) best = std::min(best, SegmentDistance(p, corners[i + k], corners[i + (k + 1) % 3]));
  return best;
}
bool InsideAny(Vector2 p, const std::vector<Vector2>& corners) {
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
    const Vector2 a = corners[i], b = corners[i + 1], c = corners[i + 2];
    const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) return true;
  }
  return false;
}
Vector2 Centre(int x, int y) { return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}; }

// A curving strip like a finger's trail, textured along and across, its colour and alpha
// changing from end to end.
Mesh Ribbon(Vector2 from, float length, float width) {
  std::vector<Vector2> points;
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) / 24.0f;
    points.push_back({from.x + length * t, from.y + 25.0f * std::sin(t * 5.0f) + 7.3f * t});
  }
  RibbonStyle style;
  style.startWidth = width;
  style.endWidth = width * 0.4f;
  style.startColor = {1.0f, 0.8f, 0.6f, 0.9f};
  style.endColor = {0.5f, 1.0f, 0.9f, 0.5f};
  Mesh mesh;
  BuildRibbon(points, style, mesh);
  return mesh;
}

// A fan of coloured corners around a point, untextured.
Mesh ColouredFan() {
  std::vector<Vector2> outline{{80.3f, 60.2f}};
  for (int i = 0; i <= 11; ++i) {
    const float a = static_cast<float>(i) * 0.52f;
    const float r = 45.0f + 9.0f * std::sin(static_cast<float>(i) * 1.7f);
    outline.push_back({80.3f + r * std::cos(a), 60.2f + r * std::sin(a)});
  }
  Mesh mesh;
  BuildFan(outline, Color::white(), mesh);
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(mesh.vertices.size());
    mesh.vertices[i].color = {0.3f + 0.4f * t, 0.7f - 0.4f * t, 0.5f + 0.3f * t, 0.6f + 0.4f * t};
  }
  return mesh;
}

Mesh Unindexed(const Mesh& mesh) {
  Mesh out;
  for (const int i : mesh.indices) out.vertices.push_back(mesh.vertices[static_cast<std::size_t>(i)]);
  return out;
}

Mesh Rewound(Mesh mesh) {  // every other triangle turned the other way round
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 6) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  return mesh;
}

Mesh WithDegenerates(Mesh mesh) {  // triangles of no area between the real ones
  const int n = static_cast<int>(mesh.vertices.size());
  mesh.vertices.push_back({{30.0f, 30.0f}, Color::white(), {0.5f, 0.5f}});
  mesh.vertices.push_back({{60.0f, 45.0f}, Color::white(), {0.5f, 0.5f}});
  mesh.vertices.push_back({{90.0f, 60.0f}, Color::white(), {0.5f, 0.5f}});  // on the line of the two before
  for (const int extra : {0, 2, 4}) mesh.indices.insert(mesh.indices.end(), {extra, extra, extra + 1});
  mesh.indices.insert(mesh.indices.end(), {n, n + 1, n + 2, n + 1, n + 1, n + 1});
  return mesh;
}

const Color kGround{0.2f, 0.3f, 0.4f, 1.0f};

TEST(SoftwareMesh, FillsAsSdlDoesButForEdgePixelsAndAFewLevels) {
  auto ours = Renderer::CreateHeadless(kW, kH), sdl = Renderer::CreateHeadless(kW, kH);
  ASSERT_TRUE(ours && sdl);
  sdl->SetOwnCopies(false);
  const auto picture = GradientPicture();
  ASSERT_FALSE(picture.empty());
  TexturePtr ourPicture = ours->LoadTexture(picture), sdlPicture = sdl->LoadTexture(picture);
  ASSERT_TRUE(ourPicture && sdlPicture);
  struct Case {
    const char* what;
    Mesh mesh;
    bool textured;
    Color tint;
    Rect clip;  // empty: none
  };
  const Mesh ribbon = Ribbon({12.0f, 55.0f}, 135.0f, 34.0f);
  const Case cases[] = {
      {"blended textured ribbon", ribbon, true, Color::white(), {}},
      {"tinted textured ribbon", ribbon, true, {0.6f, 0.9f, 1.0f, 0.7f}, {}},
      {"one colour end to end, as a trail", [&] {
         Mesh m = ribbon;
         for (MeshVertex& v : m.vertices) v.color = {0.9f, 0.5f, 0.3f, 0.8f};
         return m;
       }(), true, Color::white(), {}},
      {"untextured coloured fan", ColouredFan(), false, Color::white(), {}},
      {"off the frame and clipped", Ribbon({-40.0f, 20.0f}, 240.0f, 70.0f), true, Color::white(), {20.5f, 15.2f, 110, 70}},
      {"both windings", Rewound(ribbon), true, Color::white(), {}},
      {"with triangles of no area", WithDegenerates(ribbon), true, Color::white(), {}},
      {"the corners in order", Unindexed(ribbon), true, Color::white(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Renderer* r : {ours.get(), sdl.get()}) {
      r->Clear(kGround);
      r->SetClip(c.clip.width > 0 ? &c.clip : nullptr);
      r->DrawMesh(c.mesh, Affine2::Identity(), c.textured ? (r == ours.get() ? ourPicture : sdlPicture).get() : nullptr,
                  c.tint);
      r->SetClip(nullptr);
    }
    const auto a = ReadAll(*ours), b = ReadAll(*sdl);
    const auto outline = Outline(Corners(c.mesh));
    float outlineLength = 0;
    for (std::size_t i = 0; i + 1 < outline.size(); i += 2) outlineLength += Vector2::Distance(outline[i], outline[i + 1]);
    const Pixel ground{Color::ToByte(kGround.r), Color::ToByte(kGround.g), Color::ToByte(kGround.b)};
    int covered = 0, edge = 0, elsewhere = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Pixel p = a[static_cast<std::size_t>(y * kW + x)], q = b[static_cast<std::size_t>(y * kW + x)];
        if (Difference(p, ground) > 0) ++covered;
        // Everywhere its moved corners shift the texture and the colours by up to 1.41 pixels
        // (about 3 levels of these gradients), it spreads a picture over one texel fewer than it
        // has (a level), and rounds colours its own way (a level).
        const int d = Difference(p, q);
        if (d <= 5) continue;
        // SDL moves every corner down to a whole pixel (up to 1.41 pixels): within 1.5 pixels of
        // the shape's outline a centre may be inside one fill and outside the other.
        if (OutlineDistance(Centre(x, y), outline) <= 1.5f) {
          ++edge;
          continue;
        }
        if (++elsewhere == 1) ADD_FAILURE() << "differs by " << d << " at " << x << "," << y;
      }
    EXPECT_EQ(elsewhere, 0) << "pixels off the outline that differ";
    EXPECT_GT(covered, 1500);
    // The corners move by under a pixel on each axis: along the outline the fills disagree on
    // less than a pixel for each pixel of its length.
    EXPECT_LT(static_cast<float>(edge), outlineLength) << "covered " << covered;
  }
}

// The same triangles, however they are listed, fill the same pixels with the same colours.
TEST(SoftwareMesh, WindingsIndexListsAndEmptyTrianglesDrawAlike) {
  auto r = Renderer::CreateHeadless(kW, kH);
  ASSERT_TRUE(r);
  TexturePtr picture = r->LoadTexture(GradientPicture());
  ASSERT_TRUE(picture);
  const Mesh ribbon = Ribbon({12.0f, 55.0f}, 135.0f, 34.0f);
  auto draw = [&](const Mesh& mesh) {
    r->Clear(kGround);
    r->DrawMesh(mesh, Affine2::Identity(), picture.get());
    return ReadAll(*r);
  };
  const auto want = draw(ribbon);
  int covered = 0;
  for (const Pixel p : want) covered += Difference(p, want.front()) > 0;
  ASSERT_GT(covered, 2000);
  struct Case {
    const char* what;
    Mesh mesh;
  };
  const Case cases[] = {{"every other triangle turned round", Rewound(ribbon)},
                        {"all turned round", [&] {
                           Mesh m = ribbon;
                           for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i], m.indices[i + 1]);
                           return m;
                         }()},
                        {"triangles of no area between", WithDegenerates(ribbon)},
                        {"the corners in order", Unindexed(ribbon)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = draw(c.mesh);
    int differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differ += Difference(got[i], want[i]) > 0;
    EXPECT_EQ(differ, 0);
  }
}

// A mesh at half alpha over black: a pixel blended once is 128, twice 191. Triangles sharing
// edges (a grid with its inner corners moved about, a curving strip) leave every pixel either
// untouched or blended once, and none whose centre is inside untouched.
TEST(SoftwareMesh, SharedEdgesAreBlendedOnceWithNoGap) {
  auto r = Renderer::CreateHeadless(kW, kH);
  ASSERT_TRUE(r);
  const Color half{1, 1, 1, 0.5f};
  // A grid over a box: its outer corners on the box, the inner ones moved by `jitter`; each
  // cell split along one diagonal or the other, wound one way or the other.
  auto grid = [&](Rect box, float jitter) {
    Mesh m;
    constexpr int kCells = 9;
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        const float fx = static_cast<float>(i) / kCells, fy = static_cast<float>(j) / kCells;
        const bool inner = i > 0 && j > 0 && i < kCells && j < kCells;
        const float jx = inner ? std::round(jitter * std::sin(static_cast<float>(i * 7 + j * 3))) : 0.0f;
        const float jy = inner ? std::round(jitter * std::cos(static_cast<float>(i * 5 + j * 11))) : 0.0f;
        m.vertices.push_back({{box.x + box.width * fx + jx, box.y + box.height * fy + jy}, half, {}});
      }
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        const int a = j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
        const bool flip = (i + j) % 2 == 0, turn = (i * 3 + j) % 4 < 2;
        if (flip) m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        else m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        if (turn) std::swap(m.indices[m.indices.size() - 1], m.indices[m.indices.size() - 2]);
      }
    return m;
  };
  // Off the pixel grid; and on it, every corner on a pixel centre (cells of 15 × 11 pixels,
  // inner corners moved by whole pixels), so edges run through centres and the rule for a
  // centre on an edge decides.
  const Rect off{10.3f, 8.7f, 140.3f, 102.7f}, on{10.5f, 8.5f, 135.0f, 99.0f};
  Mesh strip = Ribbon({-5.0f, 50.0f}, 170.0f, 40.0f);
  for (MeshVertex& v : strip.vertices) v.color = half;
  struct Case {
    const char* what;
    Mesh mesh;
    Rect box;  // the box a grid covers exactly; none for a strip
  };
  for (const Case& c : {Case{"grid off the pixel grid", grid(off, 4.0f), off}, Case{"grid on pixel centres", grid(on, 3.0f), on},
                        Case{"curving strip", strip, {}}, Case{"curving strip, corners in order", Unindexed(strip), {}}}) {
    SCOPED_TRACE(c.what);
    r->Clear({0, 0, 0, 1});
    r->DrawMesh(c.mesh, Affine2::Identity());
    const auto got = ReadAll(*r);
    const auto corners = Corners(c.mesh);
    int once = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Pixel p = got[static_cast<std::size_t>(y * kW + x)];
        ASSERT_TRUE(p.r == p.g && p.g == p.b && (p.r == 0 || p.r == 128)) << p.r << " at " << x << "," << y;
        const Vector2 at = Centre(x, y);
        if (c.box.width > 0) {
          const Rect& b = c.box;
          const bool onEdge = std::fabs(at.x - b.x) < 0.01f || std::fabs(at.x - b.xMax()) < 0.01f ||
                              std::fabs(at.y - b.y) < 0.01f || std::fabs(at.y - b.yMax()) < 0.01f;
          const bool inside = at.x > b.x && at.x < b.xMax() && at.y > b.y && at.y < b.yMax();
          if (!onEdge) {
            ASSERT_EQ(p.r == 128, inside) << "at " << x << "," << y;
          }
        } else if (EdgeDistance(at, corners) > 0.01f) {
          ASSERT_EQ(p.r == 128, InsideAny(at, corners)) << "at " << x << "," << y;
        }
        once += p.r == 128;
      }
    EXPECT_GT(once, 3000);
  }
}

// A mesh drawn under a clip changes only pixels inside it, those just as without the clip,
// and keeps its place between what SDL drew before it and after it.
TEST(SoftwareMesh, KeepsToTheClipAndTheDrawingOrder) {
  auto r = Renderer::CreateHeadless(kW, kH);
  ASSERT_TRUE(r);
  TexturePtr picture = r->LoadTexture(GradientPicture());
  ASSERT_TRUE(picture);
  const Mesh big = Ribbon({-60.0f, 30.0f}, 300.0f, 90.0f);
  r->Clear(kGround);
  r->DrawMesh(big, Affine2::Identity(), picture.get());
  const auto whole = ReadAll(*r);
  struct Case {
    Rect clip;
    int x0, y0, x1, y1;  // the pixels it lets through
  };
  for (const Case& c : {Case{{20.5f, 15.2f, 110, 70}, 20, 15, 131, 86}, Case{{-30, 60, 90, 200}, 0, 60, 60, kH},
                        Case{{150, -10, 40, 40}, 150, 0, kW, 30}}) {
    SCOPED_TRACE(testing::Message() << "clip " << c.clip.x << "," << c.clip.y);
    r->Clear(kGround);
    r->SetClip(&c.clip);
    r->DrawMesh(big, Affine2::Identity(), picture.get());
    r->SetClip(nullptr);
    const auto got = ReadAll(*r);
    const Pixel ground = whole.empty() ? Pixel{} : Pixel{Color::ToByte(kGround.r), Color::ToByte(kGround.g), Color::ToByte(kGround.b)};
    int inside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * kW + x);
        const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        ASSERT_EQ(Difference(got[i], in ? whole[i] : ground), 0) << (in ? "inside" : "outside") << " at " << x << "," << y;
        inside += in && Difference(got[i], ground) > 0;
      }
    EXPECT_GT(inside, 200);
  }
  // SDL holds back the first box; the mesh must land over it, and the second box over the mesh.
  r->Clear(kGround);
  r->FillScreenRect({0, 0, kW, kH}, {1, 0, 0, 1});
  r->DrawMesh(big, Affine2::Identity(), picture.get());
  r->FillScreenRect({0, 0, 40, kH}, {0, 0, 1, 1});
  const Color under = r->ReadPixel(100, 60), over = r->ReadPixel(20, 60);
  EXPECT_LT(under.r, 0.9f) << "the mesh shows over what was drawn before it";
  EXPECT_GT(under.b, 0.1f);
  EXPECT_EQ(Color::ToByte(over.b), 255) << "what is drawn after the mesh covers it";
  EXPECT_EQ(Color::ToByte(over.r), 0);
}

// Corners far past the frame keep the fill exact (a quad half a million pixels out each way,
// at half alpha, blends every pixel once), and slivers far thinner than a pixel, whose texture
// runs across the whole picture in no width at all, touch nothing outside their box.
TEST(SoftwareMesh, FarCornersAndSliversStayExact) {
  auto r = Renderer::CreateHeadless(kW, kH);
  ASSERT_TRUE(r);
  TexturePtr picture = r->LoadTexture(GradientPicture());
  ASSERT_TRUE(picture);
  const Color half{1, 1, 1, 0.5f};
  Mesh far;
  for (const Vector2 p : {Vector2{-5e5f, -4e5f}, Vector2{6e5f, -3e5f}, Vector2{5e5f, 7e5f}, Vector2{-4e5f, 5e5f}})
    far.vertices.push_back({p, half, {}});
  far.indices = {0, 1, 2, 0, 2, 3};
  r->Clear({0, 0, 0, 1});
  r->DrawMesh(far, Affine2::Identity());
  int once = 0;
  for (const Pixel p : ReadAll(*r)) once += p.r == 128 && p.g == 128 && p.b == 128;
  EXPECT_EQ(once, kW * kH);

  Mesh slivers;
  for (int i = 0; i < 40; ++i) {
    const float x = 20.0f + static_cast<float>(i) * 3.0f, y = 30.0f + static_cast<float>(i % 7);
    const int n = static_cast<int>(slivers.vertices.size());
    slivers.vertices.push_back({{x, y}, Color::white(), {0, 0}});
    slivers.vertices.push_back({{x + 0.004f, y + 50.0f}, Color::white(), {1, 1}});
    slivers.vertices.push_back({{x + 0.001f * static_cast<float>(i % 5), y + 60.0f}, Color::white(), {0, 1}});
    slivers.indices.insert(slivers.indices.end(), {n, n + 1, n + 2});
  }
  r->Clear(kGround);
  r->DrawMesh(slivers, Affine2::Identity(), picture.get());
  const auto got = ReadAll(*r);
  const Pixel ground{Color::ToByte(kGround.r), Color::ToByte(kGround.g), Color::ToByte(kGround.b)};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (x < 20 || x > 138 || y < 30 || y > 97) {
        ASSERT_EQ(Difference(got[static_cast<std::size_t>(y * kW + x)], ground), 0) << "at " << x << "," << y;
      }
}

}  // namespace
