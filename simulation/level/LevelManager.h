#pragma once
// Builds a race level from a level file and a round's seeds: the track collider (the track
// outline minus the dirt), the merged water, the start, finish and checkpoint areas, the
// obstacles and triggers, what the spawner groups draw (decorations, decor characters,
// enemies, dirt and puddles), and in every match but a local one the coins.
//
// The build is deterministic: the engine's global generator is re-seeded with the map seed
// and a subtractive generator is seeded with the coin seed, and every draw happens in a
// fixed order (the groups in list order with the draws of what they create, the coins'
// animation offsets, the dirt kinds from the last spawned to the first, then the puddle
// kinds likewise), so every device of a match builds the same level.
//
// What is to be drawn is a flat list of LevelObjects with their world placement, pictures
// and sorting; the playback stage turns it into sprites.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/collide/PhysicsWorld2D.h"
#include "engine/math/Affine2.h"
#include "engine/math/Random.h"
#include "model/GameSettings.h"
#include "model/MData.h"
#include "model/MLevel.h"
#include "model/MapInfo.h"
#include "simulation/BaseEnemy.h"
#include "simulation/Coin.h"
#include "simulation/level/LevelObjects.h"
#include "simulation/level/LevelTemplates.h"
#include "simulation/level/SpawnGroups.h"

namespace slugrace {

struct LevelObject {
  enum class Kind {
    Container, Track, Decoration, Character, Holder, Dirt, Puddle, Dummy, Obstacle, StartArea, EndArea, CheckPoint,
    Trigger, Coin, Enemy
  };
  std::string name;
  Kind kind = Kind::Decoration;
  int parent = -1;  // index in the object list; -1 for the level's root
  engine::Affine2 local;  // relative to the parent
  engine::Affine2 world;  // kept up to date by the builder
  bool activeSelf = true;
  bool destroyed = false;
  bool taken = false;  // a coin whose take effect plays until it is destroyed
  SpriteRef sprite;
  std::array<SpriteRef, 4> frames;
  std::string sortingLayer = "Default";
  int sortingOrder = 0;
  int animationOffset = 0;
  int typeId = 0;   // dirt or puddle kind, obstacle ID
  int enemyId = 0;  // for the object that carries an enemy
  // Components of a decoration.
  std::optional<CharacterSpec> character;
  std::optional<DirtSpec> dirt;
  std::optional<PuddleSpec> puddle;
  std::optional<RandomizedAlternatives> spawnerAlternatives;
  const EnemySpec* enemy = nullptr;
};

// An area the drawing input must touch: its object and its collider for point tests.
struct MClickable {
  int object = -1;
  engine::ColliderId colliderClickable = 0;
  bool secondaryInteractionActive = true;
};

// The areas the drawing input reads; the builder's own lists.
struct LevelTrackAreas {
  const std::vector<MClickable>* checkPoints = nullptr;
  const std::vector<MClickable>* startAreas = nullptr;
  const std::vector<MClickable>* endAreas = nullptr;
  int mapID = 0;
};

class LevelManager {
 public:
  // Colliders go into world (configure its layer matrix with SimLayers::ConfigureRaceWorld),
  // which must outlive the manager; the dirt and puddle catalogues come from content.
  LevelManager(engine::PhysicsWorld2D& world, const GameSettings& settings, const MData& content);
  ~LevelManager();
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;

  // Once per manager. randomizeCoin: the match is not a local one.
  void BuildLevel(const MLevel& levelLoaded, const MapInfo& mapInfo, bool randomizeCoin, float levelScale = 1.0f);

  void ShowObstaclePattern(bool show) { obstaclePatternShown = show; }
  LevelTrackAreas GetInputTrackData(const MLevel* levelToPlay = nullptr) const;
  void StartSimulation();
  void StartRace();
  const std::vector<BaseEnemy*>& GetEnemies() const { return enemies; }
  std::vector<Coin*> Coins() const;
  void ShowCoins();
  // Removes the coin from the list at once; its picture goes at once, or after its take effect
  // (0.5 s, UpdateCoinRemovals) with sound.
  void RemoveCoinByID(int coinID, bool playSound);
  void UpdateCoinRemovals(float deltaTime);

