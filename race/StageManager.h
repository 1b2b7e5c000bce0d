#pragma once
// Plays a computed race back on the stage: one race slug per participant with recorded points,
// the race clock (race time advances by the scaled frame time; OnRaceUpdate every frame,
// OnRaceUpdateTick whenever the rounded tick changes), the arrivals as they happen, the winner's
// banner, the slow replay of the last seconds and the photo finish when the first slug crosses
// the line in the replay.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/SpriteAtlas.h"
#include "model/GameSettings.h"
#include "model/RaceMatch.h"
#include "model/SimulationData.h"
#include "race/RaceCamera.h"
#include "race/SlugRaceView.h"
#include "race/SlugVisuals.h"
#include "simulation/BaseEnemy.h"
#include "simulation/SlugControllerRace.h"
#include "simulation/SlugTemplate.h"
#include "simulation/TrailRendererWith2DCollider.h"

namespace slugrace {

class LevelManager;

// The photo-finish board: two tinted bars and the winner text, drawn in the world or on the
// overlay's widgets.
class PhotoBord : public engine::Component {
 public:
  engine::MeshRenderer* up = nullptr;
  engine::MeshRenderer* down = nullptr;
  engine::TextRenderer* text = nullptr;
  engine::Image* upImage = nullptr;
  engine::Image* downImage = nullptr;
  engine::Text* textWidget = nullptr;
  void Set(int id, engine::Color color);
};

// The stage's overlay: intro, win banner, arrival list, stats gauges, replay panel, flash and
// photo board. It keeps what is shown; this base draws it as plain texts riding on the camera
// object, the race scene's overlay (race/stage) on widgets with the game's art.
class StageUI : public engine::Component {
 public:
  RaceCamera* camera = nullptr;
  SlugStatsUI* slugStatsUI = nullptr;
  PhotoBord* photoBord = nullptr;
  engine::Vector3 photoPosition;
  float photoRotation = 0.0f;
  bool showingReplay = false;
  bool showingPhotoFinish = false;
  bool canvasEnabled = false;
  bool introShown = false;
  bool replayPanelShown = false;
  bool backButtonShown = true;
  bool flashShown = false;
  bool photoBordShown = false;
  std::optional<std::string> winBanner;
  engine::Color winBannerColor = engine::Color::white();
  std::vector<std::string> arrivals;
  std::vector<PlayerDataRef> arrivalPlayers;
  // Leaves the match for the main screen; the stage's back button.
  std::function<void()> backToMainMode;

  void ShowStageUI(bool hideStatsUI);
  void HideStageUI();
  void ShowIntro(bool shown);
  void ShowWinBanner(const std::string& name, engine::Color color);
  void HideWinBanner();
  void SlugArrival(const PlayerDataRef& player);
  void SlugArrivalReset();
  void SlugArrivalReplay(const PlayerDataRef& player, RaceCamera* raceCamera);
  engine::Routine PhotoFinish(engine::Color color, RaceCamera* raceCamera);
  void ShowReplayUI();
  void HideReplayUI();
  void UI_Event_BackButton();
  // Where the photo board stands.
  void PlacePhotoBord(engine::Vector3 position, float rotation);
  // The replay panel's skip; set by the stage.
  std::function<void()> skipReplay;
  // The winner, brought to the front for the replay and the photo finish.
  PlayerDataRef winner;
  SlugMarker* winnerMarker = nullptr;
  void SetWinner(const PlayerDataRef& player, SlugMarker* marker) {
    winner = player;
    winnerMarker = marker;
    Refresh();
  }
  // Real seconds the photo board shows.
  static constexpr float kPhotoTime = 4.0f;

 protected:
  void Awake() override;
  void LateUpdate() override;
  // Builds what shows the overlay, and shows its current state.
  virtual void BuildHud();
  virtual void Refresh();

 private:
  engine::TextRenderer* AddText(const std::string& name, engine::Rect rect, float size);

