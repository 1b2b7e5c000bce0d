#include "engine/collide/WorldShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>

namespace engine {

namespace bg = boost::geometry;

namespace {

using BgPoint = bg::model::d2::point_xy<double>;
using BgSegment = bg::model::segment<BgPoint>;

BgPoint ToBg(Vector2 p) { return BgPoint(p.x, p.y); }

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Ray from o along unit d against the closed segment ab; the smallest t >= 0, if any.
std::optional<double> RaySegment(Vector2 o, Vector2 d, Vector2 a, Vector2 b) {
  const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
  const double ax = double(a.x) - o.x, ay = double(a.y) - o.y;
  const double denom = Cross(d.x, d.y, ex, ey);
  if (denom == 0.0) {
    if (Cross(ax, ay, d.x, d.y) != 0.0) return std::nullopt;  // parallel, apart
    // Collinear: the nearer end in front of the origin (the origin itself is outside).
    const double ta = ax * d.x + ay * d.y;
    const double tb = (double(b.x) - o.x) * d.x + (double(b.y) - o.y) * d.y;
    const double lo = std::min(ta, tb), hi = std::max(ta, tb);
    if (hi < 0.0) return std::nullopt;
    return std::max(lo, 0.0);
  }
  const double t = Cross(ax, ay, ex, ey) / denom;
  const double s = Cross(ax, ay, d.x, d.y) / denom;
  if (t < 0.0 || s < 0.0 || s > 1.0) return std::nullopt;
  return t;
}

}  // namespace

bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  return bg::intersects(BgSegment(ToBg(a), ToBg(b)), BgSegment(ToBg(c), ToBg(d)));
}

float SegmentDistanceSquared(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a, ap = p - a;
  const float len2 = Vector2::Dot(ab, ab);
  float t = len2 > 0.0f ? Vector2::Dot(ap, ab) / len2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  const Vector2 q = a + ab * t;
  return (p - q).sqrMagnitude();
}

namespace {

bool IsIdentity(const Affine2& m) {
  return m.a == 1.0f && m.d == 1.0f && m.b == 0.0f && m.c == 0.0f && m.tx == 0.0f && m.ty == 0.0f &&
         !std::signbit(m.b) && !std::signbit(m.c) && !std::signbit(m.tx) && !std::signbit(m.ty);
}

}  // namespace

// A slug's circle is moved every step: a map that only moves scales by exactly 1.
bool WorldShape::MovesOnly(const Affine2& map) { return map.a == 1.0f && map.b == 0.0f && map.c == 0.0f && map.d == 1.0f; }

void WorldShape::PlaceCircle(const ColliderShape& shape, const Affine2& map, float scale) {
  center_ = map.Apply(shape.offset);
  radius_ = std::fabs(shape.radius) * scale;
  bounds_ = Bounds2{};
  // A shape placed at a non-finite point touches nothing (and keeps the sweep sorted).
  if (!std::isfinite(center_.x) || !std::isfinite(center_.y) || !std::isfinite(radius_)) return;
  bounds_.min = center_ - Vector2{radius_, radius_};
  bounds_.max = center_ + Vector2{radius_, radius_};
}

void WorldShape::Build(const ColliderShape& shape, const Affine2& map) {
  ++version_;
  // A slug's circle is moved every step: a circle built last, only moved, needs its centre
  // and box; every other field already holds what the full build would write.
  if (MovesOnly(map) && circle_ && shape.kind == ColliderShape::Kind::Circle && !laid_ && fill_ == shape.fill &&
      windingSign_ == 1) {
    PlaceCircle(shape, map, 1.0f);
    return;
  }
  laid_ = nullptr;
  laidPlaced_ = false;
  BuildPlain(shape, map);
}