  // Starts the move of a TriggerMovement obstacle (nothing in a race calls it), and carries
  // the running moves on by scaled frame time, colliders included.
  void TriggerObstacle(std::size_t obstacleIndex);
  void UpdateObstacles(float deltaTime);

  // A text of everything a build decides, for comparing two builds.
  std::string CanonicalDump() const;

  // ---- what the build made ----
  int levelSeed = 0;
  int coinsSeed = 0;
  bool useTransformOffset = false;
  engine::Vector2 transformOffset;  // the builder's position, used when useTransformOffset is set
  float collectableGridCellSize = 0.6f;
  float collectableGridRandomMaxOffset = 0.1f;
  bool hasCoins = false;
  bool obstaclePatternShown = true;
  std::vector<std::vector<bool>> collectableGrid;  // [column][row]
  std::vector<engine::Vector2> collectableGridSpawnablePositions;
  int nextEnemyId = 100;

  std::vector<LevelObject> objects;
  std::vector<MClickable> startAreas, endAreas, checkpoints;
  std::vector<MSerializedObstacleObject> obstacles;
  std::vector<MSerializedTransformObject> triggers;
  std::vector<int> characters;    // objects carrying a CharacterObject
  std::vector<BaseEnemy*> enemies;
  std::vector<int> enemyObjects;
  std::vector<IEnemyCharacter*> iEnemies;  // frame-timed enemies; nothing fills it
  engine::ColliderId trackCollider = 0;
  engine::ColliderId waterCollider = 0;
  int trackObject = -1;

  const engine::Paths& TrackPaths() const;
  engine::Paths WaterPaths() const;

 private:
  int CreateObject(LevelObject object);
  int Instantiate(const DecorNode& node, int parent);
  void SetActiveTree(int object, bool active);
  void UpdateWorld(int object);
  bool ActiveInHierarchy(int object) const;
  void SpawnObject(const SpawnableAlternativesSelection& selection, int parent, std::vector<int>& spawned);
  int FindEnemyCarrier(int object) const;
  void MakeEnemy(int object);
  void ForceValues(int object, short sortingOrder, short animOffset);
  void DestroyChildren(int object);

  MClickable MakeArea(const PieceTemplate& piece, LevelObject::Kind kind, const char* name, engine::Vector2 position);
  void CreateCollectablesGrid(const MLevel& level, float levelScale);
  void RandomlyInsertCoinsOnGrid(engine::SystemRandom& generator, int coinNum);

  const CatalogBaseAssetWithSize* DirtEntry(int id) const;
  const CatalogBaseAssetWithOutline* PuddleEntry(int id) const;
  void ApplyDirtType(LevelObject& object);
  void ApplyPuddleType(LevelObject& object);
  void RandomizeUsingSize(LevelObject& object);
  void RandomizePuddle(LevelObject& object);
  void SpawnDirt(const std::vector<MSerializedTransform>& dirtToSpawnList, const std::vector<int>& dirtSpawned,
                 float levelScale);
  std::optional<engine::Path> SpawnDirtElement(int dirtID, const engine::Affine2& placement);
  void ApplyMask(const engine::Paths& clips);
  void SpawnPuddles(const std::vector<int>& puddleSpawned);
  struct HeldPiece {
    engine::ColliderId collider;
    engine::Affine2 placement;
  };
  void ClipPuddlesMask(std::vector<HeldPiece>& held);

  engine::PhysicsWorld2D& world_;
  const GameSettings& settings_;
  const MData& content_;
  bool built_ = false;
  std::vector<std::unique_ptr<BaseEnemy>> ownedEnemies_;
  std::vector<std::unique_ptr<Coin>> coinsList_;
  std::vector<int> coinObjects_;
  struct PendingRemoval {
    int object;
    float timeLeft;
  };
  std::vector<PendingRemoval> pendingRemovals_;
  std::vector<engine::ColliderId> pieceColliders_;
  engine::Paths trackPaths_;
};

}  // namespace slugrace
