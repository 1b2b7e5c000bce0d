// The results scene driven frame by frame: round rows, standings, the Next button's roles and
// the online waiting, with the service's requests answered by fakes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/ScrollView.h"
#include "model/GameData.h"
#include "online/SocketServer.h"
#include "race/results/ResultManager.h"
#include "shell/GameManager.h"
#include "shell/TextBox.h"
#include "tests/race/results/ResultMatch.h"

namespace slugrace {
namespace {

// The step is fixed, so frame counts translate to simulated time: 60 frames are one second and
// RunUntil's default of 2400 frames is forty.
constexpr float kDt = 1.0f / 60.0f;

using testing::ResultRecord;

// Fixture that fakes the screen's service calls. Each fake records its call in a vector, then
// answers from a function the test may set. Members are destroyed in reverse order, so the
// recorded vectors go before the runtime, and the runtime before the log capture.
struct ResultFlow : ::testing::Test {
  engine::LogCapture quiet;
  engine::Runtime runtime;
  GameManager* gm = nullptr;
  std::shared_ptr<RaceMatch> match;
  std::vector<int> viewedCalls;
  std::vector<std::optional<std::vector<int>>> startCalls;
  // Left empty, a start request is recorded in startCalls but gets neither success nor failure,
  // which is how a pending request is shown.
  std::function<void(std::function<void()>, ResultServices::Fail)> answerStart;
  std::vector<std::pair<int, int>> granted;
  struct Sent {
    SendEventDataHelper info;
    bool discreet;
  };
  std::vector<Sent> sent;
  // Works like answerStart: while it is empty, an upload is recorded in sent and stays unanswered.
  std::function<void(std::function<void(const BSendEventDataResponse&)>, ResultServices::Fail)> answerSend;
  // No value stands for a profile without recorded tournament rounds, which differs from an empty
  // list.
  std::optional<std::vector<BEventDataToSerialize>> recorded;
  GameSettings savedSettings;
  PlayerDataRef localPlayer;  // none: the first participant

