/*
 * Records the input traces of a race round and plays a stored match again. A replay leaves its
 * match in a single shared slot, and the Awake of the next RaceTester takes it out and hands it to
 * the race. In a normal race Update saves the round once play begins.
 */
#include "screens/dev/RaceTester.h"

#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/codec/MatchTestPack.h"
#include "race/round/RaceManager.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {
// A static slot outlives the scene change between asking for a replay and the race that runs it.
std::shared_ptr<RaceMatch>& Pending() {
  static std::shared_ptr<RaceMatch> match;
  return match;
}
}  // namespace

void RaceTester::UseForNextRace(std::shared_ptr<RaceMatch> match) { Pending() = std::move(match); }

std::shared_ptr<RaceMatch> RaceTester::LastRecordedMatch() {
  if (!GameData::IsLoaded()) return nullptr;
  const std::string& text = GameData::mData().lastSerializedMatchTestData;
  if (text.empty()) return nullptr;
  // Unreadable text is logged and treated as no match, so callers have just null to test for.
  try {
    auto match = std::make_shared<RaceMatch>(RaceMatchFromTestPackText(text));
    // A pack keeps no round count; without one the results would wait for a round after the last.
    if (match->roundsCount <= 0) match->roundsCount = static_cast<int>(match->roundsData.size());
    return match;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("CANNOT READ TEST MATCH: ") + e.what());
    return nullptr;
  }
}

bool RaceTester::ReplayLastRecordedRace() {
  std::shared_ptr<RaceMatch> match = LastRecordedMatch();
  GameManager* gm = GameManager::Instance();
  if (!match || !gm) return false;
  // Filled before the race is started, because Awake in the race looks here.
  UseForNextRace(match);
  gm->SetTestMatchAndPlay(match);
  return true;
}

void RaceTester::RecordRound(RaceMatch& match) {
  Round* round = match.GetCurrentRound();
  if (!round) return;
  // Emptied first so that recording a round twice does not double its traces.
  round->testRaceTracesBank.traces.clear();
  for (const PlayerDataRef& p : round->qualifiedPlayers) {
    const std::shared_ptr<PlayerInputTraceData> trace = p ? p->InputTrace() : nullptr;
    if (!trace) continue;
    round->testRaceTracesBank.traces.push_back(
        MTrace{static_cast<int>(round->testRaceTracesBank.traces.size()) + 1, p->racePlayerID,
               trace->inputPath.SerializePlayerInput(false)});
  }
  GameData::SetLastMatchTestData(match);
}

void RaceTester::Awake() {
  if (Pending()) {
    // Taking the match empties the slot, so the race after this one is a normal one.
    matchToTest = std::exchange(Pending(), nullptr);
    testTrace = true;
  }
  if (testTrace && matchToTest) race_.testMatch = matchToTest;
}

void RaceTester::Update() {
  // Once the race is computed every qualified player has the trace it ran.
  if (recorded_ || testTrace || race_.GetRaceState() != RaceState::Playing) return;
  // Set before the match is looked at, so there is one attempt per component even when no match is
  // found.
  recorded_ = true;
  if (const std::shared_ptr<RaceMatch>& match = race_.MatchToPlay()) RecordRound(*match);
}

}  // namespace slugrace
