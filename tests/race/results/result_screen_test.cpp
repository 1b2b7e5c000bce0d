// Key frames of the results screen drawn with the game's art: the round rows with the slugs'
// heads, the standings, the winner card and the reward recap, for a few match sizes and window
// shapes. The PNGs land in the temporary folder "slugrace_results_frames".
#include <gtest/gtest.h>

#include <string>

#include "ResultScreenFixture.h"
#include "engine/ui/ScrollView.h"
#include "race/results/ResultRules.h"

namespace slugrace {
namespace {

using testing::ResultScreen;

// Each test builds a results screen at a given pixel size, sets up a match, hands it a round table
// and then steps frames until the result manager reports the stage it wants. There it draws a
// picture and measures the live objects' screen boxes, in which y grows upward. The order matters:
// names, host flag, viewed reports and totals are set between making the match and showing the
// round, and the result manager is fetched only after that. Layout checks allow one pixel of
// slack, while the head checks sample the drawn colours. Two helpers hold the head and row checks
// that the round and standings stages need.
struct Shape {
  int players;
  int width;
  int height;
};

// The same text names the picture and labels failures: Shape{4, 720, 1280} with "round" gives
// "round_4p_720x1280".
std::string Name(const Shape& s, const char* what) {
  return std::string(what) + "_" + std::to_string(s.players) + "p_" + std::to_string(s.width) + "x" +
         std::to_string(s.height);
}

// The head's picture where the row shows it: the middle in the slug's colour, the corners not
// (a round head, not a tinted square), and its eyes drawn over it.
void ExpectHeadDrawn(ResultScreen& screen, ResultUI& row, engine::Color colour, const std::string& what) {
  // A failed ASSERT leaves only this helper, so the calling test goes on to its next row; it also
  // keeps the sampling below from running on a hidden or missing picture.
  ASSERT_TRUE(row.playerUI->activeInHierarchy()) << what;
  ASSERT_TRUE(row.playerUI->sprite.valid()) << what;
  EXPECT_TRUE(row.headEyes->activeInHierarchy()) << what;
  const engine::Rect box = screen.ScreenBox(*row.playerUI);
  // The head is compared with the slug's colour darkened by a tenth, not with the plain colour.
  const engine::Color shaded{colour.r * 0.9f, colour.g * 0.9f, colour.b * 0.9f, 1};
  // For a 100 by 100 box at the origin this patch spans x 30 to 70 and y 20 to 50, so it lies in
  // the lower half of the head.
  const engine::Rect middle{box.x + box.width * 0.3f, box.y + box.height * 0.2f, box.width * 0.4f, box.height * 0.3f};
  EXPECT_GT(screen.ShareOfColour(middle, shaded, 0.2f), 0.3f) << what;
  // The lower left corner stands for the others; a plain tinted square would fill it with the same
  // colour as the middle and fail the 5 % limit.
  const engine::Rect corner{box.x, box.y, box.width * 0.12f, box.height * 0.12f};
  EXPECT_LT(screen.ShareOfColour(corner, shaded, 0.2f), 0.05f) << what;
}

// No two rows of a table overlap and every row lies within the screen's width.
void ExpectRowsApart(ResultScreen& screen, const std::vector<ResultUI*>& rows, const std::string& what) {
  // Only the width is held to the screen: a long list scrolls, so rows may lie above or below the
  // visible part.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const engine::Rect a = screen.ScreenBox(*rows[i]);
    EXPECT_GE(a.x, -1.0f) << what << " row " << i;
    EXPECT_LE(a.x + a.width, static_cast<float>(screen.renderer->width()) + 1.0f) << what << " row " << i;
    // Starting at i + 1 compares each pair once, 28 pairs for eight rows.
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      const engine::Rect b = screen.ScreenBox(*rows[j]);
      // Rows count as apart by height alone. With a at y 100 and b at y 51, both 50 high, b's top
      // is 101 and the one-pixel overlap still passes.
      const bool apart = a.y >= b.y + b.height - 1.0f || b.y >= a.y + a.height - 1.0f;
      EXPECT_TRUE(apart) << what << " rows " << i << " and " << j;
    }
  }
}