void WorldShape::BuildPlain(const ColliderShape& shape, const Affine2& map) {
  edges_.clear();
  probes_.clear();
  bounds_ = Bounds2{};
  runsBuilt_ = false;
  rasterBuilt_ = false;
  testsSinceReshape_ = 0;
  raster_.clear();
  fill_ = shape.fill;
  ribbon_ = false;
  // A mirroring map reverses every path; count windings as the local shape had them.
  windingSign_ = map.Determinant() < 0.0f ? -1 : 1;
  if (shape.kind == ColliderShape::Kind::Circle) {
    circle_ = true;
    PlaceCircle(shape, map, MovesOnly(map) ? 1.0f : map.MaxAxisScale());
    return;
  }
  circle_ = false;
  std::size_t total = 0;
  for (const Path& path : shape.paths) total += path.size();
  edges_.reserve(shape.kind == ColliderShape::Kind::Box ? 4 : total);
  Vector2 lo{0, 0}, hi{0, 0};
  auto addPath = [&](const Path& local) {
    // Fewer than 3 points enclose nothing (a trail's first outline is a single point).
    if (local.size() < 3) return;
    const Affine2 m = map;  // locals, so the loop keeps them in registers
    const Vector2 first = m.Apply(local[0]);
    Vector2 l = probes_.empty() ? first : lo, h = probes_.empty() ? first : hi;
    probes_.push_back(first);
    // Written in place: a trail's outline is placed again every few frames.
    const std::size_t base = edges_.size(), n = local.size();
    edges_.resize(base + n);
    Edge* out = edges_.data() + base;
    auto walk = [&](auto apply) {
      Vector2 prev = first;
      auto add = [&](std::size_t i, Vector2 p) {
        out[i - 1] = {prev, p};
        l.x = p.x < l.x ? p.x : l.x;
        l.y = p.y < l.y ? p.y : l.y;
        h.x = p.x > h.x ? p.x : h.x;
        h.y = p.y > h.y ? p.y : h.y;
        prev = p;
      };
      for (std::size_t i = 1; i < n; ++i) add(i, apply(local[i]));
      add(n, first);
    };
    // A trail sits at the origin: the identity map's 1 x + 0 y + 0 without its multiplications
    // by one, the same numbers (0 y still turns a point that is not finite into NaN, and + 0
    // still turns -0 into 0).
    if (IsIdentity(m))
      walk([](Vector2 q) { return Vector2{(q.x + 0.0f * q.y) + 0.0f, (0.0f * q.x + q.y) + 0.0f}; });
    else
      walk([&m](Vector2 q) { return m.Apply(q); });
    lo = l;
    hi = h;
  };
  if (shape.kind == ColliderShape::Kind::Box) {
    fill_ = FillRule::EvenOdd;
    const Vector2 h = shape.size * 0.5f, o = shape.offset;
    addPath({{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}});
  } else {
    for (const Path& path : shape.paths) addPath(path);
  }
  if (!probes_.empty()) {
    bounds_.min = lo;
    bounds_.max = hi;
  }
  ribbon_ = shape.ribbon && shape.kind == ColliderShape::Kind::Region && shape.paths.size() == 1 &&
            edges_.size() >= 4 && edges_.size() % 2 == 0;
  if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y)) {
    edges_.clear();
    probes_.clear();
    bounds_ = Bounds2{};
  }
}

