// The player rows: the round seed they read, the lobby's level text and the trace waiting
// row's states.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "model/GameData.h"
#include "race/widgets/PlayerRows.h"

namespace slugrace {
namespace {

TEST(RoundSeed, ReadsHeadAndColourFromTheFirstTwoParts) {
  struct Case {
    const char* seed;
    bool readable;
    int headId;  // 0: no head with that id
    int colorId;
  };
  const SlugHeadRef head1 = GameData::GetHeadSkinWithServerId(1);
  ASSERT_NE(head1, nullptr);
  for (const Case& c : {Case{"1:2", true, 1, 2}, Case{"1:3:7", true, 1, 3}, Case{"999:1", true, 0, 1},
                        Case{"", false, 0, 0}, Case{"1", false, 0, 0}, Case{"a:2", false, 0, 0},
                        Case{"1:x:3", false, 0, 0}, Case{"1:", false, 0, 0}, Case{":2", false, 0, 0}}) {
    SCOPED_TRACE(c.seed);
    const auto seed = ReadRoundSeed(c.seed);
    ASSERT_EQ(seed.has_value(), c.readable);
    if (!seed) continue;
    if (c.headId == 0) {
      EXPECT_EQ(seed->head, nullptr);
    } else {
      ASSERT_NE(seed->head, nullptr);
      EXPECT_EQ(seed->head->headId, c.headId);
    }
    EXPECT_EQ(seed->color, GameData::GetColor(c.colorId));
  }
}

TEST(PlayerRows, LongNamesAreCutToFitTheirPlace) {
  EXPECT_EQ(FitName("ANNA", 300, 30), "ANNA");
  const std::string cut = FitName("PLAYER WITH A VERY LONG NAME", 300, 30);
  EXPECT_LT(cut.size(), std::string("PLAYER WITH A VERY LONG NAME").size());
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  // Several-byte letters are never split.
  const std::string accents = FitName("\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9", 100, 30);
  EXPECT_EQ(accents.size() % 2, 1u) << "whole two-byte letters and a three-byte ellipsis";
}

TEST(PlayerRows, LobbyRowShowsNameAndLevel) {
  LobbyUserUI row(nullptr);
  row.Init(42, "ANNA", 7);
  EXPECT_EQ(row.userNameText->text, "ANNA");
  EXPECT_EQ(row.userLevelText->text, "LV7");
  EXPECT_EQ(row.RacePlayerID(), 42);
  // A long name is cut at the row's width and shows whole once the row is wide enough for it.
  row.Init(43, "PLAYER WITH A LONG NAME 7", 1);
  EXPECT_NE(row.userNameText->text, "PLAYER WITH A LONG NAME 7");
  row.SetWidth(LobbyUserUI::kWidth * 1.6f);
  EXPECT_EQ(row.userNameText->text, "PLAYER WITH A LONG NAME 7");
  row.SetWidth(LobbyUserUI::kWidth);
  EXPECT_NE(row.userNameText->text, "PLAYER WITH A LONG NAME 7");
}

TEST(PlayerRows, TraceWaitingRowStates) {
  TraceWaitingUserUI row(nullptr);
  auto shown = [&] {
    return std::make_tuple(row.userStateNotReadyObj->activeSelf(), row.userStateReadyObj->activeSelf(),
                           row.userStateNotQualifedObj->activeSelf());
  };
  row.Init(5, "BORIS", false);
  EXPECT_EQ(row.currentState, TraceWaitingUserUIState::NotReady);
  EXPECT_EQ(shown(), std::make_tuple(true, false, false));

  row.SetDisconnected();
  EXPECT_EQ(row.currentState, TraceWaitingUserUIState::Disconnected);
  EXPECT_EQ(shown(), std::make_tuple(false, false, false));
  EXPECT_EQ(row.panelImage->color, row.disconnectedColor);

  // Ready after a drop: white again, head and background in the seed's colour; the state
  // itself is left as it was.
  row.SetReady("1:2:3");
  EXPECT_EQ(shown(), std::make_tuple(false, true, false));
  EXPECT_EQ(row.panelImage->color, engine::Color::white());
  EXPECT_EQ(row.userStateBackGorundImage->color, GameData::GetColor(2));
  EXPECT_EQ(row.userStateReadyImage->tint(), GameData::GetColor(2));
  EXPECT_EQ(row.currentState, TraceWaitingUserUIState::Disconnected);

  // A seed that cannot be read leaves the ready picture as it was.
  row.SetReady("x:y");
  EXPECT_EQ(row.userStateReadyImage->tint(), GameData::GetColor(2));

  // A head this game does not know: white, no head, nothing breaks.
  row.SetReady("999:3");
  EXPECT_EQ(row.userStateBackGorundImage->color, engine::Color::white());
  EXPECT_FALSE(row.userStateReadyImage->ShowsHead());

  row.SetNotQualified();
  EXPECT_EQ(row.currentState, TraceWaitingUserUIState::NotQualified);
  EXPECT_EQ(shown(), std::make_tuple(false, false, true));

  TraceWaitingUserUI gone(nullptr);
  gone.Init(6, "CLEO", true);
  EXPECT_EQ(gone.currentState, TraceWaitingUserUIState::Disconnected);
}

}  // namespace
}  // namespace slugrace
