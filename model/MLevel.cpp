#include "model/MLevel.h"

#include <cmath>
#include <filesystem>

#include "engine/json/JsonText.h"
#include "engine/platform/Files.h"

namespace slugrace {

namespace {

// Trace points travel as signed 16-bit thousandths.
constexpr float kMaxCoordinate = 32.767f;

bool InRange(engine::Vector2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxCoordinate &&
         std::fabs(p.y) <= kMaxCoordinate;
}

void CheckPoint(engine::Vector2 p, const std::string& field, std::vector<std::string>& problems) {
  if (!InRange(p)) problems.push_back(field + ": outside +-32.767 or not finite");
}

}  // namespace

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
  std::vector<std::string> problems;
  if (trackOutline.empty()) problems.push_back("trackOutline: no path");
  for (std::size_t i = 0; i < trackOutline.size(); ++i) {
    const auto& path = trackOutline[i];
    std::string field = "trackOutline[" + std::to_string(i) + "]";
    if (path.size() < 3) {
      problems.push_back(field + ": fewer than 3 points");
      continue;
    }
    for (std::size_t k = 0; k < path.size(); ++k) CheckPoint(path[k], field + "[" + std::to_string(k) + "]", problems);
    if (SignedArea2(path) == 0.0f) problems.push_back(field + ": encloses no area");
  }
  if (!trackOutline.empty() && trackOutline[0].size() >= 3 && SignedArea2(trackOutline[0]) < 0.0f)
    problems.push_back("trackOutline[0]: the first path must be an outer path (counter-clockwise)");

  if (startElements.empty()) problems.push_back("startElements: no start area");
  if (!startIsEnd && endElements.empty()) problems.push_back("endElements: no finish area");
  auto checkElements = [&](const std::vector<RaceElement>& list, const char* name) {
    for (std::size_t i = 0; i < list.size(); ++i)
      CheckPoint(list[i].position.xy(), std::string(name) + "[" + std::to_string(i) + "].position", problems);
  };
  checkElements(startElements, "startElements");
  checkElements(endElements, "endElements");

  if (!(inputTraceTimeLimit > 0.0f)) problems.push_back("inputTraceTimeLimit: must be above 0");
  if (!(fastInputTimeThreshold >= 0.0f && fastInputTimeThreshold <= slowInputTimeThreshold))
    problems.push_back("fastInputTimeThreshold: must be between 0 and slowInputTimeThreshold");

  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    std::string field = "obstacles[" + std::to_string(i) + "]";
    if (!obstacles[i].collderBounds || obstacles[i].collderBounds->size() < 3)
      problems.push_back(field + ".collderBounds: an obstacle needs an outline of at least 3 points");
    if (obstacles[i].obstacleType < ObstacleType::Idle || obstacles[i].obstacleType > ObstacleType::Stomp)
      problems.push_back(field + ".obstacleType: unknown type");
    if (!obstacles[i].obstacleData.empty() && !engine::json::Parse(obstacles[i].obstacleData))
      problems.push_back(field + ".obstacleData: not JSON");
  }
  for (std::size_t i = 0; i < spawners.size(); ++i) {
    const auto& g = spawners[i];
    std::string field = "spawners[" + std::to_string(i) + "]";
    if (g.minSpawn < 0 || g.maxSpawn < g.minSpawn) problems.push_back(field + ": needs 0 <= minSpawn <= maxSpawn");
    for (std::size_t k = 0; k < g.spawnableElements.size(); ++k)
      if (g.spawnableElements[k].weight < 0)
        problems.push_back(field + ".spawnableElements[" + std::to_string(k) + "].weight: negative");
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

std::optional<MLevel> MLevel::LoadFile(const std::string& path, std::string* error) {
  auto text = engine::ReadWholeFile(path, error);
  if (!text) return std::nullopt;
  return FromJsonText(*text, path, error);
}

}  // namespace slugrace