void WorldShape::EnsureRuns() const {
  if (runsBuilt_) return;
  runsBuilt_ = true;
  const std::size_t runs = (edges_.size() + kEdgeRun - 1) / kEdgeRun;
  runBoxes_.resize(runs);
  // One path (a trail, most tracks): each edge ends where the next begins, so a run's box is
  // over its edges' starts and the last edge's end, met in the same order as edge by edge.
  const bool chained = probes_.size() == 1;
  for (std::size_t k = 0; k < runs && chained; ++k) {
    const std::size_t e0 = k * kEdgeRun, e1 = std::min(edges_.size(), e0 + kEdgeRun);
    Vector2 lo = edges_[e0].a, hi = lo;
    auto add = [&](Vector2 p) {
      lo.x = p.x < lo.x ? p.x : lo.x;
      lo.y = p.y < lo.y ? p.y : lo.y;
      hi.x = p.x > hi.x ? p.x : hi.x;
      hi.y = p.y > hi.y ? p.y : hi.y;
    };
    for (std::size_t e = e0 + 1; e < e1; ++e) add(edges_[e].a);
    add(edges_[e1 - 1].b);
    runBoxes_[k].min = lo;
    runBoxes_[k].max = hi;
  }
  for (std::size_t k = 0; k < runs && !chained; ++k) {
    const std::size_t e0 = k * kEdgeRun, e1 = std::min(edges_.size(), e0 + kEdgeRun);
    Vector2 lo = edges_[e0].a, hi = lo;
    for (std::size_t e = e0; e < e1; ++e) {
      for (const Vector2 p : {edges_[e].a, edges_[e].b}) {
        lo.x = p.x < lo.x ? p.x : lo.x;
        lo.y = p.y < lo.y ? p.y : lo.y;
        hi.x = p.x > hi.x ? p.x : hi.x;
        hi.y = p.y > hi.y ? p.y : hi.y;
      }
    }
    runBoxes_[k].min = lo;
    runBoxes_[k].max = hi;
  }
  groupBoxes_.assign((runs + kGroup - 1) / kGroup, Bounds2{});
  for (std::size_t k = 0; k < runs; ++k) groupBoxes_[k / kGroup].Encapsulate(runBoxes_[k]);
  if (!ribbon_) return;
  // Point j of the outline is edges_[j].a; its pair is point n-1-j.
  const std::size_t n = edges_.size(), pairs = n / 2;
  const std::size_t pairRuns = (pairs - 1 + kRun - 1) / kRun;
  // A hair wider, so the rounding of a winding next to a box's side cannot matter.
  const float hair = 1e-4f;
  pairBoxes_.assign(pairRuns, Bounds2{});
  // Run r holds points [kEdgeRun r, kEdgeRun (r + 1)] (point n is point 0 again).
  auto runsHolding = [&](std::size_t a, std::size_t b) {
    const std::size_t r0 = a / kEdgeRun;
    const std::size_t r1 = b == 0 ? r0 : std::max(r0, (b + kEdgeRun - 1) / kEdgeRun - 1);
    return std::pair<std::size_t, std::size_t>{r0, r1};
  };
  auto finite = [](const Bounds2& b) { return b.min.x == b.min.x && b.min.y == b.min.y && b.max.x == b.max.x && b.max.y == b.max.y; };
  for (std::size_t k = 0; k < pairRuns; ++k) {
    const std::size_t j0 = k * kRun, j1 = std::min(pairs - 1, (k + 1) * kRun);
    // The runs holding the box's points hold them too (and a few neighbours): their union
    // is a wider box, which turns away whatever the box of the points alone would, at a few
    // run boxes instead of a walk over the points. A run box a point that is not a number
    // has reached is left alone, and that box is walked point by point.
    const auto [l0, l1] = runsHolding(j0, j1);
    const auto [r0, r1] = runsHolding(n - 1 - j1, n - 1 - j0);
    bool clean = true;
    Vector2 lo = runBoxes_[l0].min, hi = runBoxes_[l0].max;
    for (const auto& [a, b] : {std::pair{l0, l1}, std::pair{r0, r1}}) {
      for (std::size_t r = a; r <= b; ++r) {
        const Bounds2& box = runBoxes_[r];
        clean = clean && finite(box);
        lo.x = std::min(lo.x, box.min.x);
        lo.y = std::min(lo.y, box.min.y);
        hi.x = std::max(hi.x, box.max.x);
        hi.y = std::max(hi.y, box.max.y);
      }
    }
    if (!clean) {
      lo = edges_[j0].a;
      hi = lo;
      for (std::size_t j = j0; j <= j1; ++j) {
        for (const Vector2 q : {edges_[j].a, edges_[n - 1 - j].a}) {
          lo.x = q.x < lo.x ? q.x : lo.x;
          lo.y = q.y < lo.y ? q.y : lo.y;
          hi.x = q.x > hi.x ? q.x : hi.x;
          hi.y = q.y > hi.y ? q.y : hi.y;
        }
      }
    }
    pairBoxes_[k].min = lo - Vector2{hair, hair};
    pairBoxes_[k].max = hi + Vector2{hair, hair};
  }
  pairGroupBoxes_.assign((pairRuns + kRun - 1) / kRun, Bounds2{});
  for (std::size_t k = 0; k < pairRuns; ++k) pairGroupBoxes_[k / kRun].Encapsulate(pairBoxes_[k]);
}

