/*
 * Registers the builder of the map scene and the scenes its races need, and scripts a touch that
 * walks a slug into a building. The builder makes one shared MapWorld first and passes it to the
 * manager, the buildings, the panel and the input, so that they all meet in the same physics. It
 * then connects these objects through pointers and callbacks. Missing content or pictures don't
 * stop the build: a fallback content and the map size from the content stand in for them.
 */
#include "screens/map/MapScene.h"

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasComponent.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"
#include "race/SlugRaceView.h"
#include "race/widgets/BeatWidgets.h"
#include "race/results/ResultManager.h"
#include "race/round/LevelView.h"
#include "race/round/RaceManager.h"
#include "race/round/RaceScene.h"
#include "race/round/RaceScreenUI.h"
#include "screens/dev/RaceTester.h"
#include "screens/map/MapBuilding.h"
#include "screens/map/MapHiddenElement.h"
#include "screens/map/MapManager.h"
#include "simulation/SimLayers.h"

namespace slugrace {

using engine::Vector2;

namespace {

// Keeps the map's canvas the size of the screen and owns the obstacles' colliders.
class MapSceneRoot : public engine::Component {
 public:
  explicit MapSceneRoot(MapWorldRef world) : world_(std::move(world)) {}
  // The obstacles are added straight to the physics world and belong to no component of their own,
  // so they are removed here by id. The world reference held by this object keeps the physics
  // alive until then.
  ~MapSceneRoot() override {
    for (engine::ColliderId id : obstacles) world_->physics.Remove(id);
  }
  std::vector<engine::CanvasComponent*> canvases;
  std::vector<engine::ColliderId> obstacles;

 protected:
  // Reads the screen size anew every frame, so the canvases follow a resized or rotated screen.
  void LateUpdate() override {
    for (engine::CanvasComponent* c : canvases) c->canvas.SetScreenSize(engine::Screen::width(), engine::Screen::height());
  }