  engine::Ref<engine::GameObject> hud_;
  engine::TextRenderer* introText_ = nullptr;
  engine::TextRenderer* bannerText_ = nullptr;
  engine::TextRenderer* arrivalText_ = nullptr;
  engine::TextRenderer* replayText_ = nullptr;
  engine::MeshRenderer* flash_ = nullptr;

 protected:
  engine::Ref<engine::GameObject> photoObject_;
};

class StageManager : public engine::Component {
 public:
  StageManager(GameSettings& settings, const SlugTemplate& slugTemplate, const engine::SpriteAtlas* atlas = nullptr);
  ~StageManager() override;

  static engine::Event<float> OnRaceUpdate;
  static engine::Event<int> OnRaceUpdateTick;

  StageUI* stageUI = nullptr;
  RaceCamera* raceCamera = nullptr;
  LevelManager* levelManager = nullptr;
  // The scene transition of the game-flow object.
  std::function<void()> startTransition;
  std::function<void(float delay)> endTransition;

  // The whole playback; ends when it is over.
  engine::Routine ShowRace(std::vector<PlayerDataRef> partecipatingPlayers, std::vector<BaseEnemy*> baseEnemies,
                           engine::Transform* container, SimulationData simData, MatchType matchType);
  bool GetRaceResult(bool& allSlugsDied) const {
    allSlugsDied = allSlugDied;
    return reproductionEnded;
  }
  std::vector<SlugControllerRace*> GetRaceSlugs() const { return raceSlugs; }
  void UI_Event_OnReplaySkip();

  // Why the record could not be played, when it could not.
  const std::optional<std::string>& PlaybackError() const { return playbackError_; }
  SlugControllerRace* SlugOf(int clientId) const;
  SlugRaceView* ViewOf(const SlugControllerRace* slug) const;
  const std::vector<BaseEnemy*>& Enemies() const { return enemies; }
  TrailBatches& Trails() { return trailBatches_; }
  std::optional<float> PhotofinishTimer() const { return photofinishTimer; }
  const PlayerDataRef& Winner() const { return winner_; }

  std::vector<SlugControllerRace*> raceSlugs;
  std::vector<SlugControllerRace*> deadSlugs;
  std::vector<BaseEnemy*> enemies;
  float raceTime = 0.0f;
  float raceDuration = 0.0f;
  float replaystartTime = 0.0f;
  float timeToTickConverter = 0.0f;
  int prevTick = 0;
  bool raceStarted = false, raceEnded = false, winnerSlugOnFinighLine = false, allSlugsArrived = false,
       allSlugDied = false, replayInit = false, showingReplay = false, reproductionEnded = false;
  std::optional<float> photofinishTimer;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  struct RaceSlugEntry {
    std::unique_ptr<SlugRaceView> view;
    std::unique_ptr<SlugControllerRace> slug;
    std::vector<engine::EventSubscription> subscriptions;
  };

  engine::Routine CheckPartialResultsRoutine();
  void OnSlugRaceDeath(SlugControllerRace* slug);
  void OnSlugCollectedCoin(int id, int coinId);
  void OnSlugArrivalReplay(const PlayerDataRef& player);
  void ClearRaceEvents();
  void EndPlayback();
  void Fail(const std::string& message);
  PlayerDataRef ParticipantByRaceId(int racePlayerID) const;

  GameSettings& settings_;
  const SlugTemplate& template_;
  const engine::SpriteAtlas* atlas_;
  engine::PhysicsWorld2D world_;
  TrailBatches trailBatches_;
  std::vector<std::unique_ptr<RaceSlugEntry>> entries_;
  // The moles' frames follow the beat while the race plays.
  std::vector<engine::EventSubscription> enemyBeats_;
  std::vector<PlayerDataRef> participants_;
  SimulationData simData_;
  PlayerDataRef winner_;
  std::optional<std::string> playbackError_;
  std::size_t nextArrivalRow_ = 0;
  bool firstArrival_ = true;
};

}  // namespace slugrace