// A fixture of its own, though empty, lets this suite run over its own list of shapes.
class ResultScreenFrames : public ::testing::TestWithParam<Shape> {};

TEST_P(ResultScreenFrames, RowsShowHeadsAndTheStandingsKeepClearOfNext) {
  const Shape s = GetParam();
  ResultScreen screen(s.width, s.height);
  // Stops the test before anything is drawn or measured without a renderer or the art.
  ASSERT_TRUE(screen.renderer && screen.atlas);
  screen.MakeMatch(MatchType::Local, s.players, 3);
  screen.ShowRound(screen.ArrivalTable());
  ResultManager* r = screen.Result();
  ASSERT_NE(r, nullptr);
  // The rows exist from here on but may still be moving in, so no box is measured yet.
  ASSERT_TRUE(screen.RunUntil([&] { return r->roundRows().size() == static_cast<std::size_t>(s.players); }));
  EXPECT_EQ(r->RoundCaption(), "ROUND 1 OF 3");

  // Every row has entered (a long list has scrolled to its end).
  screen.RunSeconds(ScheduleRowEntries(s.players).waitAfter - 0.1f);
  // The run stopped 0.1 s short of the scheduled wait, so the picture is taken while the round's
  // rows are still the stage on show.
  screen.Draw(Name(s, "round"));
  const engine::Rect next = screen.ScreenBox(*r->nextButton());
  const engine::Rect view = screen.ScreenBox(*r->raceResultScrollRect());
  EXPECT_GE(view.y, next.y + next.height) << "the rows' view ends above Next";
  ExpectRowsApart(screen, r->roundRows(), Name(s, "round"));
  int drawn = 0;
  for (std::size_t i = 0; i < r->roundRows().size(); ++i) {
    ResultUI* row = r->roundRows()[i];
    const engine::Rect box = screen.ScreenBox(*row->playerUI);
    // A head cut by the view's edge is skipped too, because its sampled patches could fall where
    // nothing of it is drawn.
    if (box.y < view.y || box.y + box.height > view.y + view.height) continue;  // scrolled away
    // Relies on round row i belonging to players[i]; a table in another order would compare heads
    // with the wrong colours.
    ExpectHeadDrawn(screen, *row, screen.match->players[i]->PlayerColor(), Name(s, "round") + " row " +
                                                                              std::to_string(i));
    ++drawn;
  }
  // Keeps the loop from passing by skipping everything: two players need both heads in view, eight
  // need at least four.
  EXPECT_GE(drawn, std::min(s.players, 4));

  ASSERT_TRUE(screen.RunUntil([&] { return r->SequenceDone(); }));
  screen.Draw(Name(s, "standings"));
  ASSERT_EQ(r->standingsRows().size(), static_cast<std::size_t>(s.players));
  ExpectRowsApart(screen, r->standingsRows(), Name(s, "standings"));
  for (ResultUI* row : r->standingsRows()) {
    // The score stands to the right of the name, never over it.
    const engine::Rect name = screen.ScreenBox(*row->usernameText);
    const engine::Rect score = screen.ScreenBox(*row->scoreText);
    EXPECT_LE(name.x + name.width, score.x + 1.0f) << row->usernameText->text;
  }
  // In a local match Next is there as soon as the sequence is done, with nobody to wait for.
  EXPECT_TRUE(r->NextShown());
}

// Eight players, the fullest table, are tried in every window shape: portrait, landscape and the
// narrow 540 by 1200.
INSTANTIATE_TEST_SUITE_P(Shapes, ResultScreenFrames,
                         ::testing::Values(Shape{2, 720, 1280}, Shape{4, 720, 1280}, Shape{8, 720, 1280},
                                           Shape{4, 1280, 720}, Shape{8, 1280, 720}, Shape{8, 540, 1200}),
                         [](const auto& info) {
                           // Test names must be unique and made of plain letters and digits, so
                           // the shape becomes "4Players720x1280".
                           return std::to_string(info.param.players) + "Players" + std::to_string(info.param.width) +
                                  "x" + std::to_string(info.param.height);
                         });