bool WorldShape::NearAnyPair(Vector2 p) const {
  for (std::size_t g = 0; g < pairGroupBoxes_.size(); ++g) {
    if (!pairGroupBoxes_[g].Contains(p)) continue;
    const std::size_t k1 = std::min(pairBoxes_.size(), (g + 1) * kRun);
    for (std::size_t k = g * kRun; k < k1; ++k)
      if (pairBoxes_[k].Contains(p)) return true;
  }
  return false;
}

template <class Keep, class Fn>
bool WorldShape::AnyInRuns(Keep&& keep, Fn&& fn) const {
  EnsureRuns();
  const std::size_t runs = runBoxes_.size();
  for (std::size_t g = 0; g < groupBoxes_.size(); ++g) {
    if (!keep(groupBoxes_[g])) continue;
    const std::size_t k1 = std::min(runs, (g + 1) * kGroup);
    for (std::size_t k = g * kGroup; k < k1; ++k) {
      if (!keep(runBoxes_[k])) continue;
      const std::size_t e1 = std::min(edges_.size(), (k + 1) * kEdgeRun);
      for (std::size_t e = k * kEdgeRun; e < e1; ++e)
        if (fn(edges_[e])) return true;
    }
  }
  return false;
}

bool WorldShape::RegionContains(Vector2 p) const {
  if (!bounds_.Contains(p)) return false;
  bool onEdge = false;
  int w = 0;
  auto add = [&](const Edge& e) {
    w += EdgeWinding(e.a, e.b, p, onEdge);
    return false;
  };
  if (hasRuns()) {
    EnsureRuns();
    // Inside a ribbon is inside a quad between two pairs of points; far from all of them
    // there is nothing to count.
    if (ribbon_ && !NearAnyPair(p)) return false;
    // Only edges that reach the height of p and lie (partly) east of it can count: the
    // winding looks along the ray to +x, and p on an edge lies inside its box.
    AnyInRuns([&](const Bounds2& b) { return b.min.y <= p.y && p.y <= b.max.y && b.max.x >= p.x; }, add);
  } else {
    for (const Edge& e : edges_) add(e);
  }
  return onEdge || WindingInside(w * windingSign_, fill_);
}

bool WorldShape::AnyEdgeWithin(Vector2 c, float r) const {
  const float r2 = r * r;
  auto near = [&](const Edge& e) {
    // Cheap x rejection first: most edges of a run lie elsewhere.
    if (std::min(e.a.x, e.b.x) > c.x + r || std::max(e.a.x, e.b.x) < c.x - r) return false;
    return SegmentDistanceSquared(c, e.a, e.b) <= r2;
  };
  if (!hasRuns()) {
    for (const Edge& e : edges_)
      if (near(e)) return true;
    return false;
  }
  // Boxes are opened a hair wider than the disc, so an edge the rounding of the distance
  // would let in is never passed over.
  const float reach = r * 1.001f + 1e-5f;
  return AnyInRuns(
      [&](const Bounds2& b) {
        return b.min.x <= c.x + reach && b.max.x >= c.x - reach && b.min.y <= c.y + reach && b.max.y >= c.y - reach;
      },
      near);
}

bool WorldShape::AnyEdgeIntersects(Vector2 a, Vector2 b) const {
  Bounds2 sb;
  sb.Encapsulate(a);
  sb.Encapsulate(b);
  if (!sb.Overlaps(bounds_)) return false;
  auto test = [&](const Edge& e) {
    Bounds2 eb;
    eb.Encapsulate(e.a);
    eb.Encapsulate(e.b);
    return eb.Overlaps(sb) && SegmentsIntersect(a, b, e.a, e.b);
  };
  if (!hasRuns()) {
    for (const Edge& e : edges_)
      if (test(e)) return true;
    return false;
  }
  return AnyInRuns([&](const Bounds2& box) { return box.Overlaps(sb); }, test);
}

