// The stats rows: the levels a slug was born with, the ones its upgrades added, the rest dark,
// each stat with its own increase (will with determination, speed with maximum speed).
#include <gtest/gtest.h>

#include "../model/ContentFixture.h"
#include "screens/StatsPanelUI.h"

namespace slugrace {
namespace {

TEST(StatsPanel, BaseEvolvedAndInactivePipsPerStat) {
  testing::ContentScope content;
  StatsPanelUI panel;
  SlugData slug;
  slug.powerLevel = 3, slug.vigorLevel = 8, slug.willLevel = 0;
  slug.speedLevel = 5, slug.recoveryLevel = 2, slug.enduranceLevel = 4;
  slug.leveldUpStats.powerLevel = 1;
  slug.leveldUpStats.vigorLevel = 0;
  slug.leveldUpStats.determinationLevel = 0;
  slug.leveldUpStats.maxSpeedLevel = 2;
  slug.leveldUpStats.recoveryLevel = 2;
  slug.leveldUpStats.enduranceLevel = 0;
  panel.SetStats(slug);
  // B base, E evolved, . inactive; power, vigor, will, speed, recovery, endurance.
  const char* expected[6] = {"BBE.....", "BBBBBBBB", "........", "BBBEE...", "EE......", "BBBB...."};
  for (std::size_t s = 0; s < 6; ++s) {
    std::string shown;
    for (const engine::Image* pip : panel.levelImages[s])
      shown += pip->color == panel.statLevelActiveBaseColor      ? 'B'
               : pip->color == panel.statLevelActiveEvolvedColor ? 'E'
               : pip->color == panel.statLevelInactiveColor      ? '.'
                                                                 : '?';
    EXPECT_EQ(shown, expected[s]) << "stat " << s;
  }
  EXPECT_EQ(static_cast<int>(panel.levelImages[0].size()), GameSettings().maxStatLevel) << "every level has a pip";
}

}  // namespace
}  // namespace slugrace