  void SetUp() override {
    // The settings are shared by the whole process and some tests replace the reward curves, so a
    // copy is kept for TearDown to put back.
    savedSettings = GameData::Settings();
    engine::Screen::SetSize(720, 1280);
    engine::TweenRunner::Ensure();
    // The callback receives the manager of each results scene that is opened. The fakes capture
    // the fixture and read its fields when called, so a test can change answerSend or answerStart
    // while the scene is already showing.
    RegisterResultScene([this](ResultManager& r) {
      r.services.notifyRoundViewed = [this](int id, std::function<void()> ok, ResultServices::Fail) {
        viewedCalls.push_back(id);
        // Success is reported at once, inside the call, so no test has to wait for this request.
        ok();
      };
      r.services.startRound = [this](int, std::optional<std::vector<int>> kick, std::function<void()> ok,
                                     ResultServices::Fail fail) {
        startCalls.push_back(kick);
        if (answerStart) answerStart(ok, fail);
      };
      r.services.sendEventData = [this](const SendEventDataHelper& info, bool discreet,
                                        std::function<void(const BSendEventDataResponse&)> ok,
                                        ResultServices::Fail fail) {
        sent.push_back({info, discreet});
        if (answerSend) answerSend(ok, fail);
      };
      r.services.recordedEventRounds = [this] { return recorded; };
      // Chosen at the time of the call and dependent on match, so MakeMatch must have run before
      // the screen asks for the local player.
      r.services.localPlayer = [this] { return localPlayer ? localPlayer : match->players[0]; };
      // A fixed purse of 100 makes granted totals easy to check: a reward of 10 coins must arrive
      // as 110.
      r.services.localCoins = [] { return 100; };
      r.services.grantRewards = [this](int coins, int xp) { granted.emplace_back(coins, xp); };
    });
    // Empty scenes under these names let the screen's exits succeed, so that Scene() can tell
    // where they led.
    for (const char* name : {"Race", "WorldMap"}) engine::SceneManager::Register(name, [](engine::Scene) {});
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
  void TearDown() override {
    // The registered callback holds a pointer to this fixture, so it must not stay in the registry
    // once the test is over.
    engine::SceneManager::ClearRegistry();
    GameData::Settings() = savedSettings;
  }

  // The participants answer to the race ids 11, 12, 13 and so on, in list order, and are named P1,
  // P2, P3. The local player is the host unless a test clears isPlayerHost.
  void MakeMatch(MatchType type, int players, int rounds) {
    match = testing::ResultTestMatch(type, players, rounds, "P", false);
    gm->SetLocalMatchAndPlay(match);
    runtime.Frame(kDt);
  }
  // Stores the round's table, as the race does, and opens the results.
  void ShowRound(std::vector<BRoundMetaData> table) {
    // The table has to be stored before the scene changes, because the screen takes its rows from
    // the match.
    match->SetCurrentRoundResults(std::move(table));
    gm->ChangeSceneNoTransition("Result");
    runtime.Frame(kDt);
  }
  // Looks up the manager of the open scene. A pointer kept from an earlier round is stale after
  // ShowRound, so tests that show two rounds fetch it again.
  ResultManager* Result() const { return engine::FindObjectOfType<ResultManager>(); }
  // Returns false when the condition has not come true within the frame limit, so callers wrap it
  // in an assertion.
  bool RunUntil(std::function<bool()> done, int frames = 60 * 40) { return runtime.RunUntil(done, kDt, frames); }
  std::string Scene() const { return engine::SceneManager::GetActiveScene().name(); }
  int Total(int i) const { return match->players[static_cast<std::size_t>(i)]->MatchRankingHandler()->totalMatchScore; }
  // Takes the zero-based list index, not the race id: index 0 is the player whose records carry id
  // 11.
  void SetTotal(int i, int total) { match->players[static_cast<std::size_t>(i)]->MatchRankingHandler()->SetTotalMatchScore(total); }
};

// Walks a two-round local match through both kinds of Next: the first leads to another race, the
// second to the winner card and then out to the map.
TEST_F(ResultFlow, LocalMatchRoundsThenWinnerThenExit) {
  MakeMatch(MatchType::Local, 3, 2);
  // A local race has already added the round's points to the totals.
  SetTotal(0, 3);
  SetTotal(1, 8);
  SetTotal(2, 5);
  // The last argument, the service's total, is 0 for local rounds. The screen fills it from the
  // participant, so P2's record reads 8 further down.
  ShowRound({ResultRecord(12, 8, 0), ResultRecord(13, 5, 0), ResultRecord(11, 3, 0)});
  ResultManager* r = Result();
  ASSERT_NE(r, nullptr);
  // Next must stay hidden while the rows are still arriving, otherwise the player could leave in
  // the middle of the sequence.
  EXPECT_FALSE(r->NextShown());
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  ASSERT_EQ(r->roundRows().size(), 3u);
  EXPECT_EQ(r->roundRows()[0]->usernameText->text, "P2");
  // The head depends on the place: first place screams and third place is shown running.
  EXPECT_EQ(r->roundRows()[0]->headFrame, "Screaming");
  EXPECT_EQ(r->roundRows()[2]->rankText->text, "3");
  EXPECT_EQ(r->roundRows()[2]->headFrame, "Running");
  // First round: the standings come sorted and unanimated.
  ASSERT_EQ(r->standingsRows().size(), 3u);
  EXPECT_EQ(r->standingsRows()[0]->usernameText->text, "P2");
  EXPECT_EQ(r->standingsRows()[0]->scoreText->text, "8");
  EXPECT_EQ(match->roundsData[0].roundResults.playerRoundResult[0].score_total, 8);
  // The index has moved from 0 to 1 by the end of the sequence, before Next is pressed.
  EXPECT_EQ(match->currentRoundIndex, 1);
  EXPECT_TRUE(r->NextShown());
  EXPECT_FALSE(r->WaitingShown());
  // A local match has no service to tell that the round was viewed, so the fake must not have been
  // called.
  EXPECT_TRUE(viewedCalls.empty());

  r->NextOrExit();
  runtime.Frame(kDt);
  EXPECT_EQ(Scene(), "Race");

  // Second round: P1 overtakes; the standings keep the list order and swap into place.
  SetTotal(0, 13);
  // P2 goes from 8 to 9 with its 1 point and P1 from 3 to 13 with its 10. P3 has no record this
  // time and keeps 5.
  SetTotal(1, 9);
  SetTotal(2, 5);
  ShowRound({ResultRecord(11, 10, 0), ResultRecord(12, 1, 0)});
  // The scene was rebuilt for the second round, so the earlier pointer must be replaced before
  // use.
  r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  ASSERT_EQ(r->standingsRows().size(), 3u);
  // The row at index 0 is P1 because later rounds keep list order. P1 also leads with 13, so its
  // target place is 0 as well.
  ResultUI* first = r->standingsRows()[0];
  EXPECT_EQ(first->usernameText->text, "P1");
  EXPECT_EQ(first->scoreText->text, "13");  // counted up from 3
  EXPECT_EQ(first->rankText->text, "1");
  EXPECT_EQ(first->swapIndex, 0);
  EXPECT_EQ(r->standingsRows()[1]->rankText->text, "2");
  EXPECT_EQ(r->standingsRows()[2]->scoreText->text, "5");  // no record: the total stands
  EXPECT_EQ(match->players[2]->MatchRankingHandler()->raceScore, 0);
  // Both rounds are played, so Next no longer leads to a race.
  EXPECT_TRUE(r->nextIsWinnerScreen);

  r->NextOrExit();
  EXPECT_TRUE(r->WinnerShown());
  EXPECT_EQ(r->WinnerText(), "P1");
  // A local match has no recap, so the winner card leads straight to the exit.
  EXPECT_TRUE(r->nextIsExit);
  EXPECT_FALSE(r->nextIsMatchRecap);
  // A scream recorded for this match goes with it.
  GameManager::Instance()->PreserveRecordedAudio(std::make_shared<SoundClip>());
  r->NextOrExit();
  // Checked without running a frame: the clip is dropped during the call itself and not when the
  // map appears.
  EXPECT_TRUE(GameManager::Instance()->recordedAudioPreserver->empty());
  // Leaving for the map may take many frames, unlike the step to the race above, so up to ten
  // simulated seconds are allowed.
  ASSERT_TRUE(RunUntil([&] { return Scene() == "WorldMap"; }, 600));
  EXPECT_TRUE(granted.empty());  // local matches grant nothing
}

// Starting at round index 1 selects the animated standings. P2 leads 9 to 2 but is second in the
// list, so the two rows have to trade places on screen.
TEST_F(ResultFlow, SwappedRowsTakeTheSortedPlaces) {
  MakeMatch(MatchType::Local, 2, 3);
  match->currentRoundIndex = 1;
  SetTotal(0, 2);
  SetTotal(1, 9);
  ShowRound({ResultRecord(12, 7, 0), ResultRecord(11, 1, 0)});
  ResultManager* r = Result();
  // Just before the swap both rows still stand in list order.
  ASSERT_TRUE(RunUntil([&] { return r->standingsRows().size() == 2u; }));
  // The heights are taken on the first frame on which both rows exist. Any later and the swap
  // might already have moved them.
  const float topY = r->standingsRows()[0]->rect.anchoredPosition.y;
  const float secondY = r->standingsRows()[1]->rect.anchoredPosition.y;
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  // The vector keeps list order for good and only the positions change: index 1 ends at the upper
  // height and index 0 at the lower.
  EXPECT_FLOAT_EQ(r->standingsRows()[1]->rect.anchoredPosition.y, topY);
  EXPECT_FLOAT_EQ(r->standingsRows()[0]->rect.anchoredPosition.y, secondY);
  // The row also takes the size of its new place, 1.1 being the scale of the first row.
  EXPECT_NEAR(r->standingsRows()[1]->rect.localScale.x, 1.1f, 1e-5f);
  EXPECT_EQ(r->standingsRows()[1]->rankText->text, "1");
  EXPECT_EQ(r->standingsRows()[1]->scoreText->text, "9");
  // This was the second of three rounds, so another race follows.
  EXPECT_FALSE(r->nextIsWinnerScreen);
}

TEST_F(ResultFlow, TestMatchRecapGrantsTheReward) {
  // Constant curves take the ranking out of the sum: only the number of players and rounds scales
  // 1000 coins and 500 xp.
  GameData::Settings().matchCoinsCurve = engine::AnimationCurve::Constant(1000.0f);
  GameData::Settings().matchXPCurve = engine::AnimationCurve::Constant(500.0f);
  MakeMatch(MatchType::Test, 2, 1);
  SetTotal(0, 9);
  SetTotal(1, 4);
  match->players[0]->xp = 30;
  // The same 6 coins also stand in the table below. The expected total of 10 proves that they are
  // counted once.
  match->players[0]->GainCoins(6);  // picked up on the track during the race
  ShowRound({ResultRecord(11, 9, 9, 6), ResultRecord(12, 4, 4, 2)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  r->NextOrExit();
  // base = 2 / 100 * 1 / 5 = 0.004: 4 coins and 2 xp, plus the 6 coins from the track.
  EXPECT_EQ(r->matchRecapInfo.coins, 4 + 6);
  EXPECT_EQ(r->matchRecapInfo.xp, 2);
  EXPECT_TRUE(r->nextIsMatchRecap);
  // The second press opens the recap, which hides Next again until its own animation is done.
  r->NextOrExit();
  EXPECT_FALSE(r->NextShown());
  ASSERT_TRUE(RunUntil([&] { return r->NextShown(); }));
  EXPECT_TRUE(r->RecapShown());
  EXPECT_EQ(r->recapPanel()->playerRankingText->text, "1ST PLACE");
  EXPECT_EQ(r->recapPanel()->matchCollectedCoinsText->text, "6");
  EXPECT_EQ(r->recapPanel()->matchRankingCoinsText->text, "4");
  EXPECT_EQ(r->recapPanel()->matchTotalCoinsText->text, "10");
  ASSERT_EQ(granted.size(), 1u);
  // What is granted are new totals, not increases: 100 coins owned plus 10 earned, and 30 xp owned
  // plus 2 earned.
  EXPECT_EQ(granted[0], std::make_pair(110, 32));
  r->NextOrExit();
  ASSERT_TRUE(RunUntil([&] { return Scene() == "WorldMap"; }, 600));
}

TEST_F(ResultFlow, TournamentUploadsTracesAndTheRecapShowsTheServiceTotals) {
  GameData::Settings().matchCoinsCurve = engine::AnimationCurve::Constant(1000.0f);
  GameData::Settings().matchXPCurve = engine::AnimationCurve::Constant(500.0f);
  MakeMatch(MatchType::Event, 2, 4);
  match->ID = 902;
  // Index 3 of 4 rounds is the last one, so a single sequence leads directly to the winner card,
  // where the first upload happens.
  match->currentRoundIndex = 3;
  SetTotal(0, 30);
  SetTotal(1, 12);
  recorded = std::vector<BEventDataToSerialize>{{1, "t1", "s", "m"}, {2, "t2", "s", "m"}, {3, "t3", "s", "m"}};
  ShowRound({ResultRecord(11, 9, 30, 2), ResultRecord(12, 4, 12)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));

  // The first, quiet upload fails: Next stays usable and the recap sends again.
  engine::LogCapture log;
  // The failure comes back inside NextOrExit, so its effects can be checked on the next lines
  // without running a frame.
  answerSend = [](auto, ResultServices::Fail fail) { fail("offline"); };
  r->NextOrExit();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].discreet);
  EXPECT_EQ(sent[0].info.eventInstanceID, 902);
  ASSERT_TRUE(sent[0].info.eventData);  // 3 of 4 rounds meet the threshold
  EXPECT_EQ(sent[0].info.eventData->maps.size(), 3u);
  EXPECT_TRUE(log.Contains("Cannot send event Data: offline"));
  EXPECT_TRUE(r->nextButton()->interactable);
  EXPECT_FALSE(r->sendingEventData);

  // The second attempt succeeds with figures that no local calculation would give, which makes
  // their source unmistakable.
  answerSend = [](auto ok, ResultServices::Fail) {
    BSendEventDataResponse answer;
    answer.coins = 777;
    answer.xp = 4321;
    ok(answer);
  };
  r->NextOrExit();
  ASSERT_TRUE(RunUntil([&] { return r->NextShown(); }));
  ASSERT_EQ(sent.size(), 2u);
  // The recap's upload is not discreet, unlike the one made behind the winner card.
  EXPECT_FALSE(sent[1].discreet);
  ASSERT_EQ(granted.size(), 1u);
  // The service's answer replaces the local sums entirely. Neither the 100 coins in the purse nor
  // the computed reward is added to it.
  EXPECT_EQ(granted[0], std::make_pair(777, 4321));
}

TEST_F(ResultFlow, TournamentWithFewRecordedRoundsSendsNoTraces) {
  MakeMatch(MatchType::Event, 2, 4);
  match->currentRoundIndex = 3;
  SetTotal(0, 3);
  // Two of four rounds is a share of 0.5, short of the three that were enough in the previous
  // test.
  recorded = std::vector<BEventDataToSerialize>{{1, "t1", "s", "m"}, {2, "t2", "s", "m"}};
  ShowRound({ResultRecord(11, 3, 3)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  r->NextOrExit();
  // The request still goes out, since the reward has to be reported even when there are no traces
  // to attach.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].info.eventData);
  // With answerSend empty the request stays pending, and Next is locked until an answer or a
  // failure arrives.
  EXPECT_FALSE(r->nextButton()->interactable);  // no answer yet
}

TEST_F(ResultFlow, OnlineGuestWaitsForTheRoundToStart) {
  MakeMatch(MatchType::Online, 2, 3);
  match->isPlayerHost = false;
  // Both views are known before the screen opens, so the guest waits for the host's start and not
  // for other players.
  for (int id : {11, 12}) gm->OnRoundViewed(BCurrentStateInfo{id, false, false, ""});
  ShowRound({ResultRecord(11, 5, 5, 2), ResultRecord(12, 3, 3, 1)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  // One entry means the round was reported as viewed exactly once during the whole sequence.
  EXPECT_EQ(viewedCalls, std::vector<int>{41});
  EXPECT_EQ(match->players[0]->MatchCoins(), 0);  // a guest gained its coins from the race record, not the table
  EXPECT_FALSE(r->NextShown());
  EXPECT_TRUE(r->WaitingShown());
  EXPECT_EQ(r->WaitingCaption(), "WAITING ROUND START");
  // The counter belongs to waiting for viewers. Here everyone has viewed, so only the caption is
  // shown.
  EXPECT_EQ(r->WaitingCounter(), "");

  // A status other than the start is stored on the match but must not move the guest on. The
  // change to "tracing" below is what opens the race.
  SocketServer::OnMatchStatusChange.Invoke(MMatchState{"playing", 2, "waiting"});
  runtime.Frame(kDt);
  EXPECT_EQ(Scene(), "Result");
  EXPECT_EQ(match->currentMatchBackendRoundStatus, "waiting");
  SocketServer::OnMatchStatusChange.Invoke(MMatchState{"playing", 2, "tracing"});
  runtime.Frame(kDt);
  EXPECT_EQ(Scene(), "Race");
}

TEST_F(ResultFlow, OnlineHostProceedsWithoutMissingViewers) {
  MakeMatch(MatchType::Online, 3, 3);
  // Only the host's own view is in, so 12 and 13 count as missing when the sequence ends.
  gm->OnRoundViewed(BCurrentStateInfo{11, false, false, ""});
  ShowRound({ResultRecord(11, 5, 5), ResultRecord(12, 3, 3), ResultRecord(13, 1, 1)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  EXPECT_TRUE(r->waitingForPlayers);
  EXPECT_EQ(r->WaitingCounter(), "1/3");
  EXPECT_FALSE(r->NextShown());

  // A second viewer updates the counter a moment later (the flow object hears the channel too).
  SocketServer::OnRoundViewed.Invoke(BCurrentStateInfo{12, false, false, ""});
  // Twenty frames are a third of a second: enough for the counter to refresh, yet too short for
  // the minimum wait to run out.
  runtime.RunFrames(20, kDt);
  EXPECT_EQ(r->WaitingCounter(), "2/3");
  EXPECT_FALSE(r->NextShown());

  // The minimum wait runs out first: Next comes with a warning about the missing player.
  ASSERT_TRUE(RunUntil([&] { return r->NextShown(); }, 60 * 10));
  EXPECT_TRUE(r->isProceedingWithMissingPlayers);
  // With someone missing, Next opens a question instead of starting the round, and no request is
  // made until it is confirmed.
  r->NextOrExit();
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "MISSING PLAYERS");
  EXPECT_EQ(box->message(), "1 players is not ready, if you proceed they will be kicked from match");
  EXPECT_TRUE(startCalls.empty());

  engine::LogCapture log;
  // A refused start must leave the host able to try again, so Next has to be usable after the
  // failure.
  answerStart = [](std::function<void()>, ResultServices::Fail fail) { fail("busy"); };
  box->PressButton(1);  // PROCEED
  ASSERT_EQ(startCalls.size(), 1u);
  // The kick list holds the connected players without a view. 11 and 12 have viewed, which leaves
  // 13.
  EXPECT_EQ(startCalls[0], std::optional<std::vector<int>>(std::vector<int>{13}));
  EXPECT_TRUE(log.Contains("Cannot start round: busy"));
  EXPECT_TRUE(r->nextButton()->interactable);

  answerStart = [](std::function<void()> ok, ResultServices::Fail) { ok(); };
  r->NextOrExit();
  gm->CurrentTextBox()->PressButton(1);
  EXPECT_TRUE(log.Contains("ROUND STARTED"));
  EXPECT_TRUE(r->roundStarted);
  EXPECT_FALSE(r->nextButton()->interactable);
  // The question can still be opened and confirmed after the start, but roundStarted keeps a
  // further request from going out.
  r->NextOrExit();
  gm->CurrentTextBox()->PressButton(1);
  // The two calls are the refused attempt and the successful one. The third confirmation added
  // none.
  EXPECT_EQ(startCalls.size(), 2u);  // started once
}

TEST_F(ResultFlow, LeavesAbortTheMatchBelowTwoPlayers) {
  MakeMatch(MatchType::Online, 3, 3);
  ShowRound({ResultRecord(11, 5, 5), ResultRecord(12, 3, 3), ResultRecord(13, 1, 1)});
  ResultManager* r = Result();
  // A default user matches no participant, so this message must not count as a departure.
  SocketServer::OnPlayerLeaveMatch.Invoke(BUser{});
  BUser user;
  user.id = 13;
  // The first real departure leaves two connected players, which is still enough to go on, so no
  // box appears.
  SocketServer::OnPlayerLeaveMatch.Invoke(user);
  EXPECT_FALSE(match->players[2]->isConnected);
  EXPECT_EQ(gm->CurrentTextBox(), nullptr);
  user.id = 12;
  // Now only one player is connected and the match cannot continue. The box is a priority one,
  // unlike the question asked by the back button.
  SocketServer::OnPlayerLeaveMatch.Invoke(user);
  ASSERT_NE(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(gm->CurrentTextBox()->message(), "All players left the match");
  EXPECT_TRUE(gm->CurrentTextBox()->isPriority());
  (void)r;
}

TEST_F(ResultFlow, LeaveAfterTheLastRoundChangesNothing) {
  MakeMatch(MatchType::Online, 2, 2);
  // Index 1 of 2 marks the last round. With no race left to play, a missing opponent is no reason
  // to abort.
  match->currentRoundIndex = 1;
  ShowRound({ResultRecord(11, 5, 5), ResultRecord(12, 3, 3)});
  BUser user;
  user.id = 12;
  SocketServer::OnPlayerLeaveMatch.Invoke(user);
  // The game-flow object still marks them gone; the results screen neither aborts nor boxes.
  EXPECT_FALSE(match->players[1]->isConnected);
  EXPECT_EQ(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(match->currentRoundIndex, 1);
}

TEST_F(ResultFlow, StandingsScoreCountsUpToTheNewTotal) {
  MakeMatch(MatchType::Local, 2, 3);
  match->currentRoundIndex = 1;
  SetTotal(0, 20);
  SetTotal(1, 4);
  // P1's 20 already includes the 8 points of this round, so its row has to start from 20 - 8 = 12.
  ShowRound({ResultRecord(11, 8, 0), ResultRecord(12, 0, 0)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->standingsRows().size() == 2u; }));
  ResultUI* row = r->standingsRows()[0];
  EXPECT_EQ(row->scoreText->text, "12");
  std::vector<int> shown;
  // Runs once per frame and notes each new value on the way from 12 to 20, so a jump would leave
  // just two entries.
  ASSERT_TRUE(RunUntil([&] {
    const int v = std::stoi(row->scoreText->text);
    if (shown.empty() || shown.back() != v) shown.push_back(v);
    return v == 20;
  }));
  EXPECT_GT(shown.size(), 3u);  // counted, not jumped
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  // The points being added are blanked once they have been merged into the score.
  EXPECT_EQ(row->additionScoreText->text, "");
  // A row that gained nothing shows its total of 4 unchanged.
  EXPECT_EQ(r->standingsRows()[1]->scoreText->text, "4");
}

TEST_F(ResultFlow, LongTablesScrollDownAndBack) {
  MakeMatch(MatchType::Local, 9, 2);
  std::vector<BRoundMetaData> table;
  for (int i = 1; i <= 9; ++i) {
    // Totals and points both fall from 9 to 1 down the list, so no row changes place and scrolling
    // is the only movement of interest.
    SetTotal(i - 1, 10 - i);
    table.push_back(ResultRecord(10 + i, 10 - i, 0));
  }
  ShowRound(table);
  ResultManager* r = Result();
  // A position of 1 is the top and 0 the bottom. The lowest value is tracked per frame because
  // both tables are back at the top when the sequence ends.
  float lowestRound = 1.0f;
  float lowestStandings = 1.0f;
  ASSERT_TRUE(RunUntil([&] {
    lowestRound = std::min(lowestRound, r->raceResultScrollRect()->verticalNormalizedPosition());
    lowestStandings = std::min(lowestStandings, r->tournamentResultScrollRect()->verticalNormalizedPosition());
    return r->SequenceDone();
  }));
  EXPECT_NEAR(lowestRound, 0.0f, 1e-3f);
  EXPECT_NEAR(lowestStandings, 0.0f, 1e-3f);
  EXPECT_NEAR(r->raceResultScrollRect()->verticalNormalizedPosition(), 1.0f, 1e-3f);
  EXPECT_NEAR(r->tournamentResultScrollRect()->verticalNormalizedPosition(), 1.0f, 1e-3f);
  // Only the standings are left open to vertical scrolling at the end, while the round table stays
  // fixed.
  EXPECT_FALSE(r->raceResultScrollRect()->vertical);
  EXPECT_TRUE(r->tournamentResultScrollRect()->vertical);
}

TEST_F(ResultFlow, ARepeatedViewerDoesNotStandForTheMissingOnes) {
  MakeMatch(MatchType::Online, 3, 3);
  // The same player is reported three times, which equals the number of participants. Counting
  // messages instead of players would let the round start.
  for (int i = 0; i < 3; ++i) gm->OnRoundViewed(BCurrentStateInfo{11, false, false, ""});
  ShowRound({ResultRecord(11, 5, 5), ResultRecord(12, 3, 3), ResultRecord(13, 1, 1)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  EXPECT_TRUE(r->waitingForPlayers);
  EXPECT_EQ(r->WaitingCounter(), "1/3");
  // One second on, Next is still hidden, so the repeated views have not ended the wait early.
  runtime.RunFrames(60, kDt);
  EXPECT_FALSE(r->NextShown());
  ASSERT_TRUE(RunUntil([&] { return r->NextShown(); }, 60 * 10));
  EXPECT_TRUE(r->isProceedingWithMissingPlayers);
  r->NextOrExit();
  ASSERT_NE(gm->CurrentTextBox(), nullptr);
  EXPECT_EQ(gm->CurrentTextBox()->message(), "2 players are not ready, if you proceed they will be kicked from match");
  gm->CurrentTextBox()->PressButton(1);
  ASSERT_EQ(startCalls.size(), 1u);
  // Both players without a view are listed, in participant order.
  EXPECT_EQ(startCalls[0], std::optional<std::vector<int>>(std::vector<int>{12, 13}));
}

TEST_F(ResultFlow, TheNextRoundIsTheOneTheServiceNames) {
  MakeMatch(MatchType::Online, 2, 4);
  match->isPlayerHost = false;
  match->currentRoundIndex = 1;
  ShowRound({ResultRecord(11, 5, 5), ResultRecord(12, 3, 3)});
  // The round starts while this device is still showing the arrivals of round 1.
  runtime.RunFrames(5, kDt);
  // The screen has not advanced the index itself yet, so the change checked below can only come
  // from the message.
  EXPECT_EQ(match->currentRoundIndex, 1);
  SocketServer::OnMatchStatusChange.Invoke(MMatchState{"playing", 2, "tracing"});
  runtime.Frame(kDt);
  // The index now matches the 2 in the message, and the guest leaves for the race although its
  // sequence was cut short.
  EXPECT_EQ(match->currentRoundIndex, 2);
  EXPECT_EQ(Scene(), "Race");
}

TEST_F(ResultFlow, PlayersTiedAfterASingleRoundShareTheirPlaceAndReward) {
  // The curves fall with the place: 3000 for first, 2000 for second. With three players and one
  // round the base is 3 / 100 * 1 / 5 = 0.006, so a tied player ranked second would get 12 coins
  // instead of 18.
  GameData::Settings().matchCoinsCurve = engine::AnimationCurve::Linear(1, 3000, 3, 1000);
  GameData::Settings().matchXPCurve = engine::AnimationCurve::Linear(1, 1500, 3, 500);
  MakeMatch(MatchType::Test, 3, 1);
  // The local player is the second of the tied pair, because only that one would lose by being
  // ranked without regard to ties.
  localPlayer = match->players[1];
  SetTotal(0, 9);
  SetTotal(1, 9);
  SetTotal(2, 5);
  ShowRound({ResultRecord(11, 9, 9), ResultRecord(12, 9, 9), ResultRecord(13, 5, 5)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  EXPECT_EQ(r->standingsRows()[1]->rankText->text, "2");  // the table lists them one after the other
  r->NextOrExit();
  // Opening the winner card ranks the players again with ties shared, so the 2 shown in the table
  // becomes a 1.
  EXPECT_EQ(*match->players[1]->MatchRankingHandler()->currentMatchRanking, 1);
  // P1 serves as the yardstick. It has to be computed after the press, when the shared ranking is
  // in place.
  const std::optional<SendEventDataHelper> first = ComputeMatchRewards(*match, *match->players[0], GameData::Settings());
  ASSERT_TRUE(first);
  EXPECT_EQ(r->matchRecapInfo.xp, first->xp);
  EXPECT_EQ(r->matchRecapInfo.coins, first->coins);
  // Two players share first place, so the next one is third and second place stays empty.
  EXPECT_EQ(*match->players[2]->MatchRankingHandler()->currentMatchRanking, 3);
  r->NextOrExit();
  ASSERT_TRUE(RunUntil([&] { return r->NextShown(); }));
  EXPECT_EQ(r->recapPanel()->playerRankingText->text, "1ST PLACE");
}

TEST_F(ResultFlow, ATournamentRecapWithoutARankingSendsNothing) {
  MakeMatch(MatchType::Event, 2, 1);
  match->ID = 902;
  // The signed-in player is not among the participants.
  localPlayer = std::make_shared<PlayerData>(9, 0, "OUTSIDER", 0, 40, false);
  SetTotal(0, 3);
  // One of one round is recorded, so the lack of a ranking is the only thing that can hold the
  // upload back.
  recorded = std::vector<BEventDataToSerialize>{{1, "t1", "s", "m"}};
  ShowRound({ResultRecord(11, 3, 3)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  engine::LogCapture log;
  r->NextOrExit();
  // The error appears at the first press, when the reward is computed. The flow still goes on to
  // the recap.
  EXPECT_TRUE(log.Contains("ERROR: Player ranking not found"));
  r->NextOrExit();
  ASSERT_TRUE(RunUntil([&] { return r->NextShown(); }));
  EXPECT_TRUE(sent.empty());
  ASSERT_EQ(granted.size(), 1u);
  EXPECT_EQ(granted[0], std::make_pair(100, 40));  // what the player had
  // The recap shows a placeholder for the unknown place, so this route has to cope with a missing
  // ranking.
  EXPECT_EQ(r->recapPanel()->playerRankingText->text, "??? PLACE");
}

TEST_F(ResultFlow, NoWinnerIsReportedAndTheCardStaysEmpty) {
  MakeMatch(MatchType::Local, 2, 1);
  // No points at all means that nobody qualifies, since a winner needs a total above zero.
  ShowRound({ResultRecord(11, 0, 0), ResultRecord(12, 0, 0)});
  ResultManager* r = Result();
  ASSERT_TRUE(RunUntil([&] { return r->SequenceDone(); }));
  engine::LogCapture log;
  r->NextOrExit();
  EXPECT_TRUE(r->WinnerShown());
  EXPECT_TRUE(log.Contains("RESULT SCREEN ERROR: WINNER NOT SET"));
  EXPECT_EQ(r->WinnerText(), "");
  // The eyes are a separate object on the card and must be hidden too, or they would show without
  // a head.
  EXPECT_FALSE(r->winnerEyes()->activeSelf());
}

TEST_F(ResultFlow, BackAsksBeforeAbandoning) {
  MakeMatch(MatchType::Local, 2, 1);
  // An empty table is enough here, since the back button works without waiting for the sequence.
  ShowRound({});
  Result()->UI_Event_Back();
  TextBox* box = gm->CurrentTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "ABORT MATCH");
  // The order matters to callers that press buttons by index: 0 keeps the match and 1 abandons it.
  EXPECT_EQ(box->currentButtons(), (std::vector<std::string>{"NO", "YES"}));
  EXPECT_FALSE(box->isPriority());
}

}  // namespace
}  // namespace slugrace