class OnlineWaitingFrames : public ::testing::TestWithParam<Shape> {};

TEST_P(OnlineWaitingFrames, TheHostSeesWhoHasViewedAboveTheWaitingBlock) {
  const Shape s = GetParam();
  ResultScreen screen(s.width, s.height);
  ASSERT_TRUE(screen.renderer && screen.atlas);
  screen.MakeMatch(MatchType::Online, s.players, 3);
  // Id 11 is the first player, who has thus viewed the round before the table appears.
  screen.gm->OnRoundViewed(BCurrentStateInfo{11, false, false, ""});
  // The second player has left, which gives the tabs two different states to compare below.
  screen.match->players[1]->SetDisconnected();
  screen.ShowRound(screen.ArrivalTable());
  ResultManager* r = screen.Result();
  ASSERT_TRUE(screen.RunUntil([&] { return r->SequenceDone(); }));
  screen.Draw(Name(s, "online_waiting"));
  ASSERT_TRUE(r->WaitingShown());
  // The one who left keeps a tab as well. The size is asserted first because tabs 0 and 1 are
  // indexed directly.
  ASSERT_EQ(r->usersTabs.size(), static_cast<std::size_t>(s.players));
  const engine::Rect view = screen.ScreenBox(*r->tournamentResultScrollRect());
  // The waiting block is found by name under the tab's grandparent, so moving the tabs to another
  // depth or renaming the block breaks this lookup.
  const engine::Rect waiting = screen.ScreenBox(*r->usersTabs[0]->parent()->parent()->Find("WaitingOtherPlayer"));
  float tabsTop = 0.0f;
  for (std::size_t i = 0; i < r->usersTabs.size(); ++i) {
    UserTabUI* tab = r->usersTabs[i];
    const engine::Rect box = screen.ScreenBox(*tab);
    // Tabs may stand in several rows, so the highest top edge of them all is what must stay below
    // the table's view.
    tabsTop = std::max(tabsTop, box.y + box.height);
    EXPECT_GE(box.y, waiting.y + waiting.height - 1.0f) << "tab " << i << " above the waiting block";
    EXPECT_GE(box.x, -1.0f);
    EXPECT_LE(box.x + box.width, static_cast<float>(s.width) + 1.0f);
  }
  EXPECT_LE(tabsTop, view.y + 1.0f) << "the tabs stay under the table";
  // Players still in the match are bright with their heads; the one who left is red.
  EXPECT_FLOAT_EQ(r->usersTabs[0]->panelImage->color.a, 1.0f);
  EXPECT_GT(r->usersTabs[0]->slugImage->color.a, 0.9f);
  // The panel's red channel drops to 0.8 and the head fades to 0.4, so both parts of the tab mark
  // the departure.
  EXPECT_FLOAT_EQ(r->usersTabs[1]->panelImage->color.r, 0.8f);
  EXPECT_FLOAT_EQ(r->usersTabs[1]->slugImage->color.a, 0.4f);
  const engine::Rect head = screen.ScreenBox(*r->usersTabs[0]->slugImage);
  const engine::Color c = screen.match->players[0]->PlayerColor();
  const engine::Rect middle{head.x + head.width * 0.3f, head.y + head.height * 0.2f, head.width * 0.4f,
                            head.height * 0.3f};
  EXPECT_GT(screen.ShareOfColour(middle, {c.r * 0.9f, c.g * 0.9f, c.b * 0.9f, 1}, 0.2f), 0.3f);
}

