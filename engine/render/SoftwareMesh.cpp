// Meshes on the software renderer. SDL fills each triangle of a mesh through its general
// triangle code: the trail ribbons behind the slugs, blended and textured, were a quarter of
// a race frame. Filled straight into the frame instead, a triangle off the screen costs a box
// test, and each covered row is one span whose texture point and colour step linearly.
// Coverage is worked out exactly on a fixed-point grid at pixel centres with a top-left rule,
// so two triangles that share an edge share its pixels out between them: a blended ribbon
// shows neither a gap nor a seam blended twice.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "engine/render/Renderer.h"
#include "engine/render/SoftwarePixels.h"

namespace engine {

namespace {

constexpr int kSubBits = 8;  // fixed-point fraction of a pixel for the corners
constexpr std::int64_t kSub = 1 << kSubBits;
// Corners farther out than this go through SDL: edge sums must stay inside 64 bits.
constexpr float kFarthest = 1 << 20;
// Texture points and colours along a row: 16 bits of fraction, slopes bounded to 2^40.
constexpr double kOne = 65536.0, kSteepest = 1099511627776.0;

// Nearest whole number, halves away from zero; inline, where llround is a call.
inline std::int64_t Round(double v) { return static_cast<std::int64_t>(v < 0.0 ? v - 0.5 : v + 0.5); }

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

struct Corner {
  std::int64_t x, y;  // fixed point, frame rows down
  float u, v;         // texel units
  std::uint32_t color;  // bytes r, g, b, a from the low end, as the scratch array holds them
};

// One edge a -> b as a function of a pixel centre: zero on the edge, positive inside. A pixel
// whose centre is on the edge belongs to the triangle only if the edge is a top or a left one;
// the neighbour across the edge sees it run the other way, so the pixel is drawn exactly once.
// Walked down the rows from `py`: the column where the edge cuts a row is kept as a quotient
// and a remainder, stepped a row at a time with adds alone, exactly as the division gives it.
class Edge {
 public:
  Edge(const Corner& a, const Corner& b, int py) {
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    const std::int64_t bias = dy < 0 || (dy == 0 && dx > 0) ? 0 : 1;  // 0: a top or left edge
    const std::int64_t cy = static_cast<std::int64_t>(py) * kSub + kSub / 2;
    // E(px) = dx (cy - ay) - dy (px kSub + kSub/2 - ax) - bias >= 0, linear in px; a row down
    // adds dx kSub.
    e0_ = dx * (cy - a.y) - dy * (kSub / 2 - a.x) - bias;
    const std::int64_t step = -dy * kSub, down = dx * kSub;
    if (step > 0) {
      // From the first column ceil(-e0 / step) = q on; -e0 = q step - r.
      kind_ = 1;
      div_ = step;
      q_ = -FloorDiv(e0_, step);
      r_ = q_ * step + e0_;
      // A row down takes `down` off -e0.
      qd_ = FloorDiv(down, step);
      rd_ = down - qd_ * step;
    } else if (step < 0) {
      // Up to the last column floor(e0 / -step) = q; e0 = q (-step) + r.
      kind_ = -1;
      div_ = -step;
      q_ = FloorDiv(e0_, div_);
      r_ = e0_ - q_ * div_;
      qd_ = FloorDiv(down, div_);
      rd_ = down - qd_ * div_;
    } else {
      kind_ = 0;  // level: the whole row or none of it
      qd_ = down;
    }
  }
  // The columns [lo, hi) of the current row inside this edge narrow the span passed in.
  void Narrow(int& lo, int& hi) const {
    if (kind_ > 0) {
      if (q_ > lo) lo = static_cast<int>(std::min<std::int64_t>(q_, hi));
    } else if (kind_ < 0) {
      if (q_ + 1 < hi) hi = static_cast<int>(std::max<std::int64_t>(q_ + 1, lo));
    } else if (e0_ < 0) {
      hi = lo;
    }
  }
  void NextRow() {
    if (kind_ == 0) {
      e0_ += qd_;
      return;
    }
    r_ += rd_;
    const bool carry = r_ >= div_;
    if (carry) r_ -= div_;
    // -e0 = (q - qd) step - (r + rd) for the first column; e0 = (q + qd) div + (r + rd) for the last.
    q_ = kind_ > 0 ? q_ - qd_ - carry : q_ + qd_ + carry;
  }

