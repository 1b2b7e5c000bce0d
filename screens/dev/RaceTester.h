#pragma once
// The race scene's tester: when `testTrace` is set, the scene plays `matchToTest` (a match
// rebuilt from a match test pack, which replays the traces of a round) instead of the match the
// game-flow object subscribed. In the races of the map it also keeps the round's traces as the
// last match's test pack once the race is computed, so the developer screens can replay it.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "model/RaceMatch.h"
#include "model/SimulationData.h"

namespace slugrace {

class RaceManager;

class RaceTester : public engine::Component {
 public:
  explicit RaceTester(RaceManager& race) : race_(race) {}

  bool testTrace = false;
  std::shared_ptr<RaceMatch> matchToTest;
  SimulationData simulationInfo;  // not read
  std::string serializedRace;    // not read

  // The test match the next race scene plays; none plays the subscribed match again.
  static void UseForNextRace(std::shared_ptr<RaceMatch> match);
  // The last recorded map race as a test match (none when there is none or it does not read).
  static std::shared_ptr<RaceMatch> LastRecordedMatch();
  // Plays the last recorded map race again as a test match (false when there is none). The
  // results of the round read the subscribed match, so the test match is subscribed as well.
  static bool ReplayLastRecordedRace();
  // The round's traces of the qualified players go into its trace bank, and the match becomes
  // the last match's test pack.
  static void RecordRound(RaceMatch& match);

 protected:
  void Awake() override;
  void Update() override;

 private:
  RaceManager& race_;
  bool recorded_ = false;
};

}  // namespace slugrace