void WorldShape::BuildRaster() const {
  rasterBuilt_ = true;
  const Vector2 size = bounds_.max - bounds_.min;
  const float cell = std::max(std::max(size.x, size.y) / static_cast<float>(kRasterSide), 1e-3f);
  rasterInv_ = 1.0f / cell;
  rasterX_ = std::clamp(static_cast<int>(std::ceil(size.x * rasterInv_)), 1, kRasterSide);
  rasterY_ = std::clamp(static_cast<int>(std::ceil(size.y * rasterInv_)), 1, kRasterSide);
  constexpr std::int8_t kUnknown = 2;
  raster_.assign(static_cast<std::size_t>(rasterX_) * static_cast<std::size_t>(rasterY_), kUnknown);
  // Cells an edge's box comes within a hair of are left to the edges: the rounding of a
  // distance or a side is far below that hair, so a clear cell answers as the edges would.
  const float pad = cell * 0.01f + 1e-4f;
  auto column = [&](float x) { return std::clamp(static_cast<int>((x - bounds_.min.x) * rasterInv_), 0, rasterX_ - 1); };
  auto row = [&](float y) { return std::clamp(static_cast<int>((y - bounds_.min.y) * rasterInv_), 0, rasterY_ - 1); };
  for (const Edge& e : edges_) {
    const int x0 = column(std::min(e.a.x, e.b.x) - pad), x1 = column(std::max(e.a.x, e.b.x) + pad);
    const int y0 = row(std::min(e.a.y, e.b.y) - pad), y1 = row(std::max(e.a.y, e.b.y) + pad);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) raster_[static_cast<std::size_t>(y) * rasterX_ + x] = -1;
  }
  // Two clear cells side by side are joined by a segment inside them that no edge comes near,
  // so they are both inside or both out: one point test answers a whole patch of clear cells.
  std::vector<std::size_t> stack;
  for (int y = 0; y < rasterY_; ++y)
    for (int x = 0; x < rasterX_; ++x) {
      const std::size_t seed = static_cast<std::size_t>(y) * rasterX_ + x;
      if (raster_[seed] != kUnknown) continue;
      const Vector2 centre{bounds_.min.x + (static_cast<float>(x) + 0.5f) * cell,
                           bounds_.min.y + (static_cast<float>(y) + 0.5f) * cell};
      const std::int8_t v = RegionContains(centre) ? 1 : 0;
      raster_[seed] = v;
      stack.assign(1, seed);
      while (!stack.empty()) {
        const std::size_t c = stack.back();
        stack.pop_back();
        const std::size_t cx = c % static_cast<std::size_t>(rasterX_);
        auto visit = [&](std::size_t n) {
          if (raster_[n] != kUnknown) return;
          raster_[n] = v;
          stack.push_back(n);
        };
        if (cx > 0) visit(c - 1);
        if (cx + 1 < static_cast<std::size_t>(rasterX_)) visit(c + 1);
        if (c >= static_cast<std::size_t>(rasterX_)) visit(c - rasterX_);
        if (c + rasterX_ < raster_.size()) visit(c + rasterX_);
      }
    }
}

int WorldShape::RasterAnswer(Vector2 lo, Vector2 hi) const {
  if (!rasterBuilt_) {
    if (++testsSinceReshape_ < kTestsBeforeRaster) return -1;
    BuildRaster();
  }
  // Cells covering the part of the box inside the bounds; outside them there are no edges.
  const float fx0 = (lo.x - bounds_.min.x) * rasterInv_, fx1 = (hi.x - bounds_.min.x) * rasterInv_;
  const float fy0 = (lo.y - bounds_.min.y) * rasterInv_, fy1 = (hi.y - bounds_.min.y) * rasterInv_;
  if (!(fx0 >= 0.0f) || !(fy0 >= 0.0f) || !(fx1 < static_cast<float>(rasterX_)) ||
      !(fy1 < static_cast<float>(rasterY_)))
    return -1;  // reaches past the bounds: leave it to the edges
  const int x0 = static_cast<int>(fx0), x1 = static_cast<int>(fx1);
  const int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);
  const int v = raster_[static_cast<std::size_t>(y0) * rasterX_ + x0];
  if (v < 0) return -1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (raster_[static_cast<std::size_t>(y) * rasterX_ + x] != v) return -1;
  return v;
}