 private:
  int kind_;
  std::int64_t e0_, q_ = 0, r_ = 0, div_ = 1, qd_ = 0, rd_ = 0;
};

struct Frame {
  std::uint8_t* pixels;
  int pitch;
  int x0, y0, x1, y1;  // clip, columns and rows [x0, x1) x [y0, y1)
};

struct Texels {
  const std::uint8_t* pixels = nullptr;  // none: every texel white
  int pitch = 0, w = 1, h = 1;
  const software::TintTable* tint = nullptr;  // when every corner of the mesh has this one colour
};

// The value of a quantity given at the three corners, as a plane over the frame in pixels.
struct Plane {
  double at0, perX, perY;
  Plane(double f0, double f1, double f2, double d1x, double d1y, double d2x, double d2y, double det)
      : at0(f0),
        perX(((f1 - f0) * d2y - (f2 - f0) * d1y) / det),
        perY(((f2 - f0) * d1x - (f1 - f0) * d2x) / det) {}
};

void FillTriangle(Corner c0, Corner c1, Corner c2, const Frame& frame, const Texels& tex) {
  std::int64_t area = (c1.x - c0.x) * (c2.y - c0.y) - (c1.y - c0.y) * (c2.x - c0.x);
  if (area == 0) return;
  if (area < 0) std::swap(c1, c2);  // either winding fills alike
  const std::int64_t minX = std::min({c0.x, c1.x, c2.x}), maxX = std::max({c0.x, c1.x, c2.x});
  const std::int64_t minY = std::min({c0.y, c1.y, c2.y}), maxY = std::max({c0.y, c1.y, c2.y});
  // Pixels whose centre may lie inside: centre px + 1/2 within [min, max].
  const int colLo = static_cast<int>(std::max<std::int64_t>(frame.x0, FloorDiv(minX, kSub)));
  const int colHi = static_cast<int>(std::min<std::int64_t>(frame.x1, FloorDiv(maxX, kSub) + 1));
  const int rowLo = static_cast<int>(std::max<std::int64_t>(frame.y0, FloorDiv(minY, kSub)));
  const int rowHi = static_cast<int>(std::min<std::int64_t>(frame.y1, FloorDiv(maxY, kSub) + 1));
  if (colLo >= colHi || rowLo >= rowHi) return;

  Edge e01(c0, c1, rowLo), e12(c1, c2, rowLo), e20(c2, c0, rowLo);
  const double x0 = static_cast<double>(c0.x) / kSub, y0 = static_cast<double>(c0.y) / kSub;
  const double d1x = static_cast<double>(c1.x - c0.x) / kSub, d1y = static_cast<double>(c1.y - c0.y) / kSub;
  const double d2x = static_cast<double>(c2.x - c0.x) / kSub, d2y = static_cast<double>(c2.y - c0.y) / kSub;
  const double det = d1x * d2y - d2x * d1y;
  const bool textured = tex.pixels != nullptr;
  const Plane pu(c0.u, c1.u, c2.u, d1x, d1y, d2x, d2y, det), pv(c0.v, c1.v, c2.v, d1x, d1y, d2x, d2y, det);
  const bool oneColor = c0.color == c1.color && c1.color == c2.color;
  auto channel = [](std::uint32_t c, int i) { return static_cast<double>((c >> (8 * i)) & 255u); };
  Plane pc[4] = {Plane(0, 0, 0, 1, 0, 0, 1, 1), Plane(0, 0, 0, 1, 0, 0, 1, 1), Plane(0, 0, 0, 1, 0, 0, 1, 1),
                 Plane(0, 0, 0, 1, 0, 0, 1, 1)};
  if (!oneColor)
    for (int i = 0; i < 4; ++i)
      pc[i] = Plane(channel(c0.color, i), channel(c1.color, i), channel(c2.color, i), d1x, d1y, d2x, d2y, det);
  const SDL_Color flat{static_cast<Uint8>(c0.color), static_cast<Uint8>(c0.color >> 8),
                       static_cast<Uint8>(c0.color >> 16), static_cast<Uint8>(c0.color >> 24)};
  if (oneColor && flat.a == 0) return;
  const bool plain = oneColor && flat.r == 255 && flat.g == 255 && flat.b == 255 && flat.a == 255;

  // Texture points and colours step along a row in fixed point, 16 bits of fraction. A sliver
  // of a triangle can have a huge slope; held in 64 bits and bounded, no sum can overflow.
  auto fixed = [](double v) { return Round(std::clamp(v * kOne, -kSteepest, kSteepest)); };
  const std::int64_t stepU = fixed(pu.perX), stepV = fixed(pv.perX);
  std::int64_t stepC[4] = {0, 0, 0, 0};
  if (!oneColor)
    for (int i = 0; i < 4; ++i) stepC[i] = fixed(pc[i].perX);
  const std::int64_t maxU = tex.w - 1, maxV = tex.h - 1;

  for (int py = rowLo; py < rowHi; ++py) {
    int lo = colLo, hi = colHi;
    e01.Narrow(lo, hi);
    e12.Narrow(lo, hi);
    e20.Narrow(lo, hi);
    e01.NextRow();
    e12.NextRow();
    e20.NextRow();
    if (lo >= hi) continue;
    const double ox = lo + 0.5 - x0, oy = py + 0.5 - y0;
    auto start = [&](const Plane& p) { return fixed(p.at0 + p.perX * ox + p.perY * oy); };
    auto* out = reinterpret_cast<std::uint32_t*>(frame.pixels + py * frame.pitch) + lo;
    const int count = hi - lo;
    std::int64_t fu = textured ? start(pu) : 0, fv = textured ? start(pv) : 0;
    const std::uint8_t* texBase = tex.pixels;
    // The texture point moves in a straight line: when both ends of the span land inside the
    // picture, so does every pixel between, and only a span whose end strays clamps each one.
    const std::int64_t lastU = fu + stepU * (count - 1), lastV = fv + stepV * (count - 1);
    const bool inside = std::min(fu, lastU) >= 0 && (std::max(fu, lastU) >> 16) <= maxU && std::min(fv, lastV) >= 0 &&
                        (std::max(fv, lastV) >> 16) <= maxV;
    auto texel = [&](auto clamped) -> std::uint32_t {
      std::int64_t iu = fu >> 16, iv = fv >> 16;
      if constexpr (decltype(clamped)::value) {
        iu = std::clamp<std::int64_t>(iu, 0, maxU);
        iv = std::clamp<std::int64_t>(iv, 0, maxV);
      }
      fu += stepU;
      fv += stepV;
      return reinterpret_cast<const std::uint32_t*>(texBase + iv * tex.pitch)[iu];
    };
    if (oneColor) {
      auto run = [&](auto clamped) {
        if (!textured) {
          for (int k = 0; k < count; ++k) software::Put(0xFFFFFFFFu, out + k, flat);
        } else if (plain) {
          for (int k = 0; k < count; ++k) software::PutPlain(texel(clamped), out + k);
        } else if (tex.tint) {
          for (int k = 0; k < count; ++k) tex.tint->Put(texel(clamped), out + k);
        } else {
          for (int k = 0; k < count; ++k) software::Put(texel(clamped), out + k, flat);
        }
      };
      if (inside) run(std::false_type{});
      else run(std::true_type{});
      continue;
    }
    std::int64_t fc[4];
    for (int i = 0; i < 4; ++i) fc[i] = start(pc[i]) + (1 << 15);  // rounded to the nearest byte
    for (int k = 0; k < count; ++k) {
      auto byte = [](std::int64_t f) { return static_cast<Uint8>(std::clamp<std::int64_t>(f >> 16, 0, 255)); };
      const SDL_Color c{byte(fc[0]), byte(fc[1]), byte(fc[2]), byte(fc[3])};
      for (int i = 0; i < 4; ++i) fc[i] += stepC[i];
      software::Put(textured ? texel(std::true_type{}) : 0xFFFFFFFFu, out + k, c);
    }
  }
}

}  // namespace

bool Renderer::MeshFill(const Texture* texture, const int* indices, int count) {
  if (!OwnFrame()) return false;
  Texels tex;
  if (texture) {
    SDL_Surface* pic = PicturePixels(texture);
    if (!pic || pic->w <= 0 || pic->h <= 0) return false;
    tex = {static_cast<const std::uint8_t*>(pic->pixels), pic->pitch, pic->w, pic->h};
  }
  const SDL_Rect clip = ClipRect();
  const Frame frame{static_cast<std::uint8_t*>(target_->pixels), target_->pitch, std::max(clip.x, 0),
                    std::max(clip.y, 0), std::min(clip.x + clip.w, width_), std::min(clip.y + clip.h, height_)};
  if (frame.x0 >= frame.x1 || frame.y0 >= frame.y1) return true;
  // Each corner on the fixed-point grid once, with where it lies beyond the clip: a triangle
  // whose three corners are all beyond one side of it is passed over (most of a trail, close in).
  const std::size_t n = scratchXY_.size() / 2;
  scratchFixed_.resize(n * 2);
  scratchBeyond_.resize(n);
  const std::int64_t left = frame.x0 * kSub, right = frame.x1 * kSub, top = frame.y0 * kSub, bottom = frame.y1 * kSub;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = scratchXY_[i * 2], y = scratchXY_[i * 2 + 1];
    if (!(std::fabs(x) < kFarthest) || !(std::fabs(y) < kFarthest)) return false;  // far off or not a number: SDL's to judge
    const std::int64_t fx = Round(static_cast<double>(x) * kSub), fy = Round(static_cast<double>(y) * kSub);
    scratchFixed_[i * 2] = fx;
    scratchFixed_[i * 2 + 1] = fy;
    scratchBeyond_[i] = static_cast<std::uint8_t>((fx < left) | (fx >= right) << 1 | (fy < top) << 2 | (fy >= bottom) << 3);
  }
  // A trail is one colour end to end: its tint is worked out once for every byte value.
  std::optional<software::TintTable> table;
  if (tex.pixels && n > 0) {
    const auto* colors = reinterpret_cast<const std::uint8_t*>(scratchColor_.data());
    bool one = true;
    for (std::size_t i = 1; i < n && one; ++i) one = std::memcmp(colors, colors + i * 4, 4) == 0;
    if (one) {
      table.emplace(SDL_Color{colors[0], colors[1], colors[2], colors[3]});
      tex.tint = &*table;
    }
  }
  // Whatever SDL still holds back must be in the frame before we write into it.
  SDL_RenderFlush(renderer_);
  auto corner = [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    Corner c;
    c.x = scratchFixed_[k * 2];
    c.y = scratchFixed_[k * 2 + 1];
    c.u = scratchUV_[k * 2] * static_cast<float>(tex.w);
    c.v = scratchUV_[k * 2 + 1] * static_cast<float>(tex.h);
    const std::uint8_t* b = scratchColor_.data() + k * 4;
    c.color = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return c;
  };
  for (int t = 0; t + 2 < count; t += 3) {
    const int i0 = indices ? indices[t] : t, i1 = indices ? indices[t + 1] : t + 1, i2 = indices ? indices[t + 2] : t + 2;
    if (static_cast<std::size_t>(std::max({i0, i1, i2})) >= n) return true;  // never past the vertices
    if (scratchBeyond_[static_cast<std::size_t>(i0)] & scratchBeyond_[static_cast<std::size_t>(i1)] &
        scratchBeyond_[static_cast<std::size_t>(i2)])
      continue;
    FillTriangle(corner(i0), corner(i1), corner(i2), frame, tex);
  }
  return true;
}

}  // namespace engine