 private:
  MapWorldRef world_;
};

// The fallback keeps one spawn point at the origin because MapManager makes no slugs from an empty
// list.
MapSceneContent LoadContentOrDefault() {
  std::string error;
  if (std::optional<MapSceneContent> c = MapSceneContent::Load(&error)) return *c;
  engine::Log::Error("MAP CONTENT NOT LOADED: " + error);
  MapSceneContent fallback;
  fallback.spawnPoints = {{0.0f, 0.0f}};
  return fallback;
}

void BuildMapScene(const MapSceneOptions& options) {
  MapSceneContent content = LoadContentOrDefault();
  // Static because the world receives a reference to the settings, and a local would be gone once
  // the builder returns.
  static const GameSettings defaults;
  const GameSettings& settings = GameData::IsLoaded() ? GameData::Settings() : defaults;
  auto world = std::make_shared<MapWorld>(settings, options.atlas);
  world->renderer = options.renderer;
  EnsureSlugSortingLayers();

  engine::GameObject* rootObject = engine::GameObject::Create("MapScene");
  auto* root = rootObject->AddComponent<MapSceneRoot>(world);
  // Music and the beat for the buildings when the flow object has no music player.
  if (!RhythmManager::Instance() && GameData::IsLoaded()) {
    // The condition above has already made sure that the game data is loaded, so its settings can
    // be read directly.
    auto* rhythm = rootObject->AddComponent<RhythmManager>(GameData::Settings());
    rhythm->UseShippedMusicTempos();
  }

  engine::GameObject* camObject = engine::GameObject::Create("MapCamera");
  camObject->SetTag("MainCamera");
  auto* cam = camObject->AddComponent<engine::CameraComponent>();
  // A half-height of 9.5 shows 19 units from top to bottom. It lies between the input manager's
  // limits of 5.4 and 10.8, so the first view is one that pinching can also reach.
  cam->camera.orthographicSize = 9.5f;
  cam->camera.backgroundColor = {0.36f, 0.62f, 0.3f, 1.0f};
  camObject->transform()->SetPosition({content.cameraStart.x, content.cameraStart.y, -10.0f});

  engine::GameObject* mapObject = engine::GameObject::Create("MapPicture");
  auto* mapPicture = mapObject->AddComponent<engine::SpriteRenderer>();
  mapPicture->sprite = ResolveSprite(options.atlas, content.mapPicture);
  mapPicture->sortingOrder = -100;
  // The picture decides the size of the map, and the size in the content counts only when the
  // picture can't be resolved, as without an atlas. The camera limits below come from this value.
  const Vector2 mapSize = mapPicture->sprite.valid() ? mapPicture->sprite.size() : content.mapSize;

  for (const MapObstacleContent& o : content.obstacles) {
    engine::ColliderDesc d;
    d.shape = engine::ColliderShape::Circle(o.radius);
    d.layer = SimLayers::Get().Obstacle;
    d.isTrigger = false;
    // A circle is placed by its transform, unlike the outlines below, whose points are used as
    // they are.
    d.transform = engine::Affine2::Translation(o.position);
    root->obstacles.push_back(world->physics.Add(std::move(d)));
  }
  for (const MapObstacleOutlineContent& o : content.obstacleOutlines) {
    // Fewer than three points enclose no area, so such an outline is left out.
    if (o.points.size() < 3) continue;
    engine::ColliderDesc d;
    d.shape = engine::ColliderShape::Region(engine::Paths{o.points});
    d.layer = SimLayers::Get().Obstacle;
    d.isTrigger = false;
    root->obstacles.push_back(world->physics.Add(std::move(d)));
  }

  // The building slots under the race panel.
  auto* canvas = engine::GameObject::Create("MapCanvas")->AddComponent<engine::CanvasComponent>();
  auto* panelCanvas = engine::GameObject::Create("RacePanelCanvas")->AddComponent<engine::CanvasComponent>();
  panelCanvas->canvas.sortingOrder = 10;
  for (engine::CanvasComponent* c : {canvas, panelCanvas}) {
    // The canvases get their size now as well as in LateUpdate, so that what is built on them
    // below doesn't start from an unset size.
    c->canvas.SetScreenSize(engine::Screen::width(), engine::Screen::height());
    root->canvases.push_back(c);
  }
  auto* panelRoot = panelCanvas->canvas.Add<engine::Widget>("RacePanelRoot");
  panelRoot->rect.Stretch();

  engine::GameObject* managerObject = engine::GameObject::Create("MapManager");
  auto* manager = managerObject->AddComponent<MapManager>(world, content);
  engine::GameObject* slugsObject = engine::GameObject::Create("Slugs");
  manager->slugsContainer = slugsObject->transform();

  auto* panel = new BuildingDetailCanvas(*panelRoot, world);
  // The panel lives as long as the manager's object.
  struct PanelOwner : engine::Component {
    explicit PanelOwner(BuildingDetailCanvas* p) : panel(p) {}
    std::unique_ptr<BuildingDetailCanvas> panel;
  };
  // From here the owner component deletes the panel, and the raw pointers to it used below are
  // only borrowed.
  managerObject->AddComponent<PanelOwner>(panel);
  // The race's and the slug's names bounce to the beat.
  for (engine::Text* text : {panel->raceNameText, panel->slugName}) {
    auto* bounce = managerObject->AddComponent<FontAnimationBounceLocalized>();
    bounce->animatedText = text;
    bounce->SetSize(text->style.fontSize);
  }
  manager->buildingDetailCanvas = panel;
  // The callbacks hold a checked reference instead of a raw pointer, so a call that comes after
  // the manager is destroyed does nothing.
  engine::Ref<MapManager> managerRef(manager);
  panel->onStartRace = [managerRef](const SinglePlayerRaceData& race, SlugControllerMap* slug) {
    if (MapManager* m = managerRef.get()) m->StartRace(race, slug);
  };

  for (const MapBuildingContent& b : content.buildings) {
    engine::GameObject* object = engine::GameObject::Create("Building " + b.name);
    // A building with a race also gets the callback that opens the panel, and the others are plain
    // buildings.
    if (b.race) {
      object->AddComponent<MapRaceDojo>(
          world, b, &canvas->canvas, cam,
          [managerRef](const SinglePlayerRaceData& race, const std::string& name,
                       const std::vector<SlugControllerMap*>& inside) {
            if (MapManager* m = managerRef.get()) m->ShowRaceBuildingPreview(race, name, inside);
          });
    } else {
      object->AddComponent<MapBuilding>(world, b, &canvas->canvas, cam);
    }
  }
  for (const MapHiddenElementContent& h : content.hiddenElements)
    engine::GameObject::Create("HiddenElement")->AddComponent<MapHiddenElement>(world, h);

  engine::GameObject* inputObject = engine::GameObject::Create("MapInput");
  auto* input = inputObject->AddComponent<MapInputManager>(world);
  input->mainCamera = cam;
  // The map is centred on the origin: a size of 40 by 30 gives limits of -20 to 20 and -15 to 15.
  input->SetMapBounds(-mapSize * 0.5f, mapSize * 0.5f);
  // The input compares layers as bit masks, so the layer numbers are turned into bits.
  input->mapTargets = engine::LayerBit(SimLayers::Get().MapTarget);
  input->obstacleArea = engine::LayerBit(SimLayers::Get().Obstacle);
  input->hitMarkerTemplate = ResolveSprite(options.atlas, "art/ui/icons/close.png");
  engine::GameObject* trailObject = engine::GameObject::Create("FingerTrail");
  auto* trail = trailObject->AddComponent<engine::TrailRenderer>();
  trail->SetSortingLayerName("OverSlugs");
  trail->time = 0.6f;
  trail->style.startWidth = 0.25f;
  trail->style.endWidth = 0.05f;
  // Starts switched off, since the trail belongs under the finger only while a path is being
  // drawn.
  trail->emitting = false;
  input->mouseTrail = trail;
  // Has to be set before the manager's Start, which subscribes to drawn paths only when the input
  // is there.
  manager->mapInputManager = input;
  // Comes after the camera and the map bounds are set, as the clamp works on both.
  input->ClampCamera();

  if (options.openDeveloperScreens) {
    auto* gear = canvas->canvas.Add<engine::Button>("DeveloperScreens");
    gear->rect.AnchorAt({1, 1}, {-16, -16}, {72, 72});
    gear->sprite = ResolveSprite(options.atlas, "art/ui/icons/settings.png");
    gear->preserveAspect = true;
    gear->onClick.Add(options.openDeveloperScreens);
  }
}

}  // namespace

// The screen points are worked out once, at the call, so the script fits only as long as the
// camera and the slug stay where they are until the press.
engine::TouchScript WalkFirstSlugIntoRaceBuilding(float startTime) {
  MapManager* map = engine::FindObjectOfType<MapManager>();
  MapRaceDojo* dojo = engine::FindObjectOfType<MapRaceDojo>();
  if (!map || !dojo || map->slugs.empty() || !map->mapInputManager || !map->mapInputManager->mainCamera) return {};
  const engine::Camera& cam = map->mapInputManager->mainCamera->camera;
  const Vector2 from = cam.WorldToScreen(map->slugs.front()->Position());
  const Vector2 to = cam.WorldToScreen(dojo->Position());
  // With the threshold at 0.8 the finger rests for 1.0 second. For a start time of 2 the press
  // comes at 2.0, the stroke begins at 3.0 and ends at 3.6. Moving before the threshold would pan
  // the camera instead of drawing.
  const float hold = map->mapInputManager->selectSlugThresholdTime + 0.2f;
  std::vector<engine::ScriptedTouch> script{{startTime, engine::TouchPhase::Began, from}};
  auto stroke = engine::TouchScript::Stroke(from, to, startTime + hold, 0.6f, 1.0f / 60.0f);
  // The stroke's own press is already down.
  stroke.erase(stroke.begin());
  script.insert(script.end(), stroke.begin(), stroke.end());
  return engine::TouchScript(std::move(script));
}

void RegisterMapScene(MapSceneOptions options) {
  // The options are captured by value because the builder runs later, when the scene is loaded.
  // The atlas and renderer in them are still plain pointers and must outlive the registration.
  engine::SceneManager::Register("Map", [options](engine::Scene) { BuildMapScene(options); });
}

void RegisterMapRaceScenes(const engine::SpriteAtlas* atlas, engine::Renderer* renderer) {
  // Only "Race" is checked, and it stands for the whole set: if it is registered, nothing is
  // added.
  if (engine::SceneManager::IsRegistered("Race")) return;
  RegisterPlayScenes(atlas, renderer, [](RaceManager& race) { race.gameObject()->AddComponent<RaceTester>(race); });
}

}  // namespace slugrace
