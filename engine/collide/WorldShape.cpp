#include "engine/collide/WorldShape.h"

#include <algorithm>
#include <cmath>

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

void WorldShape::Build(const ColliderShape& shape, const Affine2& map) {
  edges_.clear();
  probes_.clear();
  bounds_ = Bounds2{};
  gridBuilt_ = false;
  fill_ = shape.fill;
  if (shape.kind == ColliderShape::Kind::Circle) {
    circle_ = true;
    center_ = map.Apply(shape.offset);
    radius_ = std::fabs(shape.radius) * map.MaxAxisScale();
    bounds_.Encapsulate(center_ - Vector2{radius_, radius_});
    bounds_.Encapsulate(center_ + Vector2{radius_, radius_});
    return;
  }
  circle_ = false;
  auto addPath = [&](const Path& local) {
    // Fewer than 3 points enclose nothing (a trail's first outline is a single point).
    if (local.size() < 3) return;
    Vector2 first = map.Apply(local[0]);
    Vector2 prev = first;
    probes_.push_back(first);
    bounds_.Encapsulate(first);
    for (std::size_t i = 1; i < local.size(); ++i) {
      Vector2 p = map.Apply(local[i]);
      edges_.push_back({prev, p});
      bounds_.Encapsulate(p);
      prev = p;
    }
    edges_.push_back({prev, first});
  };
  if (shape.kind == ColliderShape::Kind::Box) {
    fill_ = FillRule::EvenOdd;
    const Vector2 h = shape.size * 0.5f, o = shape.offset;
    addPath({{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}});
  } else {
    for (const Path& path : shape.paths) addPath(path);
  }
}