bool WorldShape::ContainsPoint(Vector2 p) const {
  if (bounds_.empty()) return false;
  if (laid_ && !laidPlaced_) return LaidContains(p);
  if (circle_) return (p - center_).sqrMagnitude() <= radius_ * radius_;
  return RegionContains(p);
}

bool WorldShape::OverlapsCircle(Vector2 c, float r) const {
  if (bounds_.empty()) return false;
  if (circle_) {
    const float s = radius_ + r;
    return (c - center_).sqrMagnitude() <= s * s;
  }
  if (laid_ && !laidPlaced_) return LaidOverlapsCircle(c, r);
  if (edges_.empty()) return false;
  if (c.x + r < bounds_.min.x || c.x - r > bounds_.max.x || c.y + r < bounds_.min.y ||
      c.y - r > bounds_.max.y)
    return false;
  if (hasRuns()) {
    const int known = RasterAnswer(c - Vector2{r, r}, c + Vector2{r, r});
    if (known >= 0) return known == 1;
    // Every edge of a ribbon, and every point inside it, lies in one of its pair boxes: a
    // disc whose box meets none of them neither touches nor sits inside it.
    if (ribbon_) {
      EnsureRuns();
      const Bounds2 disc{c - Vector2{r, r}, c + Vector2{r, r}};
      bool near = false;
      for (std::size_t g = 0; g < pairGroupBoxes_.size() && !near; ++g) {
        if (!pairGroupBoxes_[g].Overlaps(disc)) continue;
        const std::size_t k1 = std::min(pairBoxes_.size(), (g + 1) * kRun);
        for (std::size_t k = g * kRun; k < k1 && !near; ++k) near = pairBoxes_[k].Overlaps(disc);
      }
      if (!near) return false;
    }
  }
  return AnyEdgeWithin(c, r) || RegionContains(c);
}

bool WorldShape::Overlaps(const WorldShape& other) const {
  if (bounds_.empty() || other.bounds_.empty()) return false;
  if (circle_) return other.OverlapsCircle(center_, radius_);
  if (other.circle_) return OverlapsCircle(other.center_, other.radius_);
  if (laid_) PlaceLaidOutline();
  if (other.laid_) other.PlaceLaidOutline();
  if (edges_.empty() || other.edges_.empty() || !bounds_.Overlaps(other.bounds_)) return false;
  const WorldShape& few = edges_.size() <= other.edges_.size() ? *this : other;
  const WorldShape& many = &few == this ? other : *this;
  for (const Edge& e : few.edges_)
    if (many.AnyEdgeIntersects(e.a, e.b)) return true;
  // No boundaries cross: overlap only when one lies inside the other.
  for (Vector2 p : probes_)
    if (other.RegionContains(p)) return true;
  for (Vector2 p : other.probes_)
    if (RegionContains(p)) return true;
  return false;
}

std::optional<float> WorldShape::Raycast(Vector2 origin, Vector2 dir, float maxDistance) const {
  if (bounds_.empty()) return std::nullopt;
  if (circle_) {
    const Vector2 m = origin - center_;
    const float c = m.sqrMagnitude() - radius_ * radius_;
    if (c <= 0.0f) return 0.0f;  // starts inside or on the circle
    const float b = Vector2::Dot(m, dir);
    if (b > 0.0f) return std::nullopt;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    if (t > maxDistance) return std::nullopt;
    return t < 0.0f ? 0.0f : t;
  }
  if (laid_) PlaceLaidOutline();
  if (edges_.empty()) return std::nullopt;
  if (RegionContains(origin)) return 0.0f;
  std::optional<double> best;
  for (const Edge& e : edges_) {
    std::optional<double> t = RaySegment(origin, dir, e.a, e.b);
    if (t && *t <= maxDistance && (!best || *t < *best)) best = t;
  }
  if (!best) return std::nullopt;
  return static_cast<float>(*best);
}

