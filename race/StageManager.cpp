/*
 * Plays a recorded race on the stage and then replays its finish, with the overlay that goes with
 * it. ShowRace builds the slugs from the processed record, prepares the enemies and then mostly
 * waits on flags. Update moves the race clock, sends time and ticks to slugs and enemies through
 * two static events, and sets the flags that depend on time, while a second routine reports
 * arrivals. Near the end Update saves everyone's state; the replay restores it, turns the clock
 * back and runs the same events at another time scale. The overlay keeps its state in flags, which
 * Refresh copies to the renderers.
 */
#include "race/StageManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Mesh.h"
#include "race/RhythmManager.h"
#include "simulation/ProcessedSlugSimulationHelper.h"
#include "simulation/SimLayers.h"
#include "simulation/enemies/Mole_Enemy.h"
#include "simulation/level/LevelManager.h"

namespace slugrace {

using engine::Vector2;
using engine::Vector3;

// Static, so listeners outlast a stage unless ClearRaceEvents removes them. They capture plain
// slug and enemy pointers and must be gone before those objects are.
engine::Event<float> StageManager::OnRaceUpdate;
engine::Event<int> StageManager::OnRaceUpdateTick;

namespace {
// The overlay is laid out for a camera of this size and scaled with the camera.
constexpr float kHudReferenceSize = 5.0f;
constexpr float kPhotoFinishSize = 2.6f;

// Clearing first makes this a replacement, not an addition. The corners run around the rectangle
// from (x, y), as a fan needs.
void Quad(engine::Mesh& mesh, engine::Rect r, engine::Color color) {
  mesh.Clear();
  engine::BuildFan(std::vector<Vector2>{{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height},
                                        {r.x, r.y + r.height}},
                   color, mesh);
}

void Tint(engine::Mesh& mesh, engine::Color color) {
  for (auto& v : mesh.vertices) v.color = color;
}
}  // namespace

// ---- PhotoBord ----

void PhotoBord::Set(int id, engine::Color color) {
  // Id 1 gives "1P WINS!". The board can be made of world meshes, of widgets or of both, and each
  // piece is optional.
  const std::string caption = std::to_string(id) + "P WINS!";
  if (up) Tint(up->mesh, color);
  if (down) Tint(down->mesh, color);
  if (text) text->text = caption;
  if (upImage) upImage->color = color;
  if (downImage) downImage->color = color;
  if (textWidget) textWidget->text = caption;
}

// ---- StageUI ----

engine::TextRenderer* StageUI::AddText(const std::string& name, engine::Rect rect, float size) {
  // The text becomes a child of hud_, so hud_ must be set before the first call. Rectangle and
  // size are in units of the reference camera size, as LateUpdate scales the parent.
  engine::GameObject* object = engine::GameObject::Create(name, hud_->transform());
  engine::TextRenderer* t = object->AddComponent<engine::TextRenderer>();
  t->SetSortingLayerName("UI");
  t->rect = rect;
  t->style.fontSize = size;
  t->style.bold = true;
  t->style.shadow = true;
  t->style.shadowOffset = {0.03f, -0.03f};
  return t;
}

void StageUI::Awake() { BuildHud(); }

// Builds everything once and leaves it hidden: the flags are cleared at the end and Refresh
// applies them.
void StageUI::BuildHud() {
  // The overlay rides on the camera object.
  engine::GameObject* hud = engine::GameObject::Create("StageHUD", transform());
  hud_ = hud;
  introText_ = AddText("Intro", {-3.0f, -0.6f, 6.0f, 1.2f}, 0.9f);
  introText_->text = "READY?";
  bannerText_ = AddText("WinBanner", {-4.0f, 2.6f, 8.0f, 1.2f}, 0.7f);
  arrivalText_ = AddText("Arrivals", {-4.6f, -4.0f, 4.0f, 6.0f}, 0.35f);
  arrivalText_->style.alignment = engine::TextAlignment::UpperLeft;
  replayText_ = AddText("ReplayPanel", {-4.0f, 3.8f, 8.0f, 0.8f}, 0.5f);
  replayText_->text = "REPLAY";
  engine::GameObject* flash = engine::GameObject::Create("Flash", hud->transform());
  flash_ = flash->AddComponent<engine::MeshRenderer>();
  flash_->SetSortingLayerName("UI");
  flash_->sortingOrder = 100;
  // Reaches 20 units to each side of the centre, to cover the whole view, and its order of 100
  // puts it over the overlay's texts.
  Quad(flash_->mesh, {-20.0f, -20.0f, 40.0f, 40.0f}, engine::Color::white());
  // Gauges supplied from outside are kept; otherwise a set without widgets is added, which still
  // stores its values.
  if (!slugStatsUI) slugStatsUI = hud->AddComponent<SlugStatsUI>();

  // The photo board stands in the world, where the finish is.
  engine::GameObject* photo = engine::GameObject::Create("PhotoBord", nullptr);
  photoObject_ = photo;
  photoBord = photo->AddComponent<PhotoBord>();
  engine::GameObject* up = engine::GameObject::Create("Up", photo->transform());
  photoBord->up = up->AddComponent<engine::MeshRenderer>();
  photoBord->up->SetSortingLayerName("UI");
  Quad(photoBord->up->mesh, {-5.0f, 1.9f, 10.0f, 0.8f}, engine::Color::white());
  engine::GameObject* down = engine::GameObject::Create("Down", photo->transform());
  photoBord->down = down->AddComponent<engine::MeshRenderer>();
  photoBord->down->SetSortingLayerName("UI");
  Quad(photoBord->down->mesh, {-5.0f, -2.7f, 10.0f, 0.8f}, engine::Color::white());
  engine::GameObject* text = engine::GameObject::Create("Text", photo->transform());
  photoBord->text = text->AddComponent<engine::TextRenderer>();
  photoBord->text->SetSortingLayerName("UI");
  // The caption shares the height of the upper strip, so it needs a higher order to be drawn over
  // it.
  photoBord->text->sortingOrder = 1;
  photoBord->text->rect = {-4.0f, 1.9f, 8.0f, 0.8f};
  photoBord->text->style.fontSize = 0.6f;
  photoBord->text->style.bold = true;
  photoPosition = photo->transform()->position();

  canvasEnabled = false;
  replayPanelShown = false;
  Refresh();
}

// The board lies at z 0, while the stored camera goal is at z -10 with the same rotation, so the
// camera ends up in front of the board and level with it.
void StageUI::PlacePhotoBord(Vector3 position, float rotation) {
  if (photoObject_) {
    photoObject_->transform()->SetPosition({position.x, position.y, 0.0f});
    photoObject_->transform()->SetEulerAngles({0.0f, 0.0f, rotation});
  }
  photoPosition = {position.x, position.y, -10.0f};
  photoRotation = rotation;
}

// The one place where flags become visibility; methods change a flag and then call this.
// canvasEnabled gates the overlay pieces, but the photo board stands in the world and follows its
// own flag alone.
void StageUI::Refresh() {
  auto show = [](engine::Component* c, bool on) {
    if (c) c->SetEnabled(on);
  };
  show(introText_, canvasEnabled && introShown);
  if (bannerText_) {
    bannerText_->text = winBanner.value_or("");
    bannerText_->style.color = winBannerColor;
  }
  show(bannerText_, canvasEnabled && winBanner.has_value());
  if (arrivalText_) {
    std::string rows;
    // Rows are numbered from 1 in order of arrival, as in "1. A" and then "2. B".
    for (std::size_t i = 0; i < arrivals.size(); ++i) rows += std::to_string(i + 1) + ". " + arrivals[i] + "\n";
    arrivalText_->text = rows;
  }
  show(arrivalText_, canvasEnabled && !arrivals.empty());
  show(replayText_, canvasEnabled && replayPanelShown);
  show(flash_, canvasEnabled && flashShown);
  if (photoObject_) photoObject_->SetActive(photoBordShown);
}

void StageUI::LateUpdate() {
  if (!hud_) return;
  // Fitted to the camera's size, so the texts stay the same on screen.
  const float size = camera ? camera->size() : kHudReferenceSize;
  // A camera of size 10 gives a scale of 2: twice the view and twice the overlay. Without a camera
  // the scale is 1.
  const float s = size / kHudReferenceSize;
  hud_->transform()->SetLocalScale({s, s, 1.0f});
  hud_->transform()->SetLocalPosition({0.0f, 0.0f, 10.0f});
}

// The gauges keep a visibility of their own, so they are switched here and not by Refresh.
void StageUI::ShowStageUI(bool hideStatsUI) {
  canvasEnabled = true;
  if (slugStatsUI) {
    if (hideStatsUI)
      slugStatsUI->HideUI();
    else
      slugStatsUI->ShowUI();
  }
  Refresh();
}

void StageUI::HideStageUI() {
  canvasEnabled = false;
  Refresh();
}

void StageUI::ShowIntro(bool shown) {
  introShown = shown;
  Refresh();
}

void StageUI::ShowWinBanner(const std::string& name, engine::Color color) {
  winBanner = name;
  winBannerColor = color;
  Refresh();
}

// Having no banner is an empty optional, which is different from a banner with an empty name.
void StageUI::HideWinBanner() {
  winBanner.reset();
  Refresh();
}

// An unknown player still takes a row, shown as "?", so both lists stay the same length and an
// index means the same place in each.
void StageUI::SlugArrival(const PlayerDataRef& player) {
  arrivals.push_back(player ? player->playerName : std::string("?"));
  arrivalPlayers.push_back(player);
  Refresh();
}

void StageUI::SlugArrivalReset() {
  arrivals.clear();
  arrivalPlayers.clear();
  Refresh();
}

void StageUI::ShowReplayUI() {
  showingReplay = true;
  replayPanelShown = true;
  backButtonShown = false;
  Refresh();
}

void StageUI::HideReplayUI() {
  showingReplay = false;
  replayPanelShown = false;
  backButtonShown = true;
  Refresh();
}

void StageUI::SlugArrivalReplay(const PlayerDataRef& player, RaceCamera* raceCamera) {
  // One photo is taken for the first arrival of a replay; once showingPhotoFinish is set, later
  // arrivals are turned away.
  if (!showingReplay || showingPhotoFinish) return;
  StartCoroutine(PhotoFinish(player ? player->PlayerColor() : engine::Color::white(), raceCamera));
}

// Freezes the race, flashes, then shows the board and moves the camera to it. At time scale 0 the
// race clock gets no delta time, so the waits and the camera move here run on real time; a scaled
// wait would not end.
engine::Routine StageUI::PhotoFinish(engine::Color color, RaceCamera* raceCamera) {
  engine::Time::SetTimeScale(0.0f);
  // Told after the scale has changed, so that the rhythm can pick up the new value.
  if (RhythmManager* rhythm = RhythmManager::Instance()) rhythm->ChangeTimeScale();
  showingPhotoFinish = true;
  flashShown = true;
  Refresh();
  co_await engine::WaitForSecondsRealtime(0.2f);
  flashShown = false;
  photoBordShown = true;
  // The number is fixed at 1, for first place, and the colour tells which player it was.
  if (photoBord) photoBord->Set(1, color);
  Refresh();
  if (raceCamera) raceCamera->MoveToUnscaled(photoPosition, photoRotation, kPhotoFinishSize, 0.2f);
  co_await engine::WaitForSecondsRealtime(kPhotoTime);
}

void StageUI::UI_Event_BackButton() {
  if (backToMainMode) backToMainMode();
}

// ---- StageManager ----

StageManager::StageManager(GameSettings& settings, const SlugTemplate& slugTemplate, const engine::SpriteAtlas* atlas)
    : settings_(settings), template_(slugTemplate), atlas_(atlas) {
  // The world is set up before ShowRace gives it to a slug.
  SimLayers::ConfigureRaceWorld(world_);
}

StageManager::~StageManager() {
  // The slugs were built with world_ and trailBatches_, so they are destroyed while those members
  // still exist.
  entries_.clear();
}

// The order matters: the factory captures this stage and goes first, then the events that hold
// slug pointers, and last the slugs themselves.
void StageManager::OnDestroy() {
  CurrentSlugInstancing().makeRaceSlug = nullptr;
  ClearRaceEvents();
  entries_.clear();
}

// Also drops the enemies' rhythm subscriptions. The subscriptions to a slug's own events live in
// its entry and end with it.
void StageManager::ClearRaceEvents() {
  OnRaceUpdate.Clear();
  OnRaceUpdateTick.Clear();
  enemyBeats_.clear();
}

// Searches entries_, not raceSlugs, so a dead slug is still found.
SlugControllerRace* StageManager::SlugOf(int clientId) const {
  for (const auto& e : entries_)
    if (e->slug->PlayerClientID() == clientId) return e->slug.get();
  return nullptr;
}

SlugRaceView* StageManager::ViewOf(const SlugControllerRace* slug) const {
  for (const auto& e : entries_)
    if (e->slug.get() == slug) return e->view.get();
  return nullptr;
}

// The record's result rows carry race ids, which are separate from the client ids used for slugs
// and tracks.
PlayerDataRef StageManager::ParticipantByRaceId(int racePlayerID) const {
  for (const auto& p : participants_)
    if (p && p->racePlayerID == racePlayerID) return p;
  return nullptr;
}

// Ends playback before it has begun: the end flags are set, so whoever waits for reproductionEnded
// goes on, and the message stays readable in playbackError_.
void StageManager::Fail(const std::string& message) {
  playbackError_ = message;
  engine::Log::Error("RACE PLAYBACK ERROR: " + message);
  ClearRaceEvents();
  allSlugDied = true;
  reproductionEnded = true;
  if (stageUI) stageUI->HideStageUI();
}

// Runs the whole show as one routine: set up, countdown, race, banner, transition, replay. Vectors
// and record come by value because the routine goes on after the caller has returned. A bad record
// ends it early through Fail, and a race without results ends before the replay.
engine::Routine StageManager::ShowRace(std::vector<PlayerDataRef> partecipatingPlayers,
                                       std::vector<BaseEnemy*> baseEnemies, engine::Transform* container,
                                       SimulationData simData, MatchType matchType) {
  ClearRaceEvents();
  participants_ = std::move(partecipatingPlayers);
  simData_ = std::move(simData);

  // A record whose tick has no finite positive length cannot be played.
  const std::optional<float> tickTime = ProcessedSlugSimulationHelper::TickToTimeConverter(simData_, settings_.raceSpeedMultiplier);
  if (!tickTime) {
    Fail("the race record has no valid tick time");
    co_return;
  }
  // Ticks per second of race clock. A multiplier of 1 and a converter of 0.02 give 50, so race
  // time 1.5 is tick 75. The check above keeps the divisor usable.
  timeToTickConverter = settings_.raceSpeedMultiplier / simData_.unscaledtimeToTicksConverter;
  // An optional lets the helper be built inside the try block and still be used after it. A record
  // it rejects becomes a failed playback, not an exception out of the routine.
  std::optional<ProcessedSlugSimulationHelper> processed;
  try {
    processed.emplace(simData_.recordedPoints, 1.0f / timeToTickConverter, settings_.raceSpeedDivisor);
  } catch (const std::invalid_argument& e) {
    Fail(e.what());
    co_return;
  }
  trailBatches_.StopUpdatingAllTrails();

  if (stageUI) {
    // The button callback may be pressed later than this stage lives, so it holds a Ref and tests
    // it instead of capturing the stage itself.
    engine::Ref<StageManager> self(this);
    stageUI->skipReplay = [self] {
      if (StageManager* s = self.get()) s->UI_Event_OnReplaySkip();
    };
  }
  const bool localMatch = matchType == MatchType::Local;
  // The stage's race slug: its view under the container and its controller, set for the player.
  CurrentSlugInstancing().makeRaceSlug = [this, localMatch](PlayerData& player, engine::Transform* parent,
                                                            float converter) -> SlugControllerRace* {
    // The view is made first because the controller takes a pointer to it; Bind then gives the
    // view its controller. The entry owns both.
    auto entry = std::make_unique<RaceSlugEntry>();
    entry->view = std::make_unique<SlugRaceView>(settings_, atlas_, parent, player.playerName);
    entry->slug = std::make_unique<SlugControllerRace>(settings_, template_, world_, trailBatches_, entry->view.get());
    SlugControllerRace* made = entry->slug.get();
    entry->view->Bind(made);
    // The factory receives a plain reference, so the shared handle to the same player is looked up
    // by address. It stays null for someone who is not a participant.
    PlayerDataRef shared;
    for (const PlayerDataRef& p : participants_)
      if (p.get() == &player) shared = p;
    made->InitRaceSlug(shared, converter, localMatch);
    entries_.push_back(std::move(entry));
    return made;
  };
  const LocalProfile& profile = CurrentLocalProfile();
  // Becomes true when some slug feeds the gauges; otherwise they stay hidden.
  bool hudDriven = false;
  const auto& slugData = processed->GetProcessedSlugData();
  // A player without a recorded track, or for whom no slug is made, is left out of the race
  // without stopping it.
  for (const PlayerDataRef& player : participants_) {
    if (!player) continue;
    auto data = slugData.find(player->id_client);
    if (data == slugData.end()) continue;
    SlugControllerRace* slug = player->AssignRaceSlug(container, simData_.unscaledtimeToTicksConverter);
    if (!slug) continue;
    // AssignRaceSlug returns just the slug, so its entry is found by address. The entry is needed
    // because it holds the subscriptions made below.
    RaceSlugEntry* entry = nullptr;
    for (const auto& e : entries_)
      if (e->slug.get() == slug) entry = e.get();
    if (!entry) continue;
    slug->StartRace(data->second);
    raceSlugs.push_back(slug);
    // A slug that dies leaves raceSlugs but not these events, so it goes on hearing time and ticks
    // and can take part in the replay.
    OnRaceUpdate.Add([slug](float t) { slug->StageManager_OnRaceUpdate(t); });
    OnRaceUpdateTick.Add([slug](int t) { slug->OnRaceUpdateTick(t); });
    entry->subscriptions.push_back(slug->OnSlugRaceDeath.Subscribe([this](SlugControllerRace* s) { OnSlugRaceDeath(s); }));
    entry->subscriptions.push_back(slug->OnSlugCollectedCoin.Subscribe([this](int id, int coin) { OnSlugCollectedCoin(id, coin); }));
    entry->subscriptions.push_back(slug->OnSlugReplayArrival.Subscribe([this](PlayerDataRef p) { OnSlugArrivalReplay(p); }));
    // The camera asks for the position through the function each time it needs it, and the slug
    // pointer is the key for RemoveTarget.
    if (raceCamera) raceCamera->AddTarget({slug, [slug] { return Vector3(slug->SlugTargetPosition()); }});
    // In a match that is not local, the gauges belong to the one slug whose profile is that of
    // this device's player.
    if (!localMatch && profile.participant && profile.participant->profileID == player->profileID && stageUI &&
        stageUI->slugStatsUI) {
      SlugStatsUI* hud = stageUI->slugStatsUI;
      // Must precede the first stamina update, since the maximum set here scales the slider.
      hud->InitSlugStatsUI(slug->MaxStamina(), slug->RoadSpeedMultiplier());
      hudDriven = true;
      entry->subscriptions.push_back(slug->OnStaminaUpdate.Subscribe([hud](float stamina, StaminaConsumptionLevel level) {
        // Stamina is cut to a whole number: 37.9 is shown as 37.
        hud->SetStamina(static_cast<int>(stamina), level);
      }));
      const float cap = settings_.slugTraceSpeedCapRuntime;
      entry->subscriptions.push_back(
          slug->OnSpeedUpdate.Subscribe([hud, cap](float speed, float modifiers) { hud->SetSpeed(speed, modifiers, cap); }));
    }
  }
  if (stageUI) stageUI->ShowStageUI(localMatch || !hudDriven);

  // Every device draws the same start phases for the same seed.
  engine::SystemRandom generator(simData_.enemiesRandSeed);
  enemies = baseEnemies;
  const auto& enemyData = processed->GetProcessedEnemiesData();
  // These callbacks let enemies act on race slugs without knowing their class. The cast leaves any
  // other kind of controller alone.
  EnemyStage stage;
  stage.findSlug = [this](int clientId) -> SlugControllerBase* { return SlugOf(clientId); };
  stage.setOnTopOfOthersSlugs = [](SlugControllerBase& s) {
    if (auto* r = dynamic_cast<SlugControllerRace*>(&s)) r->SetOnTopOfOthersSlugs();
  };
  stage.stopTrail = [](SlugControllerBase& s) {
    if (auto* r = dynamic_cast<SlugControllerRace*>(&s)) r->StopTrail();
  };
  stage.hideDeadSlug = [](SlugControllerBase& s) {
    if (auto* r = dynamic_cast<SlugControllerRace*>(&s)) r->Race_HideDeadSlug();
  };
  for (BaseEnemy* enemy : enemies) {
    enemy->SetStage(stage);
    // One number is drawn per enemy in list order, so equal phases need the same list order as
    // well as the same seed.
    enemy->InitEnemy(generator.Next());
    enemy->StartRace(0.0f, simData_.unscaledtimeToTicksConverter);
    // Enemies hear the tick after every slug.
    OnRaceUpdateTick.Add([enemy](int t) { enemy->OnRaceUpdateTick(t); });
    // An enemy without recorded data still runs, from its start phase alone.
    auto data = enemyData.find(enemy->ID());
    if (data != enemyData.end()) enemy->Stage_SetEnemyRaceData(data->second);
    if (auto* mole = dynamic_cast<Mole_Enemy*>(enemy))
      enemyBeats_.push_back(RhythmManager::OnRhythmThirtytwothChanged.Subscribe([mole](int) { mole->OnRhythmThirtytwoth(); }));
  }

  if (stageUI) stageUI->ShowIntro(true);
  // Recorded time is stretched to the race clock: 40 with a divisor of 1.5 lasts 60. With a replay
  // of 5 the replay then starts at 55.
  raceDuration = simData_.simulationUnscaledTime * settings_.raceSpeedDivisor;
  replaystartTime = raceDuration - settings_.replayDuration;
  co_await engine::NextFrame();

  // Start.
  if (raceCamera) {
    raceCamera->RaceViewRestoreOriginalMaxZoom();
    raceCamera->startFollow = true;
  }
  if (RhythmManager* rhythm = RhythmManager::Instance()) rhythm->PlayRaceMusic(true);
  // Two seconds of music pass before raceStarted lets Update move the clock, and the intro text
  // stays for another half second of racing.
  co_await engine::WaitForSeconds(2.0f);
  raceStarted = true;
  co_await engine::WaitForSeconds(0.5f);
  if (stageUI) stageUI->ShowIntro(false);
  StartCoroutine(CheckPartialResultsRoutine());

  // Both flags are set elsewhere: Update raises the first once the clock passes raceDuration, and
  // the arrivals routine the second when no slug is left and the record has no results.
  co_await engine::WaitUntil([this] { return winnerSlugOnFinighLine || allSlugDied; });
  // Without result rows there is no winner, so there is neither banner nor replay.
  if (allSlugDied || simData_.metadata.empty()) {
    ClearRaceEvents();
    if (stageUI) stageUI->HideStageUI();
    reproductionEnded = true;
    co_return;
  }
  // The rows are in order of arrival, so the front one is the winner. A winner who is not a
  // participant is logged and the show goes on.
  winner_ = ParticipantByRaceId(simData_.metadata.front().player_id);
  if (!winner_)
    engine::Log::Error("ERROR: winner with race id " + std::to_string(simData_.metadata.front().player_id) +
                       " is not a participant");
  else if (stageUI)
    stageUI->ShowWinBanner(winner_->playerName, winner_->PlayerColor());

  co_await engine::WaitUntil([this] { return raceEnded || allSlugsArrived; });
  // A quick finish of the whole field still leaves time for the banner: with duration 60, a
  // minimum of 3 and a clock at 61, it waits 2 seconds more.
  if (!raceEnded && allSlugsArrived) {
    const float minEnd = raceDuration + settings_.minRaceRepruductionTimeAfterWinner;
    if (raceTime < minEnd) co_await engine::WaitForSeconds(minEnd - raceTime);
  }
  // Stops the race clock in Update and ends the arrivals routine, so nothing moves on while the
  // transition runs and the stage is reset.
  raceEnded = true;
  if (startTransition) startTransition();
  co_await engine::WaitForSeconds(1.0f);

  // Replay setup.
  if (stageUI) {
    stageUI->HideWinBanner();
    if (stageUI->slugStatsUI) stageUI->slugStatsUI->HideUI();
    stageUI->SlugArrivalReset();
  }
  // These slugs died after the replay state was saved, so they are alive when the replay starts.
  // They must be back in raceSlugs before the reset below, which goes through that list.
  for (SlugControllerRace* dead : deadSlugs) {
    raceSlugs.push_back(dead);
    dead->Race_ResuscitateDeadSlugForReaply();
  }
  deadSlugs.clear();
  for (SlugControllerRace* slug : raceSlugs) slug->Replay_ResetToRaceTimePosition();
  SlugControllerRace* winnerSlug = winner_ ? SlugOf(winner_->id_client) : nullptr;
  // The winner must still be in the running list, not just have an entry, because only the slugs
  // in that list were reset for the replay.
  if (winnerSlug && std::find(raceSlugs.begin(), raceSlugs.end(), winnerSlug) != raceSlugs.end()) {
    // The winner is the one to see at the finish: drawn over the others.
    SlugRaceView* view = ViewOf(winnerSlug);
    if (view) view->BringToFront();
    if (stageUI) stageUI->SetWinner(winner_, view ? view->marker() : nullptr);
    if (raceCamera) {
      raceCamera->ClearTargets();
      raceCamera->AddTarget({winnerSlug, [winnerSlug] { return Vector3(winnerSlug->SlugTargetPosition()); }});
    }
  } else {
    engine::Log::Error("ERROR!: winner slug not found");
  }
  if (raceCamera) {
    raceCamera->ForceOrthoUpdate();
    raceCamera->startFollow = true;
  }
  // Back to the moment of the saved state. replayInit stays set, so Update does not save again on
  // the second pass.
  raceTime = raceDuration - settings_.replayDuration;
  co_await engine::WaitForSeconds(0.3f);

  // Replay.
  engine::Time::SetTimeScale(settings_.replayTimeScale);
  if (RhythmManager* rhythm = RhythmManager::Instance()) rhythm->ChangeTimeScale();
  // The pitch follows the new time scale, so the scale must be set first; at 0.5 the screams play
  // at half pitch.
  for (SlugControllerRace* slug : raceSlugs) slug->ChangeScreamPitch(engine::Time::timeScale());
  for (BaseEnemy* enemy : enemies) enemy->ShowReplay();
  if (stageUI) stageUI->ShowReplayUI();
  if (endTransition) endTransition(1.0f);
  // Set last, because from here Update moves the clock again.
  showingReplay = true;

  // Ends when the replay is skipped or when the photo timer runs out. The timer counts unscaled
  // time because the photo finish sets the time scale to 0.
  while (showingReplay) {
    if (photofinishTimer) {
      *photofinishTimer -= engine::Time::unscaledDeltaTime();
      if (*photofinishTimer <= 0.0f) break;
    }
    co_await engine::NextFrame();
  }
  EndPlayback();
}

// Shared end for a finished and a skipped replay. Setting reproductionEnded also stops the trail
// work in Update, and the scream pitch goes back to 1 for later use.
void StageManager::EndPlayback() {
  showingReplay = false;
  reproductionEnded = true;
  trailBatches_.StopUpdatingAllTrails();
  for (SlugControllerRace* slug : raceSlugs) {
    slug->StopScream();
    slug->ChangeScreamPitch(1.0f);
  }
  ClearRaceEvents();
  if (stageUI) {
    stageUI->HideReplayUI();
    stageUI->HideStageUI();
  }
}

// Walks down the result rows as the clock passes them, beside ShowRace, which is busy waiting. It
// also notices when a race without results has lost its last slug.
engine::Routine StageManager::CheckPartialResultsRoutine() {
  while (!raceEnded && !allSlugDied) {
    if (simData_.metadata.empty()) {
      if (raceSlugs.empty()) allSlugDied = true;
    } else {
      // A loop, not a test, because several slugs may arrive within one frame. Row times are
      // stretched like raceDuration: 38 with divisor 1.5 is due at 57.
      while (!allSlugsArrived && nextArrivalRow_ < simData_.metadata.size() &&
             raceTime >= simData_.metadata[nextArrivalRow_].time * settings_.raceSpeedDivisor) {
        const BRoundMetaData& row = simData_.metadata[nextArrivalRow_];
        ++nextArrivalRow_;
        PlayerDataRef player = ParticipantByRaceId(row.player_id);
        if (stageUI) stageUI->SlugArrival(player);
        // The camera widens once, at the first arrival, so that the rest of the field can be seen
        // coming in.
        if (firstArrival_) {
          firstArrival_ = false;
          if (raceCamera) raceCamera->GoFullScreen();
        }
        if (nextArrivalRow_ >= simData_.metadata.size()) allSlugsArrived = true;
      }
    }
    co_await engine::NextFrame();
  }
}

// Runs the clock during the race and again during the replay. Time goes out before ticks, the
// replay state is saved after both, and the trails come last so that they see this frame's
// positions.
void StageManager::Update() {
  const float dt = engine::Time::deltaTime();
  if ((raceStarted && !raceEnded) || showingReplay) {
    raceTime += dt;
    OnRaceUpdate.Invoke(raceTime);
    const int tick = static_cast<int>(engine::Mathf::RoundHalfEven(raceTime * timeToTickConverter));
    // A tick is sent when the rounded number changes, and just the latest one: at 50 ticks per
    // second a frame of 0.1 seconds jumps five ticks and sends one event. Listeners must cope with
    // gaps.
    if (tick != prevTick) {
      prevTick = tick;
      OnRaceUpdateTick.Invoke(tick);
    }
    // The end flags belong to the live race; the replay has its own way out in ShowRace.
    if (!showingReplay) {
      if (raceTime > raceDuration) winnerSlugOnFinighLine = true;
      if (raceTime > raceDuration + settings_.raceRepruductionTimeAfterWinner) raceEnded = true;
    }
    // Saves once, in the first frame at or past the start time, and passes the real clock value,
    // which may lie slightly beyond it. If the replay is longer than the race, the start time is
    // negative and the first frame saves.
    if (!replayInit && raceTime >= replaystartTime) {
      for (SlugControllerRace* slug : raceSlugs) slug->Replay_SaveSlugState(raceTime);
      for (BaseEnemy* enemy : enemies) enemy->SaveReplayState();
      replayInit = true;
    }
  }
  // Enemies get their frame outside the race too, such as during the countdown.
  for (BaseEnemy* enemy : enemies) enemy->Stage_OnFrame(dt);
  // Taken coins go once their take effect has played.
  if (levelManager) levelManager->UpdateCoinRemovals(dt);
  // UpdateTrails rebuilds the meshes and SyncTrails then copies them, so this order shows them
  // without a frame's delay.
  if (!reproductionEnded && !entries_.empty()) {
    trailBatches_.UpdateTrails();
    for (const auto& e : entries_) e->view->SyncTrails();
  }
}

// Just lowers the flag; the loop in ShowRace sees it and does the cleaning up through EndPlayback.
void StageManager::UI_Event_OnReplaySkip() {
  if (raceCamera) raceCamera->startFollow = false;
  showingReplay = false;
}

void StageManager::OnSlugRaceDeath(SlugControllerRace* slug) {
  auto it = std::find(raceSlugs.begin(), raceSlugs.end(), slug);
  // A second report of the same death finds nothing in the list and is ignored.
  if (it == raceSlugs.end()) return;
  // A slug that died before the state was saved has nothing to restore, so it is not kept for the
  // replay.
  if (replayInit) deadSlugs.push_back(slug);
  raceSlugs.erase(it);
  if (raceCamera) raceCamera->RemoveTarget(slug);
}

void StageManager::OnSlugCollectedCoin(int /*id*/, int coinId) {
  if (levelManager) levelManager->RemoveCoinByID(coinId, true);
}

void StageManager::OnSlugArrivalReplay(const PlayerDataRef& player) {
  // The photo is taken where the first slug crosses the line.
  if (stageUI && stageUI->showingReplay && !stageUI->showingPhotoFinish && player)
    if (SlugControllerRace* slug = SlugOf(player->id_client))
      stageUI->PlacePhotoBord(Vector3(slug->SlugTargetPosition()), 0.0f);
  // Comes after the board has been placed, because the photo finish sends the camera to the stored
  // position.
  if (stageUI) stageUI->SlugArrivalReplay(player, raceCamera);
  // Set by the first arrival alone, so later ones do not prolong the photo.
  if (!photofinishTimer) photofinishTimer = settings_.photofinishTime;
}

}  // namespace slugrace