void WorldShape::EnsureGrid() const {
  if (gridBuilt_) return;
  gridBuilt_ = true;
  const float w = bounds_.max.x - bounds_.min.x, h = bounds_.max.y - bounds_.min.y;
  const float extent = std::max(w, h);
  const float target = std::clamp(static_cast<float>(edges_.size()) * 2.0f, 16.0f, 16384.0f);
  float cell = std::sqrt(w * h / target);
  cell = std::max(cell, extent / 256.0f);
  if (!(cell > 0.0f) || !std::isfinite(cell)) cell = extent > 0.0f ? extent : 1.0f;
  cell_ = cell;
  invCell_ = 1.0f / cell;
  cols_ = std::clamp(static_cast<int>(std::ceil(w * invCell_)), 1, 256);
  rows_ = std::clamp(static_cast<int>(std::ceil(h * invCell_)), 1, 256);

  auto colOf = [&](float x) {
    return std::clamp(static_cast<int>((x - bounds_.min.x) * invCell_), 0, cols_ - 1);
  };
  auto rowOf = [&](float y) {
    return std::clamp(static_cast<int>((y - bounds_.min.y) * invCell_), 0, rows_ - 1);
  };
  cellStart_.assign(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
  rowStart_.assign(static_cast<std::size_t>(rows_) + 1, 0);
  struct Span {
    int c0, c1, r0, r1;
  };
  std::vector<Span> spans(edges_.size());
  for (std::size_t e = 0; e < edges_.size(); ++e) {
    const Edge& ed = edges_[e];
    Span s{colOf(std::min(ed.a.x, ed.b.x)), colOf(std::max(ed.a.x, ed.b.x)),
           rowOf(std::min(ed.a.y, ed.b.y)), rowOf(std::max(ed.a.y, ed.b.y))};
    spans[e] = s;
    for (int r = s.r0; r <= s.r1; ++r) {
      ++rowStart_[r + 1];
      for (int c = s.c0; c <= s.c1; ++c) ++cellStart_[static_cast<std::size_t>(r) * cols_ + c + 1];
    }
  }
  for (std::size_t k = 1; k < cellStart_.size(); ++k) cellStart_[k] += cellStart_[k - 1];
  for (std::size_t k = 1; k < rowStart_.size(); ++k) rowStart_[k] += rowStart_[k - 1];
  cellEdges_.resize(cellStart_.back());
  rowEdges_.resize(rowStart_.back());
  std::vector<std::uint32_t> cellFill(cellStart_.begin(), cellStart_.end() - 1);
  std::vector<std::uint32_t> rowFill(rowStart_.begin(), rowStart_.end() - 1);
  for (std::size_t e = 0; e < edges_.size(); ++e) {
    const Span& s = spans[e];
    for (int r = s.r0; r <= s.r1; ++r) {
      rowEdges_[rowFill[r]++] = static_cast<std::uint32_t>(e);
      for (int c = s.c0; c <= s.c1; ++c)
        cellEdges_[cellFill[static_cast<std::size_t>(r) * cols_ + c]++] = static_cast<std::uint32_t>(e);
    }
  }
}

bool WorldShape::RegionContains(Vector2 p) const {
  if (!bounds_.Contains(p)) return false;
  bool onEdge = false;
  int w = 0;
  if (hasGrid()) {
    EnsureGrid();
    const int r = std::clamp(static_cast<int>((p.y - bounds_.min.y) * invCell_), 0, rows_ - 1);
    for (std::uint32_t k = rowStart_[r]; k < rowStart_[r + 1]; ++k) {
      const Edge& e = edges_[rowEdges_[k]];
      w += EdgeWinding(e.a, e.b, p, onEdge);
    }
  } else {
    for (const Edge& e : edges_) w += EdgeWinding(e.a, e.b, p, onEdge);
  }
  return onEdge || WindingInside(w, fill_);
}

bool WorldShape::AnyEdgeWithin(Vector2 c, float r) const {
  const float r2 = r * r;
  if (!hasGrid()) {
    for (const Edge& e : edges_)
      if (SegmentDistanceSquared(c, e.a, e.b) <= r2) return true;
    return false;
  }
  EnsureGrid();
  auto col = [&](float x) {
    return std::clamp(static_cast<int>((x - bounds_.min.x) * invCell_), 0, cols_ - 1);
  };
  auto row = [&](float y) {
    return std::clamp(static_cast<int>((y - bounds_.min.y) * invCell_), 0, rows_ - 1);
  };
  const int c0 = col(c.x - r), c1 = col(c.x + r), r0 = row(c.y - r), r1 = row(c.y + r);
  for (int y = r0; y <= r1; ++y) {
    for (int x = c0; x <= c1; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * cols_ + x;
      for (std::uint32_t i = cellStart_[k]; i < cellStart_[k + 1]; ++i) {
        const Edge& e = edges_[cellEdges_[i]];
        if (SegmentDistanceSquared(c, e.a, e.b) <= r2) return true;
      }
    }
  }
  return false;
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
  if (!hasGrid()) {
    for (const Edge& e : edges_)
      if (test(e)) return true;
    return false;
  }
  EnsureGrid();
  auto col = [&](float x) {
    return std::clamp(static_cast<int>((x - bounds_.min.x) * invCell_), 0, cols_ - 1);
  };
  auto row = [&](float y) {
    return std::clamp(static_cast<int>((y - bounds_.min.y) * invCell_), 0, rows_ - 1);
  };
  const int c0 = col(sb.min.x), c1 = col(sb.max.x), r0 = row(sb.min.y), r1 = row(sb.max.y);
  for (int y = r0; y <= r1; ++y) {
    for (int x = c0; x <= c1; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * cols_ + x;
      for (std::uint32_t i = cellStart_[k]; i < cellStart_[k + 1]; ++i)
        if (test(edges_[cellEdges_[i]])) return true;
    }
  }
  return false;
}

bool WorldShape::ContainsPoint(Vector2 p) const {
  if (circle_) return (p - center_).sqrMagnitude() <= radius_ * radius_;
  return RegionContains(p);
}

bool WorldShape::OverlapsCircle(Vector2 c, float r) const {
  if (circle_) {
    const float s = radius_ + r;
    return (c - center_).sqrMagnitude() <= s * s;
  }
  if (edges_.empty()) return false;
  if (c.x + r < bounds_.min.x || c.x - r > bounds_.max.x || c.y + r < bounds_.min.y ||
      c.y - r > bounds_.max.y)
    return false;
  return AnyEdgeWithin(c, r) || RegionContains(c);
}

bool WorldShape::Overlaps(const WorldShape& other) const {
  if (circle_) return other.OverlapsCircle(center_, radius_);
  if (other.circle_) return OverlapsCircle(other.center_, other.radius_);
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

}  // namespace engine
