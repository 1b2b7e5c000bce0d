/*
 * Registers a builder for the "Race" scene that creates the round's manager with its drawing input
 * and online round, then fills the manager's hooks so the round can drive the waiting panel, the
 * music and the stage through plain callbacks. The screens read the round's state the other way,
 * through callbacks they are given here. Closures that may outlive their target hold an
 * engine::Ref and test it on each call, doing nothing once the target is gone. The stage with its
 * camera and overlays is optional, and the caller's configure step runs last, over the finished
 * scene; the play scenes use it to attach their views.
 */
#include "race/round/RaceScene.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/SoundAssets.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/core/Scene.h"
#include "engine/render/SceneRendering.h"
#include "model/GameData.h"
#include "race/RaceCamera.h"
#include "race/RhythmManager.h"
#include "race/StageManager.h"
#include "race/stage/RaceScreenOverlay.h"
#include "race/stage/SimUI.h"
#include "race/stage/StageOverlay.h"
#include "race/round/InputManager.h"
#include "race/round/OnlineRound.h"
#include "race/round/TracingWaitUI.h"
#include "race/round/RaceManager.h"
#include "race/round/LevelView.h"
#include "race/round/RaceScreenUI.h"
#include "race/results/ResultManager.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

// The stage's playback as the round's playback step.
void ConnectStage(RaceManager& race, StageManager& stage) {
  engine::Ref<StageManager> stageRef(&stage);
  // The hook is stored in race itself, so the plain reference to race is enough, while the stage
  // can go away on its own. This is a coroutine: its captures are reached through the stored
  // closure and its parameters are references, so the hook must not be replaced, and the caller's
  // arguments must stay alive, until the routine ends.
  race.hooks.reproduceRace = [stageRef, &race](const std::vector<PlayerDataRef>& players, const SimulationData& data,
                                               bool& allSlugsDied) -> engine::Routine {
    StageManager* s = stageRef.get();
    // With no stage the playback ends at once and allSlugsDied keeps the value the caller gave it.
    if (!s) co_return;
    s->levelManager = race.Level();
    // The camera keeps to the level's board, whatever the screen's shape.
    if (s->raceCamera && race.CurrentLevel())
      s->raceCamera->FitBoard(race.CurrentLevel()->trackPictureCenter, race.CurrentLevel()->trackPictureSize);
    // Level() and MatchToPlay() are dereferenced unchecked here, so the round must have its match
    // and level before it calls this hook.
    engine::Routine show = s->ShowRace(players, race.Level()->GetEnemies(), race.slugsContainer, data,
                                       race.MatchToPlay()->matchType);
    // The stage runs the playback as its own coroutine, and the round only waits on the handle.
    engine::RoutineHandle playback = s->StartCoroutine(std::move(show));
    co_await playback;
    // The wait can span many frames, so the stage is looked up again instead of reusing s; if it
    // has gone, allSlugsDied is left untouched.
    if (StageManager* after = stageRef.get()) after->GetRaceResult(allSlugsDied);
  };
}

// The drawing overlay's pictures, sounds and the screen places of the targets it keeps clear of.
void DressDrawing(RaceManager& race, drawing::InputManager& input, const engine::SpriteAtlas* atlas) {
  input.atlas = atlas;
  input.tutorialPages = 2;
  if (atlas) input.hitMarkerSprite = atlas->Get("track/hit_marker.png");
  // Outside local matches, closing the tutorial tells the profile the player has seen it.
  input.onTutorialClosed = [] {
    GameManager* gm = GameManager::Instance();
    if (PlayerManager* player = gm ? gm->CurrentPlayer() : nullptr) player->PlayerWatchedTutorial();
  };
  // The rectangles are worked out afresh on each call, so they follow the camera and the current
  // level. Without a main camera the list is empty.
  input.targetScreenRects = [&race] {
    std::vector<engine::Rect> rects;
    engine::CameraComponent* cam = engine::CameraComponent::main();
    if (!cam) return rects;
    // The conversions below use cam->camera, so it is first brought in line with the object's
    // transform.
    cam->SyncFromTransform();
    const drawing::TrackData& track = race.Track();
    for (const auto* list : {&track.startAreas, &track.endAreas})
      for (const drawing::MClickable* c : *list) {
        const engine::WorldShape* shape = race.LevelWorld().World(c->colliderClickable);
        // A target with no shape in the level's world, or with empty bounds, has no area to keep
        // clear of and is left out.
        if (!shape || shape->bounds().empty()) continue;
        const engine::Vector2 a = cam->camera.WorldToScreen(shape->bounds().min);
        const engine::Vector2 b = cam->camera.WorldToScreen(shape->bounds().max);
        // World up and screen down can swap the corners, so each axis is sorted again: a = (100,
        // 500) and b = (180, 420) give a rectangle from (100, 420) to (180, 500).
        rects.push_back(engine::Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)},
                                             {std::max(a.x, b.x), std::max(a.y, b.y)}));
      }
    return rects;
  };
  auto* audio = input.gameObject()->AddComponent<engine::AudioSourceComponent>();
  engine::Ref<engine::AudioSourceComponent> source(audio);
  input.inputUI.playClip = [source](drawing::PlayerResultType grade) {
    // Any grade other than Wow and WellDone falls through to the slow sound.
    const char* path = grade == drawing::PlayerResultType::Wow        ? "sounds/fx/grade_wow.ogg"
                       : grade == drawing::PlayerResultType::WellDone ? "sounds/fx/grade_welldone.ogg"
                                                                      : "sounds/fx/grade_slow.ogg";
    engine::AudioClipPtr clip = engine::LoadSoundAsset(path);
    if (engine::AudioSourceComponent* s = source.get(); s && clip) s->source.PlayOneShot(clip);
  };
}

}  // namespace