// ---- Laid ribbons ----

void WorldShape::BuildRibbon(const RibbonStore& store, float at, const Affine2& map) {
  // Every field as for an empty ribbon, without making its path list every few frames.
  static const ColliderShape kEmptyRibbon = ColliderShape::Ribbon({});
  Build(kEmptyRibbon, map);
  if (store.head() - store.tail() < 2) return;  // fewer than 3 points enclose nothing
  laid_ = &store;
  laidAt_ = at;
  laidMap_ = map;
  // Anything but the plain case is placed as its outline, which knows non-finite points and
  // other maps; so is a ribbon holding a pair past its life, which its boxes do not cover (a
  // trail drops such pairs before it narrows).
  const RibbonWidths& w = store.widths();
  const bool withinLife = !w.narrows || at - store.Pair(store.tail()).born <= w.lifeTime;
  if (!IsIdentity(map) || !store.allFinite() || !withinLife) {
    PlaceLaidOutline();
    return;
  }
  const std::size_t m = store.head() - store.tail();
  laidLeft_.resize(m);
  laidRight_.resize(m);
  laidRunStamp_.resize(store.endRun() - store.firstRun());
  if (++laidStamp_ == 0) {
    std::fill(laidRunStamp_.begin(), laidRunStamp_.end(), 0u);
    laidStamp_ = 1;
  }
  for (std::uint64_t g = store.firstGroup(); g < store.endGroup(); ++g) bounds_.Encapsulate(store.Group(g));
  ribbon_ = true;
}

std::size_t WorldShape::laidEdges() const { return 2 * (laid_->head() - laid_->tail()); }

void WorldShape::PlaceLaidOutline() const {
  if (laidPlaced_) return;
  laidPlaced_ = true;
  const RibbonStore& s = *laid_;
  const std::size_t m = s.head() - s.tail();
  Path outline(2 * m);
  for (std::size_t i = 0; i < m; ++i) {
    RibbonPoints(s.Pair(s.head() - 1 - i), s.widths(), laidAt_, outline[i], outline[2 * m - 1 - i]);
  }
  // A cache of what the laid pairs already say: the shape stays the same shape.
  const_cast<WorldShape*>(this)->BuildPlain(ColliderShape::Ribbon(std::move(outline)), laidMap_);
}

void WorldShape::FillLaidRun(std::uint64_t run) const {
  const RibbonStore& s = *laid_;
  std::uint32_t& stamp = laidRunStamp_[run - s.firstRun()];
  if (stamp == laidStamp_) return;
  stamp = laidStamp_;
  const std::uint64_t lo = std::max(run * RibbonStore::kRunPairs, s.tail());
  const std::uint64_t hi = std::min(run * RibbonStore::kRunPairs + RibbonStore::kRunPairs, s.head() - 1);
  for (std::uint64_t seq = lo; seq <= hi; ++seq) {
    Vector2 l, r;
    RibbonPoints(s.Pair(seq), s.widths(), laidAt_, l, r);
    // As placed by the identity map: + 0 turns -0 into 0.
    laidLeft_[seq - s.tail()] = {l.x + 0.0f, l.y + 0.0f};
    laidRight_[seq - s.tail()] = {r.x + 0.0f, r.y + 0.0f};
  }
}

