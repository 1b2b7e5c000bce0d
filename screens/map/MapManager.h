#pragma once
// The controller of the scene "Map": at its start it puts four random slugs at random spawn
// points and hands drawn paths to them; every frame it rebuilds a batch of slime trails; it
// opens a race building's panel and starts that building's race as a single-player match.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "model/BotArchive.h"
#include "model/RaceMatch.h"
#include "screens/map/BuildingDetailCanvas.h"
#include "screens/map/MapContent.h"
#include "screens/map/MapInputManager.h"
#include "screens/map/MapSlug.h"
#include "screens/map/MapWorld.h"

namespace slugrace {

class MapManager : public engine::Component {
 public:
  static constexpr int kSlugCount = 4;

  MapManager(MapWorldRef world, MapSceneContent content);
  ~MapManager() override;

  MapInputManager* mapInputManager = nullptr;
  BuildingDetailCanvas* buildingDetailCanvas = nullptr;
  std::vector<engine::Vector2> spawnPoints;
  engine::Transform* slugsContainer = nullptr;
  std::vector<SlugControllerMap*> movingSlugs;
  std::vector<MapSlug*> slugs;

  // The match of a race building's race with the slug shown on its panel: the player first,
  // then the race's bots in order, each running its recorded trace with the slug in it.
  static std::shared_ptr<RaceMatch> MakeRaceMatch(const SinglePlayerRaceData& raceData, const SlugControllerMap& slug);
  void StartRace(const SinglePlayerRaceData& raceData, SlugControllerMap* slug);
  void ShowRaceBuildingPreview(const SinglePlayerRaceData& raceData, const std::string& raceName,
                               const std::vector<SlugControllerMap*>& slugs);
  const MapWorldRef& world() const { return world_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void OnValidSlugPathAquired(SlugControllerMap* slug, std::shared_ptr<PlayerTraceInput> path);

  MapWorldRef world_;
  MapSceneContent content_;
  engine::EventSubscription pathSubscription_;
};

}  // namespace slugrace
