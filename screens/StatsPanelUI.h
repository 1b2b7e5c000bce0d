#pragma once
// A slug's six stats as rows of level pips: the levels it was born with, the ones its upgrades
// added (another colour) and the ones still to gain.
#include <array>
#include <vector>

#include "engine/ui/Widgets.h"
#include "model/SlugData.h"

namespace slugrace {

class StatsPanelUI : public engine::Widget {
 public:
  static constexpr int kLevels = 8;  // pips per stat: the content's top stat level (maxStatLevel)
  static constexpr float kWidth = 560.0f;
  static constexpr float kHeight = 200.0f;

  explicit StatsPanelUI(std::string name = "Stats");
  void SetStats(const SlugData& slugdata);

  engine::Color statLevelActiveBaseColor{0.98f, 0.62f, 0.22f, 1};
  engine::Color statLevelActiveEvolvedColor{0.45f, 0.85f, 0.35f, 1};
  engine::Color statLevelInactiveColor{0.3f, 0.25f, 0.32f, 0.35f};

  // Power, vigor, determination, maximum speed, recovery, endurance; kLevels pips each.
  std::array<std::vector<engine::Image*>, 6> levelImages;
};

}  // namespace slugrace