// The outline runs down the left side from the newest pair, across the oldest, up the right
// side and back across the newest; each edge keeps that direction.
template <class Keep, class Fn>
bool WorldShape::AnyLaidEdge(Keep&& keep, Fn&& fn) const {
  const RibbonStore& s = *laid_;
  constexpr std::uint64_t kPairs = RibbonStore::kRunPairs, kRuns = RibbonStore::kGroupRuns;
  const std::uint64_t tail = s.tail(), last = s.head() - 1;
  const Vector2* left = laidLeft_.data();
  const Vector2* right = laidRight_.data();
  const std::size_t m = laidLeft_.size();
  // Newest first: a slug meets its own trail at the new end.
  for (std::uint64_t g = s.endGroup(); g-- > s.firstGroup();) {
    if (!keep(s.Group(g), false)) continue;
    const std::uint64_t r0 = std::max(g * kRuns, s.firstRun()), r1 = std::min((g + 1) * kRuns, s.endRun());
    for (std::uint64_t r = r1; r-- > r0;) {
      if (!keep(s.Run(r), true)) continue;
      FillLaidRun(r);
      const std::uint64_t lo = std::max(r * kPairs, tail), hi = std::min(r * kPairs + kPairs, last);
      for (std::uint64_t seq = lo; seq < hi; ++seq) {
        const std::size_t i = seq - tail;
        if (fn(left[i + 1], left[i]) || fn(right[i], right[i + 1])) return true;
      }
      if (tail / kPairs == r && fn(left[0], right[0])) return true;
      if (last / kPairs == r && fn(right[m - 1], left[m - 1])) return true;
    }
  }
  return false;
}

bool WorldShape::LaidContains(Vector2 p) const {
  if (!bounds_.Contains(p)) return false;
  // Inside the ribbon is inside a quad between two pairs, which lies in one run's box.
  const RibbonStore& s = *laid_;
  bool near = false;
  for (std::uint64_t g = s.firstGroup(); g < s.endGroup() && !near; ++g) {
    if (!s.Group(g).Contains(p)) continue;
    const std::uint64_t r1 = std::min((g + 1) * RibbonStore::kGroupRuns, s.endRun());
    for (std::uint64_t r = std::max(g * RibbonStore::kGroupRuns, s.firstRun()); r < r1 && !near; ++r)
      near = s.Run(r).Contains(p);
  }
  if (!near) return false;
  bool onEdge = false;
  int w = 0;
  AnyLaidEdge([&](const Bounds2& b, bool) { return b.min.y <= p.y && p.y <= b.max.y && b.max.x >= p.x; },
              [&](Vector2 a, Vector2 b) {
                w += EdgeWinding(a, b, p, onEdge);
                return false;
              });
  return onEdge || WindingInside(w * windingSign_, fill_);
}

bool WorldShape::LaidOverlapsCircle(Vector2 c, float r) const {
  if (c.x + r < bounds_.min.x || c.x - r > bounds_.max.x || c.y + r < bounds_.min.y || c.y - r > bounds_.max.y)
    return false;
  if (laidEdges() > kIndexThreshold && testsSinceReshape_ + 1 >= kLaidTestsBeforeRaster) {
    // Tested very often without a change (a finished slug's trail): placed once, it gets a raster.
    PlaceLaidOutline();
    testsSinceReshape_ = kTestsBeforeRaster - 1;
    return OverlapsCircle(c, r);
  }
  if (laidEdges() > kIndexThreshold) ++testsSinceReshape_;
  const float r2 = r * r;
  const float reach = r * 1.001f + 1e-5f;
  // A centre in none of the opened runs' boxes is in no run's box: not inside.
  bool centreInARun = false;
  const bool edgeNear = AnyLaidEdge(
      [&](const Bounds2& b, bool run) {
        const bool open =
            b.min.x <= c.x + reach && b.max.x >= c.x - reach && b.min.y <= c.y + reach && b.max.y >= c.y - reach;
        centreInARun = centreInARun || (run && open && b.Contains(c));
        return open;
      },
      [&](Vector2 a, Vector2 b) {
        if (std::min(a.x, b.x) > c.x + r || std::max(a.x, b.x) < c.x - r) return false;
        return SegmentDistanceSquared(c, a, b) <= r2;
      });
  return edgeNear || (centreInARun && LaidContains(c));
}

}  // namespace engine