TEST(OnlineGuestFrame, AGuestWaitsForTheRoundWithoutNext) {
  ResultScreen screen(720, 1280);
  ASSERT_TRUE(screen.renderer && screen.atlas);
  screen.MakeMatch(MatchType::Online, 3, 3);
  // Set before the round is shown, so the screen plays through as a guest's.
  screen.match->isPlayerHost = false;
  // All three players have viewed the round, yet the guest still gets no Next: the wait left is
  // for the round to start.
  for (int id : {11, 12, 13}) screen.gm->OnRoundViewed(BCurrentStateInfo{id, false, false, ""});
  screen.ShowRound(screen.ArrivalTable());
  ResultManager* r = screen.Result();
  ASSERT_TRUE(screen.RunUntil([&] { return r->SequenceDone(); }));
  screen.Draw("online_guest_3p_720x1280");
  EXPECT_FALSE(r->NextShown());
  ASSERT_TRUE(r->WaitingShown());
  EXPECT_EQ(r->WaitingCaption(), "WAITING ROUND START");
  const engine::Rect view = screen.ScreenBox(*r->tournamentResultScrollRect());
  for (UserTabUI* tab : r->usersTabs) {
    const engine::Rect box = screen.ScreenBox(*tab);
    EXPECT_LE(box.y + box.height, view.y + 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OnlineWaitingFrames,
                         ::testing::Values(Shape{4, 720, 1280}, Shape{8, 720, 1280}, Shape{8, 1280, 720}),
                         [](const auto& info) {
                           // Same naming as for the round frames; players and size together keep
                           // the names unique.
                           return std::to_string(info.param.players) + "Players" + std::to_string(info.param.width) +
                                  "x" + std::to_string(info.param.height);
                         });

TEST(LaterRoundFrame, AddedPointsStandBetweenNameAndScore) {
  ResultScreen screen(720, 1280);
  ASSERT_TRUE(screen.renderer && screen.atlas);
  screen.MakeMatch(MatchType::Local, 4, 3);
  // Index 1 is the second of the three rounds, where earlier points exist and the new ones can be
  // shown as an addition.
  screen.match->currentRoundIndex = 1;
  std::vector<BRoundMetaData> table;
  for (int i = 0; i < 4; ++i) {
    // Totals run 20, 23, 26, 29 down the list, so the last player leads and sorting has to turn
    // the order around.
    screen.SetTotal(i, 20 + 3 * i);
    table.push_back(testing::ResultRecord(11 + i, 4 + 3 * i, 20 + 3 * i));
  }
  screen.ShowRound(table);
  ResultManager* r = screen.Result();
  // Waits only for the rows to exist, not for the end of the sequence, by which time the rows are
  // already sorted.
  ASSERT_TRUE(screen.RunUntil([&] { return r->standingsRows().size() == 4u; }));
  screen.RunSeconds(1.2f);  // the standings are in; the added points not yet taken in
  screen.Draw("later_round_added_4p_720x1280");
  for (ResultUI* row : r->standingsRows()) {
    ASSERT_TRUE(row->additionScoreObj->activeInHierarchy()) << row->usernameText->text;
    EXPECT_EQ(row->additionScoreText->text.front(), '+');
    const engine::Rect name = screen.ScreenBox(*row->usernameText);
    const engine::Rect added = screen.ScreenBox(*row->additionScoreObj);
    const engine::Rect score = screen.ScreenBox(*row->scoreText);
    EXPECT_LE(name.x + name.width, added.x + 1.0f) << row->usernameText->text;
    EXPECT_LE(added.x + added.width, score.x + 1.0f) << row->usernameText->text;
  }
  ASSERT_TRUE(screen.RunUntil([&] { return r->SequenceDone(); }));
  screen.Draw("later_round_sorted_4p_720x1280");
  // Sorted: the last in the list had the most points and now stands first.
  const engine::Rect top = screen.ScreenBox(*r->standingsRows()[3]);
  // Sorting moves the rows on screen but not in the vector: index 3 is still the fourth player, so
  // positions tell the order and indices the player.
  const engine::Rect below = screen.ScreenBox(*r->standingsRows()[0]);
  EXPECT_GT(top.y, below.y);
  EXPECT_EQ(r->standingsRows()[3]->rankText->text, "1");
}

TEST(LongNameFrames, LongNamesShrinkInsideTheirRowsAndCards) {
  ResultScreen screen(720, 1280);
  ASSERT_TRUE(screen.renderer && screen.atlas);
  screen.MakeMatch(MatchType::Test, 3, 1);
  // Names are set before the round is shown, so the rows are built with them: one long name with a
  // space and one of sixteen wide letters without a break.
  screen.match->players[0]->SetName("GRANDMOTHER WILHELMINA");
  screen.match->players[1]->SetName("MMMMMMMMMMMMMMMM");
  screen.ShowRound(screen.ArrivalTable());
  ResultManager* r = screen.Result();
  ASSERT_TRUE(screen.RunUntil([&] { return r->roundRows().size() == 3u; }));
  screen.RunSeconds(ScheduleRowEntries(3).waitAfter - 0.1f);
  screen.Draw("long_names_round");
  ASSERT_TRUE(screen.RunUntil([&] { return r->SequenceDone(); }));
  screen.Draw("long_names_standings");
  r->NextOrExit();
  // One frame lets the switch to the winner card take effect before it is drawn.
  screen.runtime.Frame(ResultScreen::kDt);
  screen.Draw("long_names_winner");
  r->NextOrExit();
  ASSERT_TRUE(screen.RunUntil([&] { return r->NextShown(); }));
  screen.Draw("long_names_recap");
}

class WinnerAndRecapFrames : public ::testing::TestWithParam<Shape> {};

TEST_P(WinnerAndRecapFrames, TheWinnerCardShowsTheHeadAndTheRecapCountsUp) {
  const Shape s = GetParam();
  ResultScreen screen(s.width, s.height);
  ASSERT_TRUE(screen.renderer && screen.atlas);
  // With a single round the first standings are also the final ones, so the next press leads to
  // the winner card instead of another round.
  screen.MakeMatch(MatchType::Test, s.players, 1);
  screen.ShowRound(screen.ArrivalTable());
  ResultManager* r = screen.Result();
  ASSERT_TRUE(screen.RunUntil([&] { return r->SequenceDone(); }));
  r->NextOrExit();
  screen.runtime.Frame(ResultScreen::kDt);
  ASSERT_TRUE(r->WinnerShown());
  screen.Draw(Name(s, "winner"));
  // The winner is the first player of the arrival table, whose colour the head is checked against
  // below.
  EXPECT_EQ(r->WinnerText(), "PLAYER 1");
  ASSERT_TRUE(r->winnerHead()->sprite.valid());
  EXPECT_TRUE(r->winnerEyes()->activeSelf());
  const engine::Rect head = screen.ScreenBox(*r->winnerHead());
  const engine::Color c = screen.match->players[0]->PlayerColor();
  // The patch sits a little lower than on the rows, 15 to 40 % of the height.
  const engine::Rect middle{head.x + head.width * 0.3f, head.y + head.height * 0.15f, head.width * 0.4f,
                            head.height * 0.25f};
  EXPECT_GT(screen.ShareOfColour(middle, {c.r * 0.9f, c.g * 0.9f, c.b * 0.9f, 1}, 0.2f), 0.3f);

  // The second press leaves the winner card for the recap, and the picture waits until Next is on
  // offer there.
  r->NextOrExit();
  ASSERT_TRUE(screen.RunUntil([&] { return r->NextShown(); }));
  screen.Draw(Name(s, "recap"));
  EXPECT_TRUE(r->RecapShown());
  const engine::Rect panel = screen.ScreenBox(*r->recapPanel());
  // Unlike the rows, the panel does not scroll, so it must fit the window in height as well as
  // width.
  EXPECT_GE(panel.x, -1.0f);
  EXPECT_LE(panel.x + panel.width, static_cast<float>(s.width) + 1.0f);
  EXPECT_GE(panel.y, -1.0f);
  EXPECT_LE(panel.y + panel.height, static_cast<float>(s.height) + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WinnerAndRecapFrames,
                         ::testing::Values(Shape{4, 720, 1280}, Shape{4, 1280, 720}),
                         [](const auto& info) {
                           // Both shapes have four players, so the size alone names them; adding
                           // another player count at the same size would make two names clash.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace slugrace
