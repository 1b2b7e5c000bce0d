/*
 * Turns the JSON text of one track level into a level object, and accepts it only if no problem is
 * found. Loading runs in order: read the file, parse the JSON, read the fields, then validate the
 * values; a failure at one stage ends the load there. Validation gathers its findings in one
 * shared list instead of stopping at the first, so a single run can report problems from several
 * fields. The geometry helpers test outlines for range, repeated points, self-contact, direction
 * and duplication.
 */
#include "model/MLevel.h"

#include <cmath>
#include <filesystem>

#include "engine/geometry/Simplicity.h"
#include "engine/json/JsonText.h"
#include "engine/platform/Files.h"

namespace slugrace {

namespace {

using L = LevelLimits;

bool InRange(engine::Vector2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= L::kMaxCoordinate &&
         std::fabs(p.y) <= L::kMaxCoordinate;
}

// Calls can be nested through the field prefix, giving names such as
// "spawners[1].spawnableElements[0]".
std::string Index(std::string_view field, std::size_t i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

// Collects the problems of one level, each naming its field.
struct Checker {
  std::vector<std::string> problems;

  void Add(const std::string& field, std::string_view what) { problems.push_back(field + ": " + std::string(what)); }

  void Point(engine::Vector2 p, const std::string& field) {
    if (!InRange(p)) Add(field, "outside +-32.767 or not finite");
  }
  void Size(engine::Vector2 s, const std::string& field) {
    // Sides are judged by magnitude, so a negative side passes while zero does not. The negated
    // test also catches NaN, for which both comparisons are false. Returning after the first bad
    // side keeps it to one message per size.
    for (float c : {s.x, s.y})
      if (!(std::fabs(c) > 0.0f && std::fabs(c) <= L::kMaxSize)) {
        Add(field, "each side must be non-zero and at most 65.534");
        return;
      }
  }
  void Scale(engine::Vector2 s, const std::string& field) {
    // Unlike a size, a scale may be zero. The condition is written as a negated "within bounds" so
    // that NaN is reported too.
    if (!(std::fabs(s.x) <= L::kMaxScale && std::fabs(s.y) <= L::kMaxScale)) Add(field, "beyond +-100 or not finite");
  }
  void Angle(engine::Vector3 r, const std::string& field) {
    if (!(std::fabs(r.x) <= L::kMaxAngle && std::fabs(r.y) <= L::kMaxAngle && std::fabs(r.z) <= L::kMaxAngle))
      Add(field, "beyond +-3600 degrees or not finite");
  }
  void SmallInt(int v, const std::string& field) {
    if (v < -L::kMaxSortingOrder || v > L::kMaxSortingOrder) Add(field, "beyond +-32767");
  }
  // The result tells the caller whether to go on to the elements; skipping an oversized list
  // bounds both the work and the number of messages.
  bool Count(std::size_t n, std::size_t max, const std::string& field, const char* what) {
    if (n <= max) return true;
    Add(field, "more than " + std::to_string(max) + " " + what);
    return false;
  }
  // A closed outline: bounded, in range, simple.
  void Outline(const std::vector<engine::Vector2>& path, std::size_t maxPoints, const std::string& field) {
    // An oversized outline stops here, before the self-contact search runs over its points.
    if (!Count(path.size(), maxPoints, field, "points")) return;
    bool inRange = true;
    for (std::size_t k = 0; k < path.size() && inRange; ++k) {
      // Only the first bad point is reported, and the steps below then see finite, bounded
      // coordinates only.
      if (!InRange(path[k])) {
        Point(path[k], Index(field, k));
        inRange = false;
      }
    }
    // Paths of fewer than 3 points pass without a message; callers that need a real outline check
    // the minimum themselves.
    if (!inRange || path.size() < 3) return;
    for (std::size_t k = 0; k < path.size(); ++k) {
      // The modulo compares the last point with the first, so a path must not repeat its start to
      // close itself. With 4 points where point 3 equals point 0, the message reads "repeats point
      // 3 at 0".
      if (path[k] == path[(k + 1) % path.size()]) {
        Add(field, "repeats point " + std::to_string(k) + " at " + std::to_string((k + 1) % path.size()));
        return;
      }
    }
    if (auto contact = engine::FindSelfContact(path))
      Add(field, "crosses itself (edges " + std::to_string(contact->first) + " and " + std::to_string(contact->second) +
                     ")");
  }
  void Transform(const MSerializedTransform& t, const std::string& field) {
    Point(t.position.xy(), field + ".position");
    Size(t.size, field + ".size");
  }
};

// The same points in the same cyclic order, whichever point the path starts at.
bool SameOutline(const std::vector<engine::Vector2>& a, const std::vector<engine::Vector2>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  // Tries each position in b where a's first point occurs. For a = P,Q,R and b = R,P,Q, shift 1
  // lines up all three points. The reversed path R,Q,P does not match, because direction counts.
  for (std::size_t shift = 0; shift < b.size(); ++shift) {
    if (b[shift] != a[0]) continue;
    bool same = true;
    for (std::size_t k = 0; k < a.size() && same; ++k) same = a[k] == b[(k + shift) % b.size()];
    if (same) return true;
  }
  return false;
}

}  // namespace

// Sums the cross products of neighbouring points, in double to limit rounding. The unit square
// (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2; listed the other way round it gives -2.
float SignedArea2(const std::vector<engine::Vector2>& path) {
  double sum = 0.0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto& a = path[i];
    const auto& b = path[(i + 1) % path.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(sum);
}

std::vector<std::string> MLevel::Validate() const {
  Checker c;
  // An alias of the checker's list, so direct pushes and the checker's own messages end up
  // together in the order found.
  auto& problems = c.problems;
  if (trackOutline.empty()) problems.push_back("trackOutline: no path");
  c.Count(trackOutline.size(), L::kMaxTrackPaths, "trackOutline", "paths");
  // The count problem above does not end the check; the loop is capped instead, so the first 32
  // paths are still examined.
  for (std::size_t i = 0; i < trackOutline.size() && i < L::kMaxTrackPaths; ++i) {
    const auto& path = trackOutline[i];
    const std::string field = Index("trackOutline", i);
    if (path.size() < 3) {
      problems.push_back(field + ": fewer than 3 points");
      continue;
    }
    // The area is tested only if the outline check added nothing, which avoids a second message
    // for a path already reported.
    const std::size_t before = problems.size();
    c.Outline(path, L::kMaxPathPoints, field);
    if (problems.size() == before && SignedArea2(path) == 0.0f) problems.push_back(field + ": encloses no area");
    // Comparing with earlier paths only reports a pair once, under the later index.
    for (std::size_t j = 0; j < i; ++j)
      if (SameOutline(trackOutline[j], path)) c.Add(field, "duplicates " + Index("trackOutline", j));
  }
  // Only a negative area is reported here, as zero is covered in the loop. Later paths may run
  // either way because they can be holes.
  if (!trackOutline.empty() && trackOutline[0].size() >= 3 && SignedArea2(trackOutline[0]) < 0.0f)
    problems.push_back("trackOutline[0]: the first path must be an outer path (counter-clockwise)");
  c.Point(trackPictureCenter, "trackPictureCenter");
  c.Size(trackPictureSize, "trackPictureSize");

  if (startElements.empty()) problems.push_back("startElements: no start area");
  // A track whose start is also its finish may leave the finish list empty.
  if (!startIsEnd && endElements.empty()) problems.push_back("endElements: no finish area");
  auto checkElements = [&](const std::vector<RaceElement>& list, const char* name) {
    if (!c.Count(list.size(), L::kMaxObjects, name, "elements")) return;
    for (std::size_t i = 0; i < list.size(); ++i) c.Point(list[i].position.xy(), Index(name, i) + ".position");
  };
  checkElements(startElements, "startElements");
  checkElements(endElements, "endElements");

  if (!(inputTraceTimeLimit > 0.0f && inputTraceTimeLimit <= L::kMaxTraceTime))
    problems.push_back("inputTraceTimeLimit: must be above 0 and at most 60");
  // Equal thresholds are allowed, and the defaults 1 and 2 pass. NaN in either value makes the
  // chain false and is reported.
  if (!(fastInputTimeThreshold >= 0.0f && fastInputTimeThreshold <= slowInputTimeThreshold &&
        slowInputTimeThreshold <= L::kMaxTraceTime))
    problems.push_back("fastInputTimeThreshold: must be between 0 and slowInputTimeThreshold");

  auto checkTransforms = [&](const std::vector<MSerializedTransform>& list, const char* name) {
    if (!c.Count(list.size(), L::kMaxObjects, name, "elements")) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
      c.Transform(list[i], Index(name, i));
      // The outline is optional for these objects, unlike for obstacles.
      if (list[i].collderBounds) c.Outline(*list[i].collderBounds, L::kMaxObstaclePoints, Index(name, i) + ".collderBounds");
    }
  };
  checkTransforms(dirtElements, "dirtElements");
  checkTransforms(checkpoints, "checkpoints");
  checkTransforms(triggers, "triggers");

  if (c.Count(obstacles.size(), L::kMaxObjects, "obstacles", "obstacles")) {
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
      const std::string field = Index("obstacles", i);
      c.Transform(obstacles[i], field);
      if (!obstacles[i].collderBounds || obstacles[i].collderBounds->size() < 3)
        problems.push_back(field + ".collderBounds: an obstacle needs an outline of at least 3 points");
      else
        c.Outline(*obstacles[i].collderBounds, L::kMaxObstaclePoints, field + ".collderBounds");
      // Accepts the span from Idle through Stomp, so a new type placed outside it in the enum
      // would be reported as unknown.
      if (obstacles[i].obstacleType < ObstacleType::Idle || obstacles[i].obstacleType > ObstacleType::Stomp)
        problems.push_back(field + ".obstacleType: unknown type");
      // The data is JSON held inside a string. Empty means none; otherwise it must parse, but its
      // contents are not examined here.
      if (!obstacles[i].obstacleData.empty() && !engine::json::Parse(obstacles[i].obstacleData))
        problems.push_back(field + ".obstacleData: not JSON");
    }
  }

