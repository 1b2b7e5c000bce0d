#pragma once
// A race recorded headless with the simulation, then a stage that plays it back on a scripted
// clock: camera, overlay, beat clock with a silent race clip, stage.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/SceneRendering.h"
#include "engine/render/Screen.h"
#include "model/SlugSkins.h"
#include "race/RaceCamera.h"
#include "race/RhythmManager.h"
#include "race/StageManager.h"
#include "tests/simulation/SimFixture.h"

namespace slugrace::testing {

inline SlugDataRef SkinnedSlug(engine::Color color, int skin = 1) {
  auto slug = LevelOneSlug();
  slug->slugColor = color;
  auto head = std::make_shared<SlugHeadData>();
  const std::string h = "art/slug/head_" + std::to_string(skin) + ".png#";
  head->slugHeadRunningSprite1 = h + "running1";
  head->slugHeadRunningSprite2 = h + "running2";
  head->slugHeadRunningSprite3 = h + "running3";
  head->slugHeadRunningSprite4 = h + "running4";
  head->slugHeadScreamingSprite1 = h + "screaming1";
  head->slugHeadScreamingSprite2 = h + "screaming2";
  head->slugHeadScreamingSprite3 = h + "screaming3";
  head->slugHeadScreamingSprite4 = h + "screaming4";
  auto body = std::make_shared<SlugBodyData>();
  const std::string b = "art/slug/body_" + std::to_string(skin) + ".png#";
  body->torsoSprite1 = b + "torso1";
  body->torsoSprite2 = b + "torso2";
  body->torsoSprite3 = b + "torso3";
  body->torsoSprite4 = b + "torso4";
  body->hipSprite1 = b + "hip1";
  body->hipSprite2 = b + "hip2";
  body->hipSprite3 = b + "hip3";
  body->hipSprite4 = b + "hip4";
  body->tailSprite1 = b + "tail1";
  body->tailSprite2 = b + "tail2";
  body->tailSprite3 = b + "tail3";
  body->tailSprite4 = b + "tail4";
  slug->slugHeadSkin = head;
  slug->slugBodySkin = body;
  return slug;
}

inline const engine::Color kRed{0.9f, 0.2f, 0.15f, 1.0f};
inline const engine::Color kBlue{0.15f, 0.3f, 0.95f, 1.0f};

// The recorded race, on a 19.2 × 10.8 board centred at the origin as levels are: a track from
// x -9.5 to 9.5 with an off-road gap at x -3..-1.5 and a puddle at x 0.5..2; the red slug (client 1) runs faster
// than the blue one (client 2).
struct RecordedRace {
  Race race;
  PlayerDataRef red, blue;

  explicit RecordedRace(bool withGaps = true) {
    const SimLayers& l = SimLayers::Get();
    if (withGaps) {
      AddBox(race.world, l.Track, {-9.5f, -2}, {-3, 2});
      AddBox(race.world, l.Track, {-1.5f, -2}, {9.5f, 2});
      AddBox(race.world, l.Water, {0.5f, -2}, {2, 2});
    } else {
      AddBox(race.world, l.Track, {-9.5f, -2}, {9.5f, 2});
    }
    AddBox(race.world, l.EndArea, {7.5f, -2}, {9.5f, 2});
    const SlugDataRef redSlug = SkinnedSlug(kRed, 1), blueSlug = SkinnedSlug(kBlue, 2);
    red = race.AddPlayer(1, ManualTrace(Line({-8.5f, 1}, {8.5f, 1}, 35), 3.0f, redSlug, 29), redSlug);
    blue = race.AddPlayer(2, ManualTrace(Line({-8.5f, -1}, {8.5f, -1}, 35), 2.4f, blueSlug, 29), blueSlug);
  }
  bool Run(std::vector<BaseEnemy*> enemies = {}) { return race.Run(std::move(enemies)); }
  const SimulationData& Data() const { return race.manager.GetSimulationData(); }
};

// The stage and what it needs, in one runtime.
struct Stage {
  engine::Runtime runtime;
  GameSettings& settings;
  GameSettings rhythmSettings;
  SlugTemplate slugTemplate;
  engine::GameObject* cameraObject = nullptr;
  engine::CameraComponent* camera = nullptr;
  RaceCamera* raceCamera = nullptr;
  StageUI* ui = nullptr;
  RhythmManager* rhythm = nullptr;
  StageManager* stage = nullptr;
  engine::GameObject* container = nullptr;
  engine::RoutineHandle playback;

  Stage(GameSettings& s, const engine::SpriteAtlas* atlas = nullptr) : settings(s) {
    engine::Screen::SetSize(1280, 720);
    engine::GameObject* flow = engine::GameObject::Create("GameManager");
    rhythm = flow->AddComponent<RhythmManager>(rhythmSettings);
    rhythm->playClip = engine::AudioClip::Create("race", 44100 * 4, 1, 44100);
    cameraObject = engine::GameObject::Create("RaceCamera");
    camera = cameraObject->AddComponent<engine::CameraComponent>();
    camera->camera.backgroundColor = {0.5f, 0.5f, 0.5f, 1.0f};
    raceCamera = cameraObject->AddComponent<RaceCamera>();
    ui = cameraObject->AddComponent<StageUI>();
    ui->camera = raceCamera;
    engine::GameObject* stageObject = engine::GameObject::Create("Stage");
    stage = stageObject->AddComponent<StageManager>(settings, slugTemplate, atlas);
    stage->stageUI = ui;
    stage->raceCamera = raceCamera;
    container = engine::GameObject::Create("Slugs");
  }

  void Play(const std::vector<PlayerDataRef>& players, const SimulationData& data,
            std::vector<BaseEnemy*> enemies = {}, MatchType type = MatchType::Local) {
    playback = stage->StartCoroutine(stage->ShowRace(players, std::move(enemies), container->transform(), data, type));
  }

  // Frames of dt until `done` after a frame; false when it never came.
  bool RunUntil(const std::function<bool()>& done, float dt = 1.0f / 60.0f, int maxFrames = 20000) {
    return runtime.RunUntil(done, dt, maxFrames);
  }
};

}  // namespace slugrace::testing
