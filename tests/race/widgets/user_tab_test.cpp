/*
 * Checks the reading of a round seed into head and colour ids, and how a player's tab is tinted as
 * the player drops, returns or leaves. The tab test walks one tab through its states in order, so
 * each step also shows that the tint of the step before has been replaced.
 */
#include <gtest/gtest.h>

#include "model/GameData.h"
#include "race/widgets/UserTabUI.h"

namespace slugrace {
namespace {

// Only the first two parts count, so 1:4:2 gives head 1 and colour 4. Each of them must be a
// number to its last character: 3:2x is refused. The ids are compared only when the seed was read.
TEST(UserTab, RoundSeedsGiveHeadAndColour) {
  const struct {
    const char* seed;
    bool read;
    int head, color;
  } cases[] = {{"3:2", true, 3, 2},   {"1:4:2", true, 1, 4}, {"", false, 0, 0},   {"3", false, 0, 0},
               {"a:2", false, 0, 0},  {"3:b", false, 0, 0},  {"3:2x", false, 0, 0}, {":", false, 0, 0}};
  for (const auto& c : cases) {
    int head = 0, color = 0;
    EXPECT_EQ(ReadRoundSeed(c.seed, &head, &color), c.read) << c.seed;
    if (c.read) {
      EXPECT_EQ(head, c.head) << c.seed;
      EXPECT_EQ(color, c.color) << c.seed;
    }
  }
}

TEST(UserTab, StatesTintPanelHeadAndName) {
  auto slug = std::make_shared<SlugData>(2, 1, 1, "", nullptr);
  slug->slugColor = GameData::GetColor(3);
  UserTabUI tab;
  tab.Init(14, "PLAYER 4", slug, true);
  EXPECT_EQ(tab.RacePlayerID(), 14);
  EXPECT_EQ(tab.userNameText->text, "PLAYER 4");
  EXPECT_TRUE(tab.slugImage->activeSelf());
  EXPECT_EQ(tab.slugImage->color, slug->slugColor);
  EXPECT_EQ(tab.panelImage->color, engine::Color::white());

  tab.SetConnected(false, {});
  EXPECT_EQ(tab.panelImage->color, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(tab.slugImage->color.a, 0.0f);
  EXPECT_FLOAT_EQ(tab.userNameText->style.color.a, 0.4f);
  // Back without a seed: the head shows again in the slug's colour.
  tab.SetConnected(true, {});
  EXPECT_EQ(tab.slugImage->color, slug->slugColor);

  tab.SetConnected(true, "1:2");
  EXPECT_EQ(tab.slugColor, GameData::GetColor(2));
  // A seed that cannot be read turns the colour white instead of keeping the one from 1:2.
  tab.SetConnected(true, "broken");
  EXPECT_EQ(tab.slugColor, engine::Color::white());

  tab.SetLeavedMatch();
  EXPECT_EQ(tab.panelImage->color, (engine::Color{0.8f, 0.1f, 0.1f, 0.5f}));
  EXPECT_FLOAT_EQ(tab.slugImage->color.a, 0.4f);

  // A player without a slug is allowed; the head picture is then hidden.
  UserTabUI bare;
  bare.Init(15, "NOBODY", nullptr, true);
  EXPECT_FALSE(bare.slugImage->activeSelf());
}

}  // namespace
}  // namespace slugrace
