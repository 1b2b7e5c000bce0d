/*
 * Fills the map with slugs at the start, then links the touch input, the slugs, the building panel
 * and the race. A drawn path arrives through the input manager's event and goes straight to the
 * slug's controller, while a start request becomes a match that is handed to the GameManager. The
 * input manager, the panel and the slug container are plain pointers filled in from outside, and
 * Start reads them, so they belong in place before it runs.
 */
#include "screens/map/MapManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"
#include "shell/GameManager.h"

namespace slugrace {

using engine::Vector2;

// The spawn points are copied before the content is moved from. This holds because members are
// initialised in declaration order and spawnPoints is declared ahead of content_.
MapManager::MapManager(MapWorldRef world, MapSceneContent content)
    : spawnPoints(content.spawnPoints), world_(std::move(world)), content_(std::move(content)) {}

MapManager::~MapManager() = default;

void MapManager::Start() {
  if (buildingDetailCanvas) buildingDetailCanvas->Hide();
  if (GameManager* gm = GameManager::Instance()) gm->EndTransition(nullptr, 0.0f);
  if (RhythmManager* music = RhythmManager::Instance()) music->PlayMenuMusic(true, 0.0f);

  // With no spawn points the loop ends at once and the map has no slugs, which also keeps the
  // index below from reaching into an empty list.
  for (int i = 0; i < kSlugCount && !spawnPoints.empty(); ++i) {
    const Vector2 spawn =
        spawnPoints[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(spawnPoints.size())))];
    auto data = std::make_shared<SlugData>(true);
    engine::GameObject* object = engine::GameObject::Create("MapSlug", slugsContainer);
    auto* slug = object->AddComponent<MapSlug>(world_, object->transform());
    const engine::Color color = GameData::IsLoaded() ? GameData::GetColor(engine::Random::Range(1, 5))
                                                     : engine::Color::white();
    // Spreads slugs that drew the same spawn point: from (5, 3), offsets of -1.5 and 0.5 put the
    // slug at (3.5, 3.5).
    const float dx = engine::Random::Range(-2.0f, 2.0f);
    const float dy = engine::Random::Range(-2.0f, 2.0f);
    // The slug answers to its own name on the panel and in the race.
    slug->controller().InitMapSlug(data, color, data->slugName.empty() ? "MapSlug" : data->slugName,
                                   spawn + Vector2{dx, dy});
    slugs.push_back(slug);
  }

  if (mapInputManager) {
    mapInputManager->inputState = MapInputState::Ready;
    pathSubscription_ = mapInputManager->OnValidSlugPathAquired.Subscribe(
        [this](SlugControllerMap* slug, std::shared_ptr<PlayerTraceInput> path) { OnValidSlugPathAquired(slug, path); });
  }
}

// The handler captures this, so the subscription must end before the manager goes away.
void MapManager::OnDisable() { pathSubscription_.Reset(); }

void MapManager::OnValidSlugPathAquired(SlugControllerMap* slug, std::shared_ptr<PlayerTraceInput> path) {
  if (!slug || !path) return;
  slug->SetSlugPath(*path);
  // A slug given a second path is already listed, so it is not added again.
  if (std::find(movingSlugs.begin(), movingSlugs.end(), slug) == movingSlugs.end()) movingSlugs.push_back(slug);
}

void MapManager::Update() { world_->trails.UpdateTrails(); }

void MapManager::ShowRaceBuildingPreview(const SinglePlayerRaceData& raceData, const std::string& raceName,
                                         const std::vector<SlugControllerMap*>& inside) {
  if (buildingDetailCanvas) buildingDetailCanvas->ShowDetails(raceData, raceName, inside);
}

std::shared_ptr<RaceMatch> MapManager::MakeRaceMatch(const SinglePlayerRaceData& raceData,
                                                     const SlugControllerMap& slug) {
  MRound round;
  round.map_id = raceData.levelID;
  round.map_seed = engine::Random::Range(0, 2147483647);

  std::vector<PlayerDataRef> players;
  auto player = std::make_shared<PlayerData>(0, 0, slug.Name(), 0, 0, false);
  players.push_back(player);
  std::vector<PlayerDataRef> bots;
  for (std::size_t i = 0; i < raceData.raceBots.size(); ++i) {
    const RaceBot& rb = raceData.raceBots[i];
    // A bot without a profile takes its place in the list plus one as id, as 0 belongs to the
    // player: the third entry gets id 3 but index 2.
    const int id = rb.bot ? rb.bot->botID : static_cast<int>(i) + 1;
    auto bot = std::make_shared<PlayerData>(id, id, rb.bot ? rb.bot->botName : "BOT", static_cast<int>(i), 0, true);
    players.push_back(bot);
    bots.push_back(bot);
  }
  auto match = std::make_shared<RaceMatch>(players, std::vector<MRound>{round}, 3, false, false);
  // The match gave everyone fresh match data; now the slugs go in: the player's own, and each
  // bot's decoded from its trace, which it runs this round.
  player->AssignSlugData(slug.GetSkin() ? slug.GetSkin() : std::make_shared<SlugData>(true));
  for (std::size_t i = 0; i < bots.size(); ++i) {
    const RaceBot& rb = raceData.raceBots[i];
    // A trace that fails to decode is only logged, and the bot stays in the match.
    if (!bots[i]->CreateUserRoundData(rb.raceSerializedInput, false))
      engine::Log::Warning("MAP RACE BOT " + bots[i]->playerName + " HAS NO VALID TRACE");
    if (rb.bot && GameData::IsLoaded())
      if (SlugDataRef s = bots[i]->AssignedSlugData()) s->slugColor = GameData::GetColor(rb.bot->colorID);
  }
  return match;
}

void MapManager::StartRace(const SinglePlayerRaceData& raceData, SlugControllerMap* slug) {
  if (!slug) return;
  std::shared_ptr<RaceMatch> match = MakeRaceMatch(raceData, *slug);
  // Without a GameManager the finished match is simply dropped.
  if (GameManager* gm = GameManager::Instance()) gm->SetSinglePlayerMatchAndPlay(match);
}

}  // namespace slugrace