void ShowSlugFailuresInTheMessageBox() {
  // The handler goes into shared slug settings, and each build of the scene sets it again. It
  // captures nothing from the scene and finds the GameManager when called, so it stays usable
  // after the scene is gone; the button looks it up once more because it is pressed later.
  CurrentSlugInstancing().showFatalError = [](const std::string& title, const std::string& message) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->ShowGlobalErrorBox(title, message, {TextBoxButton("BACK TO WORLDMAP", [] {
                             if (GameManager* g = GameManager::Instance()) g->AbortMatchAndReturnToWorldMap(false);
                           })},
                           true);
  };
}

void RegisterRaceScene(RaceSceneOptions options) {
  // The builder runs when the scene loads, after this function has returned, so it keeps its own
  // copy of the options. The atlas in them is only a pointer and must outlive every load.
  engine::SceneManager::Register("Race", [options](engine::Scene) {
    ShowSlugFailuresInTheMessageBox();
    engine::GameObject* root = engine::GameObject::Create("RaceManager");
    auto* input = root->AddComponent<drawing::InputManager>();
    input->screenToWorld = options.screenToWorld;
    auto* race = root->AddComponent<RaceManager>(GameData::Settings(), GameData::mData());
    race->input = input;
    auto* online = root->AddComponent<OnlineRound>();
    race->hooks.onlineRound = online;
    // The waiting panel removes itself outside online matches.
    auto* waiting = engine::GameObject::Create("TracingWait")->AddComponent<TracingWaitUI>(options.atlas);
    engine::Ref<TracingWaitUI> waitingRef(waiting);
    engine::Ref<OnlineRound> onlineRef(online);
    waiting->onForceSimulation = [onlineRef] {
      if (OnlineRound* o = onlineRef.get()) o->UI_Event_ForceSimulationStarrt();
    };
    // The panel is shown first and then switched to its processing state. RaceManager records its
    // own waiting flags before calling this hook, so they hold even when the panel is gone.
    race->hooks.showWaitingUI = [waitingRef](bool simulation) {
      TracingWaitUI* w = waitingRef.get();
      if (!w) return;
      w->ShowWaitingUI();
      if (simulation) w->SimulatorProcessingStart();
    };
    race->hooks.hideWaitingUI = [waitingRef] {
      if (TracingWaitUI* w = waitingRef.get()) w->HideWaitingUI();
    };
    DressDrawing(*race, *input, options.atlas);
    // A raw pointer is enough here because the input and the manager sit on the same object.
    input->inputUI.onBackButton = [race] { race->UI_Event_BackButton(); };
    race->slugsContainer = engine::GameObject::Create("Slugs")->transform();

    // The music hooks are set only if a RhythmManager exists at this moment; otherwise they stay
    // empty for this scene, even if one appears later.
    if (RhythmManager* rhythm = RhythmManager::Instance()) {
      engine::Ref<RhythmManager> music(rhythm);
      race->hooks.silenceMusic = [music] {
        if (RhythmManager* r = music.get()) r->Silence();
      };
      race->hooks.playDrawMusic = [music](bool on) {
        if (RhythmManager* r = music.get()) r->PlayDrawMusic(on);
      };
    }

    // Without the stage, reproduceRace stays unset, the manager's raceCamera stays null and no
    // main camera is created here.
    if (options.withStage) {
      engine::GameObject* cameraObject = engine::GameObject::Create("RaceCamera");
      cameraObject->SetTag("MainCamera");
      cameraObject->AddComponent<engine::CameraComponent>();
      auto* raceCamera = cameraObject->AddComponent<RaceCamera>();
      // Screens narrower than 9:16 are letterboxed to it.
      cameraObject->AddComponent<CameraCrop>();
      auto* ui = cameraObject->AddComponent<StageOverlay>(options.atlas);
      ui->camera = raceCamera;
      // Leaving from the stage asks first and leaves the match, as the round's own back does.
      engine::Ref<RaceManager> raceRef(race);
      ui->backToMainMode = [raceRef] {
        if (RaceManager* r = raceRef.get()) r->UI_Event_BackButton();
      };
      // Being static, one template is built on the first load with a stage and shared by all later
      // ones; it is separate from the manager's own.
      static SlugTemplate slugTemplate;
      auto* stage = engine::GameObject::Create("Stage")->AddComponent<StageManager>(GameData::Settings(), slugTemplate,
                                                                                  options.atlas);
      stage->stageUI = ui;
      stage->raceCamera = raceCamera;
      race->raceCamera = raceCamera;
      stage->startTransition = [] {
        if (GameManager* gm = GameManager::Instance()) gm->StartTransition([] {});
      };
      stage->endTransition = [](float delay) {
        if (GameManager* gm = GameManager::Instance()) gm->EndTransition(nullptr, delay);
      };
      ConnectStage(*race, *stage);
      // The waiting panel and the track-result banner, as the round shows them.
      auto* screen = engine::GameObject::Create("RaceScreenOverlay")->AddComponent<RaceScreenOverlay>(options.atlas);
      engine::Ref<RaceManager> shownRace(race);
      // The overlay asks for a fresh snapshot instead of being told of changes; once the manager
      // is gone it gets a default one.
      screen->roundState = [shownRace] {
        RaceScreenOverlay::Shown shown;
        RaceManager* r = shownRace.get();
        if (!r) return shown;
        // An online round waits on its own panel, with a row per player.
        const bool online = r->MatchToPlay() && r->MatchToPlay()->matchType == MatchType::Online;
        shown.waiting = r->WaitingUIShown() && !online;
        shown.simulation = r->WaitingForSimulation();
        shown.result = r->ShownResult();
        shown.resultName = r->ShownResultName();
        // The round keeps only the name of the player a result belongs to, so the colour is found
        // by comparing names. With no match the default colour stays; with equal names the last
        // player's colour is used.
        if (r->MatchToPlay())
          for (const PlayerDataRef& p : r->MatchToPlay()->players)
            if (p && p->playerName == shown.resultName) shown.resultColor = p->PlayerColor();
        return shown;
      };
      // The developer's gauges of the race being computed (GameSettings.DEBUG_showSimulation).
      auto* simUI = engine::GameObject::Create("SimUI")->AddComponent<SimUI>(GameData::Settings(), options.atlas);
      engine::Ref<RaceManager> simRace(race);
      simUI->simulator = [simRace]() -> SimulationManager* {
        RaceManager* r = simRace.get();
        // The result may be null: the manager can be gone, or may not have created its simulator
        // yet.
        return r ? r->Simulator() : nullptr;
      };
    }
    // Runs after all the wiring above, so the caller can replace any hook or field set here.
    if (options.configure) options.configure(*race, *input);
  });
}

void RegisterPlayScenes(const engine::SpriteAtlas* atlas, engine::Renderer* renderer,
                        std::function<void(RaceManager&)> extra) {
  RaceSceneOptions scene;
  scene.atlas = atlas;
  // Only the atlas and the extra step are passed on; the other scene options keep their defaults.
  // Both pointers are used at each load, so the atlas and the renderer must outlive the
  // registration.
  scene.configure = [atlas, renderer, extra](RaceManager& race, drawing::InputManager&) {
    auto* view = race.gameObject()->AddComponent<LevelView>();
    view->atlas = atlas;
    view->renderer = renderer;
    view->race = &race;
    race.gameObject()->AddComponent<RaceScreenUI>(atlas)->race = &race;
    // The extra step comes after the views are attached, so it can find them on the manager's
    // object.
    if (extra) extra(race);
  };
  RegisterRaceScene(scene);
  RegisterResultScene([atlas](ResultManager& result) { result.atlas = atlas; });
}

}  // namespace slugrace
