#pragma once
// One round of an online match, on every device at once. Each player draws on their own
// device and sends the trace; the match events say who has drawn; when all traces are in (or
// the host goes on without the latecomers) the host fetches them, simulates and uploads the
// record, and when the service reports the round as being viewed, the host plays its own
// record back while the guests download and play the same one. With fewer than two usable
// traces the host uploads only a round table and every device goes straight to the results.
//
// It sits beside the race scene's RaceManager, steering its state from the socket handlers;
// the routine polls that state once per frame, so a handler's change takes effect at the
// routine's next step.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "model/SimulationData.h"
#include "race/round/RaceManager.h"

namespace slugrace {

class OnlineRound final : public engine::Component, public IOnlineRound {
 public:
  // Race player ids announced by "NewTraceAdded".
  std::vector<int> playersWhoTracedIDs;
  // Set when the host proceeds without the latecomers: the compute call names them.
  bool kickPlayersNotReady = false;
  // Set when this device waits for the next round ("WRONG ROUND").
  bool waitingNextRound = false;

  engine::Routine PlayOnlineRace(RaceManager& race, RaceMatch& match) override;
  void SendComputedRound(RaceManager& race, RaceMatch& match, const SimulationManager& simulator) override;

  void OnlineRace_SendTraceToServer(bool inputSucceeded, const std::string& serializedInput);
  // The host's button to go on without the latecomers.
  void UI_Event_ForceSimulationStarrt();

  void OnNewTraceAdded(const BCurrentStateInfo& info);
  void OnMatchStatusChange(const MMatchState& state);
  void OnPlayerLeaveMatch(const BUser& user);
  void OnMatchAbortByAdmin(const std::string& data);

  // Head id, palette colour id and level of a slug, joined by ":".
  static std::string SlugSeedText(const SlugData& slug);

  // ---- what the screens and tests read ----
  bool RaceInterrupted() const { return raceInterrupted; }
  bool DownloadingComputedRound() const { return downloadingComputedRound; }
  const SimulationData& SimData() const { return simData; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnComputeAnswer(const MTracesContainer& container);
  void OnComputedRoundAnswer(const MComputedRound& answer);
  void UploadRoundTableOnly(bool forfeit, std::vector<BRoundMetaData> rows);
  void AbortBox(const std::string& message, const char* button = "BACK TO MAP", bool priority = false);
  PlayerDataRef SignedInPlayer(const RaceMatch& match) const;

  RaceManager* race_ = nullptr;
  RaceMatch* match_ = nullptr;
  bool raceInterrupted = false;
  bool downloadingComputedRound = false;
  SimulationData simData;
  std::vector<PlayerDataRef> matchPlayers;
  PlayerDataRef signedIn_;
  std::vector<engine::EventSubscription> subscriptions_;
};

}  // namespace slugrace
