#pragma once
// The controller of the scene "Result": the round's arrival rows, the match standings with their
// re-sorting, telling the service the round was viewed, waiting for the other players of an
// online match, and the Next button's four roles (next round, winner, reward recap, exit).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "race/RaceScreen.h"
#include "race/results/ResultRules.h"
#include "race/results/ResultUI.h"
#include "race/widgets/UserTabUI.h"

namespace engine {
class Canvas;
class SpriteAtlas;
class ScrollView;
}

namespace slugrace {

// What the screen asks of the service and the player's profile. An empty request counts as a
// failure at once, so the screen never waits on something that will not answer.
struct ResultServices {
  using Fail = std::function<void(const std::string& message)>;
  std::function<void(int matchId, std::function<void()> ok, Fail fail)> notifyRoundViewed;
  std::function<void(int matchId, std::optional<std::vector<int>> playersToKick, std::function<void()> ok, Fail fail)>
      startRound;
  std::function<void(const SendEventDataHelper& info, bool discreetCall,
                     std::function<void(const BSendEventDataResponse&)> ok, Fail fail)>
      sendEventData;
  // The local player's recorded tournament rounds; none when the profile holds no list.
  std::function<std::optional<std::vector<BEventDataToSerialize>>()> recordedEventRounds;
  std::function<PlayerDataRef()> localPlayer;
  std::function<int()> localCoins;
  std::function<void(int coins, int xp)> grantRewards;
};

// The requests through `Server::Instance()`.
ResultServices ServerResultServices();

class ResultManager : public engine::Component {
 public:
  ResultManager();
  ~ResultManager() override;

  // The art; without it every piece is a plain colour.
  const engine::SpriteAtlas* atlas = nullptr;
  RowScaleRule rowScale;
  float waitingPlayersYAnchoredPosHost = 360.0f;
  float waitingPlayersYAnchoredPosClient = 165.0f;
  ResultServices services;

  void NextOrExit();
  void UI_Event_Back();
  void OnRoundViewed(const BCurrentStateInfo& info);
  void OnMatchStatusChange(const MMatchState& state);
  void OnPlayerLeaveMatch(const BUser& user);
  void ShowPlayerResultRecap();
  void UnsuscribeMatch(bool playerHost);
  void AbortMatch();

  // What the screen shows, for the scene and its tests.
  engine::Canvas* canvas() const { return canvas_.get(); }
  const std::vector<ResultUI*>& roundRows() const { return roundRows_; }
  const std::vector<ResultUI*>& standingsRows() const { return standingsRows_; }
  engine::Button* nextButton() const { return nextButton_; }
  engine::ScrollView* raceResultScrollRect() const { return raceResultScrollRect_; }
  engine::ScrollView* tournamentResultScrollRect() const { return tournamentResultScrollRect_; }
  bool NextShown() const;
  bool WaitingShown() const;
  const std::string& WaitingCaption() const;
  const std::string& WaitingCounter() const;
  bool WinnerShown() const;
  const std::string& WinnerText() const;
  bool RecapShown() const;
  ResultMatchRecapPanel* recapPanel() const { return recap_; }
  bool SequenceDone() const { return sequenceDone_; }
  const std::string& RoundCaption() const { return roundTexts_[0]->text; }
  engine::Image* winnerHead() const { return endUI_.sprite; }
  engine::Image* winnerEyes() const { return winnerEyes_; }

  bool IsLastRound = false;
  bool nextIsWinnerScreen = false;
  bool nextIsMatchRecap = false;
  bool nextIsExit = false;
  bool waitingForPlayers = false;
  int waitingPlayersNum = 0;
  bool isProceedingWithMissingPlayers = false;
  bool roundStarted = false;
  bool sendingEventData = false;
  bool raceDataSent = false;
  std::optional<BSendEventDataResponse> eventDataConfimedResponse;
  bool processingresultRecap = false;
  SendEventDataHelper matchRecapInfo;
  std::vector<UserTabUI*> usersTabs;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Routine ShowResultRoutine();
  engine::Routine WaitGameManagerRoundViewAndUpdate();
  engine::Routine ShowPlayerResultRecapRoutine(bool eventMatch);
  void StartRoundStep();
  void SendEventData();
  void ShowWinnerScreen();
  PlayerDataRef LocalPlayer() const;
  std::vector<int> Viewers() const;
  // Distinct connected participants among the viewers.
  int ViewerCount() const;
  engine::Image* AddArt(engine::Widget& parent, const char* name, const char* file, engine::Color fallback,
                        bool sliced) const;
  void SkinButton(engine::Button* button, const char* file) const;
  void SetWaiting(bool shown, std::string caption, std::string counter);
  void ShowNext(bool shown);

  std::shared_ptr<RaceMatch> match_;
  std::unique_ptr<engine::Canvas> canvas_;
  engine::Widget* resultView_ = nullptr;
  engine::Widget* backGround_ = nullptr;
  engine::ScrollView* raceResultScrollRect_ = nullptr;
  engine::ScrollView* tournamentResultScrollRect_ = nullptr;
  engine::Widget* raceResultContent_ = nullptr;
  engine::Widget* tournamentResultContent_ = nullptr;
  engine::Widget* endPanel_ = nullptr;
  engine::Widget* endPaneSpawnersObject_ = nullptr;
  engine::Widget* winnerCard_ = nullptr;
  engine::Image* winnerEyes_ = nullptr;
  std::vector<engine::Image*> winnerStars_;
  engine::Text* roundTexts_[2] = {nullptr, nullptr};
  engine::Widget* tableGroups_[2] = {nullptr, nullptr};  // the round's table, the standings
  EndUI endUI_;
  engine::Widget* waitingBlock_ = nullptr;
  engine::Text* waitingCaption_ = nullptr;
  engine::Text* waitingCounter_ = nullptr;
  engine::Widget* userPanelContent_ = nullptr;
  engine::Button* nextButton_ = nullptr;
  engine::Button* backButton_ = nullptr;
  ResultMatchRecapPanel* recap_ = nullptr;
  std::vector<ResultUI*> roundRows_;
  std::vector<ResultUI*> standingsRows_;
  std::vector<engine::EventSubscription> subscriptions_;
  bool sequenceDone_ = false;
  bool rewardsKnown_ = false;
};

// Registers the scene "Result" with its controller; `configure` may change it while it is built.
void RegisterResultScene(std::function<void(ResultManager&)> configure = {});

}  // namespace slugrace
