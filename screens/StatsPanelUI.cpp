/*
 * Lays out six stat rows once and afterwards only recolours their pips. The constructor stores the
 * pips by stat and position, and SetStats walks the same order to turn levels into three colours.
 */
#include "screens/StatsPanelUI.h"

#include "screens/ScreenArt.h"

namespace slugrace {

namespace {
// The order must match the pairs in SetStats, since both are joined by index alone.
constexpr const char* kStatNames[6] = {"POWER", "VIGOR", "WILL", "SPEED", "RECOVERY", "ENDURANCE"};
}  // namespace

StatsPanelUI::StatsPanelUI(std::string name) : engine::Widget(std::move(name)) {
  rect.sizeDelta = {kWidth, kHeight};
  const float row = kHeight / 6.0f;
  for (int s = 0; s < 6; ++s) {
    // The row's middle, measured down from the top edge: with rows 33.3 high, the first is at
    // -16.7 and the second at -50.
    const float y = -row * (static_cast<float>(s) + 0.5f);
    auto* label = screenkit::AddLabel(*this, kStatNames[s], kStatNames[s], {0, 1}, {0, y + row / 2}, {220, row}, 24,
                                      screenkit::kInk);
    label->rect.pivot = {0, 1};
    label->style.shadow = false;
    label->style.alignment = engine::TextAlignment::MiddleLeft;
    for (int i = 0; i < kLevels; ++i) {
      auto* pip = Add<engine::Image>(std::string(kStatNames[s]) + "_" + std::to_string(i));
      pip->sprite = ScreenArt::Get("ui/bar_fill_tint.png");
      pip->type = engine::Image::Type::Sliced;
      pip->pixelsPerUnitMultiplier = 3.0f;
      pip->raycast = false;
      // The labels take the left 230 units; the other 330 are shared by 8 pips, 41.25 apart and
      // 33.25 wide.
      constexpr float kStep = (kWidth - 230.0f) / static_cast<float>(kLevels);
      pip->rect.AnchorAt({0, 1}, {230.0f + static_cast<float>(i) * kStep, y + row * 0.3f}, {kStep - 8.0f, row * 0.6f});
      pip->rect.pivot = {0, 1};
      levelImages[static_cast<std::size_t>(s)].push_back(pip);
    }
  }
}

// The gained levels are already part of the level, so they are subtracted to find the base ones.
// Level 5 with 2 gained colours pips 0 to 2 as base, 3 and 4 as evolved and 5 to 7 as inactive. A
// level above 8 fills the row and shows no more.
void StatsPanelUI::SetStats(const SlugData& slugdata) {
  const SlugStats& up = slugdata.leveldUpStats;
  const std::array<std::pair<int, int>, 6> pairs = {{{slugdata.powerLevel, up.powerLevel},
                                                     {slugdata.vigorLevel, up.vigorLevel},
                                                     {slugdata.willLevel, up.determinationLevel},
                                                     {slugdata.speedLevel, up.maxSpeedLevel},
                                                     {slugdata.recoveryLevel, up.recoveryLevel},
                                                     {slugdata.enduranceLevel, up.enduranceLevel}}};
  for (std::size_t s = 0; s < 6; ++s) {
    const auto [level, gained] = pairs[s];
    for (std::size_t i = 0; i < levelImages[s].size(); ++i) {
      const int n = static_cast<int>(i);
      levelImages[s][i]->color = n < level - gained ? statLevelActiveBaseColor
                                 : n < level        ? statLevelActiveEvolvedColor
                                                    : statLevelInactiveColor;
    }
  }
}

}  // namespace slugrace