  if (c.Count(spawners.size(), L::kMaxObjects, "spawners", "spawners")) {
    for (std::size_t i = 0; i < spawners.size(); ++i) {
      const auto& g = spawners[i];
      const std::string field = Index("spawners", i);
      if (g.minSpawn < 0 || g.maxSpawn < g.minSpawn || g.maxSpawn > L::kMaxSpawnCount)
        problems.push_back(field + ": needs 0 <= minSpawn <= maxSpawn <= 256");
      if (!c.Count(g.spawnableElements.size(), L::kMaxSpawnElements, field + ".spawnableElements", "elements"))
        continue;
      for (std::size_t k = 0; k < g.spawnableElements.size(); ++k) {
        const auto& e = g.spawnableElements[k];
        const std::string el = Index(field + ".spawnableElements", k);
        // Zero is a valid weight. With at most 256 elements of at most 1000000, a group's total
        // stays within 256000000, which fits an int.
        if (e.weight < 0) problems.push_back(el + ".weight: negative");
        else if (e.weight > L::kMaxSpawnWeight) problems.push_back(el + ".weight: above 1000000");
        c.Point(e.position, el + ".position");
        c.Point(e.positionAlternative, el + ".positionAlternative");
        c.Scale(e.scale, el + ".scale");
        c.Scale(e.alternatveScale, el + ".alternatveScale");
        c.Angle(e.rotation, el + ".rotation");
        c.Angle(e.rotationAlternative, el + ".rotationAlternative");
        c.SmallInt(e.sortingOrder, el + ".sortingOrder");
        c.SmallInt(e.alterativeSortingOrder, el + ".alterativeSortingOrder");
        c.SmallInt(e.animationFrameOffset, el + ".animationFrameOffset");
        c.SmallInt(e.alternativeAnimationFrameOffset, el + ".alternativeAnimationFrameOffset");
      }
    }
  }
  return problems;
}

std::optional<MLevel> MLevel::FromJsonText(std::string_view text, std::string_view fileName, std::string* error) {
  std::string parseError;
  auto j = json_io::ParseText(text, &parseError);
  if (!j) {
    if (error) *error = std::string(fileName) + ": not JSON: " + parseError;
    return std::nullopt;
  }
  json_io::ReadIssues issues;
  MLevel level;
  if (!json_io::Read(*j, level, &issues)) issues.Add("", "expected an object");
  auto problems = issues.problems;
  // Values are validated only after a clean read, so a message lists either reading problems or
  // value problems, not both.
  if (issues.empty()) {
    auto more = level.Validate();
    problems.insert(problems.end(), more.begin(), more.end());
  }
  if (!problems.empty()) {
    if (error) {
      *error = std::string(fileName) + ":";
      for (const auto& p : problems) *error += "\n  " + p;
    }
    return std::nullopt;
  }
  return level;
}

// The path doubles as the file name that opens the parse and validation messages.
std::optional<MLevel> MLevel::LoadFile(const std::string& path, std::string* error) {
  auto text = engine::ReadWholeFile(path, error);
  if (!text) return std::nullopt;
  return FromJsonText(*text, path, error);
}

}  // namespace slugrace
