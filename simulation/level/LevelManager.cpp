/*
 * Builds a level from its data and two seeds, then switches it through simulation and race.
 * BuildLevel fills a flat list of objects that refer to their parents by index, parents first, and
 * adds matching colliders to the physics world. Its steps must keep their order: coins are placed
 * against the uncut track, and dirt is cut out and puddles are merged after the spawners have run.
 * Random draws come in sequence from seeded generators, so adding a draw changes the level a seed
 * gives. Removed objects are marked destroyed and stay listed, which keeps indices valid.
 */
#include "simulation/level/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/geometry/Clipping.h"
#include "engine/geometry/Polygon.h"
#include "engine/geometry/Triangulate.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "simulation/SimLayers.h"
#include "simulation/enemies/Chameleon_Enemy.h"
#include "simulation/enemies/Mole_Enemy.h"

namespace slugrace {

using engine::Affine2;
using engine::Path;
using engine::Paths;
using engine::Vector2;
using engine::Vector3;

namespace {

// An upper limit: fewer coins are placed when the grid runs out of free points.
constexpr int kCoinCount = 10;

// cos and sin of an angle in degrees, exact at the quarter turns level authors use.
void CosSin(float degrees, float& c, float& s) {
  const float turns = degrees / 90.0f;
  if (turns == std::floor(turns)) {
    // The second modulo brings negative turns into 0 to 3. For -90 degrees, turns is -1, the
    // remainder is -1, and q becomes 3, which reads cos 0 and sin -1 from the tables.
    const int q = ((static_cast<int>(turns) % 4) + 4) % 4;
    static const float kC[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    static const float kS[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    c = kC[q];
    s = kS[q];
    return;
  }
  const float r = degrees * engine::Mathf::Deg2Rad;
  c = std::cos(r);
  s = std::sin(r);
}

// The plane part of translate × rotate (Euler angles, z then x then y) × scale (x, y, 0):
// a turn of 180° about x or y mirrors the picture.
Affine2 Placement(Vector2 position, Vector3 euler, Vector2 scale) {
  float cx, sx, cy, sy, cz, sz;
  CosSin(euler.x, cx, sx);
  CosSin(euler.y, cy, sy);
  CosSin(euler.z, cz, sz);
  Affine2 m;
  // Scale is applied before rotation, so scale.x goes into a and c, and scale.y into b and d. With
  // z = 90 and scale (2, 1) the result is a = 0, b = -1, c = 2, d = 0: the picture's x axis points
  // up and is twice as long.
  m.a = (cy * cz + sy * sx * sz) * scale.x;
  m.b = (-cy * sz + sy * sx * cz) * scale.y;
  m.c = (cx * sz) * scale.x;
  m.d = (cx * cz) * scale.y;
  m.tx = position.x;
  m.ty = position.y;
  return m;
}

Path Placed(const std::vector<Vector2>& outline, const Affine2& map) {
  Path p = engine::Transformed(Path(outline.begin(), outline.end()), map);
  // A mirroring placement turns the outline round; the positive fill rule needs it counter-clockwise.
  if (engine::SignedArea(p) < 0.0f) engine::Reverse(p);
  return p;
}

// These names go into CanonicalDump, so changing one changes the dump of an otherwise equal level.
// A value outside the enum gives "?".
const char* KindName(LevelObject::Kind k) {
  switch (k) {
    case LevelObject::Kind::Container: return "Container";
    case LevelObject::Kind::Track: return "Track";
    case LevelObject::Kind::Decoration: return "Decoration";
    case LevelObject::Kind::Character: return "Character";
    case LevelObject::Kind::Holder: return "Holder";
    case LevelObject::Kind::Dirt: return "Dirt";
    case LevelObject::Kind::Puddle: return "Puddle";
    case LevelObject::Kind::Dummy: return "Dummy";
    case LevelObject::Kind::Obstacle: return "Obstacle";
    case LevelObject::Kind::StartArea: return "StartArea";
    case LevelObject::Kind::EndArea: return "EndArea";
    case LevelObject::Kind::CheckPoint: return "CheckPoint";
    case LevelObject::Kind::Trigger: return "Trigger";
    case LevelObject::Kind::Coin: return "Coin";
    case LevelObject::Kind::Enemy: return "Enemy";
  }
  return "?";
}

// Exact text of a float, so that two dumps differ exactly when the values do.
std::string F(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
  return buf;
}

engine::ColliderShape PieceShape(const PieceTemplate& piece) {
  return piece.shape == PieceTemplate::Shape::Circle ? engine::ColliderShape::Circle(piece.radius)
                                                     : engine::ColliderShape::Box(piece.size);
}

}  // namespace

LevelManager::LevelManager(engine::PhysicsWorld2D& world, const GameSettings& settings, const MData& content)
    : world_(world), settings_(settings), content_(content) {}

LevelManager::~LevelManager() {
  // Coins and enemies were handed the world when they were made, so they go first, while the world
  // and the object list still exist. What follows are the colliders this class added itself. The
  // world has to outlive the manager for these calls.
  coinsList_.clear();
  ownedEnemies_.clear();
  auto remove = [this](engine::ColliderId id) {
    // Id 0 stands for no collider, for example on a trigger whose outline has fewer than three
    // points.
    if (id) world_.Remove(id);
  };
  for (const auto& a : startAreas) remove(a.colliderClickable);
  for (const auto& a : endAreas) remove(a.colliderClickable);
  for (const auto& a : checkpoints) remove(a.colliderClickable);
  for (const auto& o : obstacles) remove(o.collider);
  for (const auto& t : triggers) remove(t.collider);
  for (engine::ColliderId id : pieceColliders_) remove(id);
  remove(trackCollider);
  remove(waterCollider);
}

// ---- objects ----

int LevelManager::CreateObject(LevelObject object) {
  // The parent must already be in the list, because UpdateWorld reads its world placement. Callers
  // keep the returned index and fetch the object again after a further creation, since growing a
  // vector may move its elements and leave old references dangling.
  objects.push_back(std::move(object));
  const int index = static_cast<int>(objects.size()) - 1;
  UpdateWorld(index);
  return index;
}

void LevelManager::UpdateWorld(int index) {
  LevelObject& o = objects[static_cast<std::size_t>(index)];
  // A negative parent marks a root, whose local placement is its world placement. The parent's
  // world value must be current, so the update works downwards from the changed object.
  o.world = o.parent < 0 ? o.local : objects[static_cast<std::size_t>(o.parent)].world * o.local;
  // Children have higher indices than their parent, so the search starts just behind it. Each
  // child found updates its own children in turn, which carries a change down the whole subtree.
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < objects.size(); ++i)
    if (objects[i].parent == index) UpdateWorld(static_cast<int>(i));
}

bool LevelManager::ActiveInHierarchy(int index) const {
  // An object counts as active when it and its whole chain of parents are switched on; the walk
  // ends at a root's parent of -1.
  for (int i = index; i >= 0; i = objects[static_cast<std::size_t>(i)].parent)
    if (!objects[static_cast<std::size_t>(i)].activeSelf) return false;
  return true;
}

// Sets the object's own flag alone. Descendants keep theirs, and the effect on the tree comes from
// ActiveInHierarchy looking upwards, so switching a parent back on restores the earlier picture.
void LevelManager::SetActiveTree(int index, bool active) { objects[static_cast<std::size_t>(index)].activeSelf = active; }

int LevelManager::Instantiate(const DecorNode& node, int parent) {
  LevelObject o;
  o.name = node.name;
  // The first match decides, so a node with both an enemy and dirt is an Enemy. The dirt and
  // puddle data are still copied below, and BuildLevel sorts its finds by those data, not by this
  // kind.
  o.kind = node.enemy                 ? LevelObject::Kind::Enemy
           : node.spawnerAlternatives ? LevelObject::Kind::Holder
           : node.character           ? LevelObject::Kind::Character
           : node.dirt                ? LevelObject::Kind::Dirt
           : node.puddle              ? LevelObject::Kind::Puddle
                                      : LevelObject::Kind::Decoration;
  o.parent = parent;
  o.local = Placement(node.localPosition, {0.0f, 0.0f, node.localRotation}, node.localScale);
  o.activeSelf = node.active;
  o.sprite = node.sprite;
  o.frames = node.frames;
  o.sortingLayer = node.sortingLayer;
  o.sortingOrder = node.sortingOrder;
  o.character = node.character;
  o.dirt = node.dirt;
  o.puddle = node.puddle;
  o.spawnerAlternatives = node.spawnerAlternatives;
  // This points into the template and is not a copy, so the template must stay in place until
  // MakeEnemy has read it.
  o.enemy = node.enemy ? &*node.enemy : nullptr;
  const int index = CreateObject(std::move(o));
  LevelObject& created = objects[static_cast<std::size_t>(index)];
  // The template's own type is applied first and stays if no draw is made. A draw advances the
  // shared engine generator, so whether a patch is active here also affects the picks that come
  // after it.
  if (created.dirt) {
    created.typeId = created.dirt->dirtType;
    ApplyDirtType(created);
    // A randomising patch draws its kind when it is enabled, that is now when it is active.
    if (created.dirt->randomized && ActiveInHierarchy(index)) RandomizeUsingSize(created);
  }
  if (objects[static_cast<std::size_t>(index)].puddle) {
    LevelObject& p = objects[static_cast<std::size_t>(index)];
    p.typeId = p.puddle->puddleType;
    ApplyPuddleType(p);
    if (p.puddle->randomized && ActiveInHierarchy(index)) RandomizePuddle(p);
  }
  // Children come after the parent's own draw and directly behind it in the list. This depth-first
  // order fixes both the draw sequence and the index order that the descendant searches rely on.
  for (const DecorNode& child : node.children) Instantiate(child, index);
  return index;
}

void LevelManager::DestroyChildren(int index) {
  // Marks descendants at any depth, but not the object itself. The climb from an entry stops at
  // the first ancestor whose index is not above the given one. With index 4, an entry whose parent
  // is 6 climbs to 6's parent 4 and is marked, while one that climbs to 2 belongs to another tree.
  for (std::size_t i = objects.size(); i-- > static_cast<std::size_t>(index) + 1;) {
    if (objects[i].destroyed) continue;
    int p = objects[i].parent;
    while (p > index) p = objects[static_cast<std::size_t>(p)].parent;
    if (p == index) objects[i].destroyed = true;
  }
}

int LevelManager::FindEnemyCarrier(int index) const {
  // The object itself, then its descendants in creation (depth-first) order.
  if (objects[static_cast<std::size_t>(index)].enemy) return index;
  // The first carrier found is the result, so a spawned object gets at most one enemy however many
  // of its descendants have enemy data. The result is -1 when there is none.
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < objects.size(); ++i) {
    if (objects[i].destroyed) continue;
    int p = objects[i].parent;
    while (p > index) p = objects[static_cast<std::size_t>(p)].parent;
    if (p == index && objects[i].enemy) return static_cast<int>(i);
  }
  return -1;
}

void LevelManager::ForceValues(int index, short sortingOrder, short animOffset) {
  // The character's own picture, or the first one below it.
  int renderer = -1;
  if (!objects[static_cast<std::size_t>(index)].sprite.empty()) renderer = index;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; renderer < 0 && i < objects.size(); ++i) {
    int p = objects[i].parent;
    while (p > index) p = objects[static_cast<std::size_t>(p)].parent;
    if (p == index && !objects[i].destroyed && !objects[i].sprite.empty()) renderer = static_cast<int>(i);
  }
  // A character without a picture anywhere in its tree is left as it is.
  if (renderer < 0) return;
  LevelObject& r = objects[static_cast<std::size_t>(renderer)];
  r.sortingOrder = sortingOrder;
  r.sortingLayer = "OverSlugs";
  // The offset applies to an animated picture, that is one whose first frame is set; a still
  // picture keeps its old offset.
  if (r.frames[0].size()) r.animationOffset = animOffset;
}

void LevelManager::SpawnObject(const SpawnableAlternativesSelection& selection, int parent, std::vector<int>& spawned) {
  const DecorNode* node = LevelTemplates::Find(selection.objectToSpawn);
  // An unknown name costs just this one object: the caller goes on with the next selection.
  if (!node) {
    engine::Log::Error("LEVEL: UNKNOWN TEMPLATE " + selection.objectToSpawn);
    return;
  }
  const int index = Instantiate(*node, parent);
  // The selection's placement replaces the one from the template's root, it is not combined with
  // it. UpdateWorld then has to run before MakeEnemy, which builds the enemy's colliders from the
  // world placement.
  objects[static_cast<std::size_t>(index)].local =
      Placement(selection.localposition, selection.localrotation, selection.localscale);
  UpdateWorld(index);

  if (objects[static_cast<std::size_t>(index)].character) {
    characters.push_back(index);
    ForceValues(index, static_cast<short>(selection.sortingOrder), static_cast<short>(selection.frameAnimOffset));
    // Characters stay switched off while the level is set up; StartSimulation and StartRace turn
    // them on.
    SetActiveTree(index, false);
  }
  if (objects[static_cast<std::size_t>(index)].spawnerAlternatives) {
    // A holder's template children give way to what its group picks. The group is copied first
    // because the recursive calls add objects, which may move the holder's entry while its
    // selections are being spawned.
    DestroyChildren(index);
    RandomizedAlternatives group = *objects[static_cast<std::size_t>(index)].spawnerAlternatives;
    const auto selections = RandomizeGroup(group);
    for (const auto& s : selections) SpawnObject(s, index, spawned);
    objects[static_cast<std::size_t>(index)].spawnerAlternatives.reset();
    // The holder itself is not added to spawned; the recursive calls add what it picked, at
    // whatever depth the holders are nested.
    return;
  }
  spawned.push_back(index);
  const int carrier = FindEnemyCarrier(index);
  if (carrier >= 0) MakeEnemy(carrier);
}

void LevelManager::MakeEnemy(int index) {
  // This reference stays good through the method because nothing here adds to the object list.
  LevelObject& o = objects[static_cast<std::size_t>(index)];
  const EnemySpec& spec = *o.enemy;
  std::unique_ptr<BaseEnemy> enemy;
  if (spec.kind == EnemySpec::Kind::Mole) {
    auto mole = std::make_unique<Mole_Enemy>(&world_, o.world, spec.mole);
    mole->hiddenUnscaledTime = spec.moleHiddenUnscaledTime;
    mole->outsideUnscaledTime = spec.moleOutsideUnscaledTime;
    enemy = std::move(mole);
  } else {
    auto chameleon = std::make_unique<Chameleon_Enemy>(&world_, o.world, spec.chameleon);
    chameleon->tongueAnimationUnscaledTime = spec.tongueAnimationUnscaledTime;
    chameleon->attackChargeUnscaledTime = spec.attackChargeUnscaledTime;
    chameleon->attackHitUnscaledTime = spec.attackHitUnscaledTime;
    chameleon->attackMissUnscaledTime = spec.attackMissUnscaledTime;
    chameleon->recoverUnscaledTime = spec.recoverUnscaledTime;
    chameleon->minSimTimeBetweenAttacks = spec.minSimTimeBetweenAttacks;
    chameleon->simulationTickGameTime = settings_.simulationFixedDeltaTimeTick;
    chameleon->simulationSpeedDivisor = settings_.simulationSpeedDivisor;
    chameleon->raceSpeedDivisor = settings_.raceSpeedDivisor;
    enemy = std::move(chameleon);
  }
  // Ids count up in order of creation, so the same level data and seeds give an enemy the same id.
  // The id is also stored in the object, which links the picture to the enemy.
  enemy->AssignID(nextEnemyId++);
  o.enemyId = enemy->ID();
  // The plain pointer stays valid after the move below: ownership passes to ownedEnemies_, but the
  // enemy does not change its address. enemies and enemyObjects are filled together, so equal
  // positions belong to the same enemy.
  enemies.push_back(enemy.get());
  enemyObjects.push_back(index);
  ownedEnemies_.push_back(std::move(enemy));
}

// ---- build ----

void LevelManager::BuildLevel(const MLevel& level, const MapInfo& mapInfo, bool randomizeCoin, float levelScale) {
  // The build appends to its lists and to the world, so a second run would mix two levels. The
  // flag is set before the work starts, which means that a build that threw cannot be repeated on
  // the same manager either.
  if (built_) throw std::logic_error("a level manager builds one level");
  built_ = true;
  const SimLayers& layers = SimLayers::Get();

  // 1. The seeds.
  levelSeed = mapInfo.mapSeed;
  coinsSeed = mapInfo.coinSeed;
  // Coin cells and offsets have a generator of their own, so another coin seed moves the coins
  // without shifting the picks for dirt and puddles, which come from the engine's generator seeded
  // next.
  engine::SystemRandom coinGenerator(coinsSeed);
  engine::Random::InitState(levelSeed);

  // 2. The track picture.
  {
    LevelObject track;
    track.name = "Track";
    track.kind = LevelObject::Kind::Track;
    track.local = Placement(level.trackPictureCenter * levelScale, {}, level.trackPictureSize * levelScale);
    track.sprite = level.trackFrame1;
    track.frames = {level.trackFrame1, level.trackFrame2, level.trackFrame3, level.trackFrame4};
    track.sortingLayer = "Default";
    track.sortingOrder = -100;
    trackObject = CreateObject(std::move(track));
  }

  // 3. The track collider, outers counter-clockwise and holes clockwise.
  trackPaths_.clear();
  for (const auto& path : level.trackOutline) {
    Path p;
    // The points are scaled here, once, so trackPaths_ is in world units and the collider needs no
    // transform. The paths are kept because the dirt is later cut from them.
    for (Vector2 v : path) p.push_back(v * levelScale);
    trackPaths_.push_back(std::move(p));
  }
  engine::NormaliseOrientation(trackPaths_);
  {
    engine::ColliderDesc desc;
    desc.shape = engine::ColliderShape::Region(trackPaths_);
    desc.layer = layers.Track;
    desc.isTrigger = true;
    trackCollider = world_.Add(std::move(desc));
  }

  // 4. Start and finish areas.
  const Vector2 offset = useTransformOffset ? transformOffset : Vector2{};
  // When the start is also the finish, the first start element becomes the one area and endAreas
  // stays empty. Code that looks for a finish has to cope with that.
  if (level.startIsEnd) {
    if (!level.startElements.empty())
      startAreas.push_back(MakeArea(LevelTemplates::StartArea(), LevelObject::Kind::StartArea, "StartArea",
                                    level.startElements.front().position.xy() * levelScale + offset));
  } else {
    for (const auto& e : level.startElements)
      startAreas.push_back(MakeArea(LevelTemplates::StartArea(), LevelObject::Kind::StartArea, "StartArea",
                                    e.position.xy() * levelScale + offset));
    for (const auto& e : level.endElements)
      endAreas.push_back(MakeArea(LevelTemplates::EndArea(), LevelObject::Kind::EndArea, "EndArea",
                                  e.position.xy() * levelScale + offset));
  }

  // 5. Obstacles.
  const PieceTemplate& obstacleTemplate = LevelTemplates::Obstacle();
  const int templateLayer = engine::LayerMask::NameToLayer(obstacleTemplate.layer);
  for (const MSerializedObstacle& record : level.obstacles) {
    MSerializedObstacleObject ob;
    ob.ID = record.ID;
    ob.position = record.position;
    ob.size = record.size;
    ob.points = record.collderBounds;
    ob.obstacleType = record.obstacleType;
    // An ID without a known kind gives a null pointer here; the obstacle is still built, with an
    // empty mask and no sprite.
    const ObstacleKind* kind = LevelTemplates::FindObstacleKind(record.ID);
    const int layer = LayerMask2Layer(kind ? kind->layerMask : 0u);
    if (layer < 0) {
      engine::Log::Warning("LEVEL: OBSTACLE " + std::to_string(record.ID) +
                           " HAS NO LAYER IN ITS MASK; IT KEEPS THE TEMPLATE LAYER");
      ob.layer = templateLayer;
    } else {
      ob.layer = layer;
    }
    const Vector2 placed = useTransformOffset ? Vector2{} : record.position.xy() * levelScale;
    LevelObject o;
    o.name = "Obstacle";
    o.kind = LevelObject::Kind::Obstacle;
    o.local = Placement(placed, {}, record.size);
    o.sprite = kind ? kind->sprite : SpriteRef{};
    o.sortingOrder = obstacleTemplate.sortingOrder;
    o.typeId = record.ID;
    ob.object = CreateObject(std::move(o));
    // The outline stays in the obstacle's own coordinates, and a record without one gives an empty
    // path. Position and size come in through the transform, which lets UpdateObstacles move the
    // collider later without rebuilding its shape.
    const Path outline = record.collderBounds ? Path(record.collderBounds->begin(), record.collderBounds->end()) : Path{};
    ob.meshTriangles = engine::Triangulate(outline);
    engine::ColliderDesc desc;
    desc.shape = engine::ColliderShape::Region(Paths{outline});
    desc.layer = ob.layer;
    // On the Obstacle layer the collider is solid; on another layer it reports contacts without
    // blocking.
    desc.isTrigger = ob.layer != layers.Obstacle;
    desc.transform = objects[static_cast<std::size_t>(ob.object)].world;
    ob.collider = world_.Add(std::move(desc));
    // Other types are left without a mover, and TriggerObstacle and UpdateObstacles pass over
    // them.
    if (record.obstacleType == ObstacleType::TriggerMovement) {
      ob.mover.emplace();
      if (!ob.mover->DeserializeObstacleData(record.obstacleData))
        engine::Log::Warning("LEVEL: OBSTACLE " + std::to_string(record.ID) + " HAS UNREADABLE MOVEMENT DATA");
    }
    obstacles.push_back(std::move(ob));
  }

  // 6. Checkpoints.
  for (const auto& record : level.checkpoints)
    checkpoints.push_back(MakeArea(LevelTemplates::CheckPoint(), LevelObject::Kind::CheckPoint, "CheckPoint",
                                   record.position.xy() * levelScale + offset));

  // 7. Triggers: they take their record's position as it is.
  for (const auto& record : level.triggers) {
    MSerializedTransformObject t;
    t.ID = record.ID;
    t.position = record.position;
    t.size = record.size;
    t.points = record.collderBounds;
    LevelObject o;
    o.name = "Trigger";
    o.kind = LevelObject::Kind::Trigger;
    o.local = Placement(record.position.xy(), {}, record.size);
    t.object = CreateObject(std::move(o));
    // A region needs three points to enclose an area. With fewer, the trigger keeps its object but
    // has no collider.
    if (record.collderBounds && record.collderBounds->size() >= 3) {
      engine::ColliderDesc desc;
      desc.shape = engine::ColliderShape::Region(
          Paths{Path(record.collderBounds->begin(), record.collderBounds->end())});
      desc.layer = layers.Trigger;
      desc.transform = objects[static_cast<std::size_t>(t.object)].world;
      t.collider = world_.Add(std::move(desc));
    }
    triggers.push_back(std::move(t));
  }

  // 8. Spawner groups, in list order.
  std::vector<int> spawned;
  for (const RandomizedAlternatives& source : level.spawners) {
    // The draw works on a copy, so the level data stay as they were and can be used for another
    // build.
    RandomizedAlternatives group = source;
    const auto selections = RandomizeGroup(group);
    for (const auto& s : selections) SpawnObject(s, -1, spawned);
  }

  // 9. Coins, on the whole track before the dirt is cut.
  hasCoins = randomizeCoin;
  // The grid tests points against the track collider, which SpawnDirt shrinks. Placing coins after
  // it would shorten the list of free points and change which points a given coin seed picks.
  if (randomizeCoin) {
    CreateCollectablesGrid(level, levelScale);
    RandomlyInsertCoinsOnGrid(coinGenerator, kCoinCount);
  }

  // 10. Dirt and puddles among what was spawned; an object with both counts as dirt.
  std::vector<int> dirtSpawned, puddleSpawned;
  // The list holds the top object of each pick, so dirt or a puddle on a deeper child is not
  // collected here and stays a plain picture.
  for (int index : spawned) {
    const LevelObject& o = objects[static_cast<std::size_t>(index)];
    if (o.dirt) dirtSpawned.push_back(index);
    else if (o.puddle) puddleSpawned.push_back(index);
  }
  SpawnDirt(level.dirtElements, dirtSpawned, levelScale);  // 11.
  SpawnPuddles(puddleSpawned);                             // 12.
}

MClickable LevelManager::MakeArea(const PieceTemplate& piece, LevelObject::Kind kind, const char* name,
                                  Vector2 position) {
  LevelObject o;
  o.name = name;
  o.kind = kind;
  // The position arrives already scaled and offset. The object has no parent, so the same
  // translation serves the picture and the collider and keeps them together. The size comes from
  // the template and does not follow the level scale.
  o.local = Affine2::Translation(position);
  o.sprite = piece.sprite;
  o.sortingLayer = piece.sortingLayer;
  o.sortingOrder = piece.sortingOrder;
  MClickable area;
  area.object = CreateObject(std::move(o));
  engine::ColliderDesc desc;
  desc.shape = PieceShape(piece);
  desc.layer = engine::LayerMask::NameToLayer(piece.layer);
  desc.isTrigger = true;
  desc.transform = Affine2::Translation(position);
  area.colliderClickable = world_.Add(std::move(desc));
  return area;
}

// ---- coins ----

void LevelManager::CreateCollectablesGrid(const MLevel& level, float levelScale) {
  const float cell = collectableGridCellSize;
  const Vector2 size = level.trackPictureSize * levelScale;
  const Vector2 center = level.trackPictureCenter * levelScale;
  // Partial cells at the right and bottom are dropped. A 10 by 6 picture with cell size 0.5 gives
  // 20 columns and 12 rows.
  const int columns = static_cast<int>(std::floor(size.x / cell));
  const int rows = static_cast<int>(std::floor(size.y / cell));
  const float ex = size.x / 2.0f, ey = size.y / 2.0f;
  world_.SyncTransforms();
  // The clamp matters because a negative count turned into an unsigned size would ask for a huge
  // grid.
  collectableGrid.assign(static_cast<std::size_t>(std::max(columns, 0)),
                         std::vector<bool>(static_cast<std::size_t>(std::max(rows, 0)), false));
  collectableGridSpawnablePositions.clear();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The point is the cell's upper left corner, and rows run downwards. For a 10 by 6 picture
      // centred on the origin with cell size 0.5, column 0 of row 0 is (-5, 3) and column 19 of
      // row 11 is (4.5, -2.5).
      const Vector2 p{center.x + (cell * static_cast<float>(column) - ex),
                      center.y + (ey - cell * static_cast<float>(row))};
      // A point is free when it lies on the track and outside the start and finish areas.
      // Checkpoints and obstacles are not looked at.
      bool free = world_.ContainsPoint(trackCollider, p);
      for (const auto& a : startAreas) free = free && !world_.ContainsPoint(a.colliderClickable, p);
      for (const auto& a : endAreas) free = free && !world_.ContainsPoint(a.colliderClickable, p);
      collectableGrid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = free;
      // Points are listed row by row, although the grid is indexed by column first. The coin draw
      // picks by position in this list, so swapping the loops would move the coins of a given
      // seed.
      if (free) collectableGridSpawnablePositions.push_back(p);
    }
  }
}

void LevelManager::RandomlyInsertCoinsOnGrid(engine::SystemRandom& generator, int coinNum) {
  coinsList_.clear();
  coinObjects_.clear();
  // Offsets are drawn as whole thousandths. A largest offset of 0.1 gives bounds of -100 and 100,
  // and a draw of 37 moves the coin by 0.037.
  const int lo = static_cast<int>(engine::Mathf::RoundHalfEven(-collectableGridRandomMaxOffset * 1000.0f));
  const int hi = static_cast<int>(engine::Mathf::RoundHalfEven(collectableGridRandomMaxOffset * 1000.0f));
  const PieceTemplate& coin = LevelTemplates::Coin();
  for (int i = 0; i < coinNum && !collectableGridSpawnablePositions.empty(); ++i) {
    // The three draws must keep this order of cell, x and y, or the same seed gives other coins.
    // The range is taken from the current size because used points are removed.
    const int k = generator.Next(0, static_cast<int>(collectableGridSpawnablePositions.size()));
    const int dx = generator.Next(lo, hi);
    const int dy = generator.Next(lo, hi);
    const Vector2 cellPoint = collectableGridSpawnablePositions[static_cast<std::size_t>(k)];
    const Vector2 p{cellPoint.x + static_cast<float>(dx) / 1000.0f, cellPoint.y + static_cast<float>(dy) / 1000.0f};
    LevelObject o;
    o.name = "Coin1";
    o.kind = LevelObject::Kind::Coin;
    o.local = Affine2::Translation(p);
    o.sprite = coin.sprite;
    o.sortingOrder = coin.sortingOrder;
    o.activeSelf = false;  // the picture is switched on for playback
    const int index = CreateObject(std::move(o));
    // The callbacks hold the index, since a pointer to the object could dangle once the list
    // grows. They also hold this, so the manager must stay at its address while its coins exist.
    auto c = std::make_unique<Coin>(world_, p, coin.radius,
                                    Coin::View{[this, index](int offset) {
                                                 objects[static_cast<std::size_t>(index)].animationOffset = offset;
                                               },
                                               [this, index] { objects[static_cast<std::size_t>(index)].activeSelf = true; },
                                               [this, index] { objects[static_cast<std::size_t>(index)].taken = true; }});
    c->RandomizeRhytmOffset();
    // The id is the order of placement and stays with the coin, while its position in coinsList_
    // shifts as others are removed. RemoveCoinByID therefore searches by id.
    c->SetId(static_cast<std::uint32_t>(i));
    coinsList_.push_back(std::move(c));
    coinObjects_.push_back(index);
    // A used point is taken out, so two coins cannot share one. The erase keeps the order of the
    // rest, which later draws depend on; swapping in the last element would change the result.
    collectableGridSpawnablePositions.erase(collectableGridSpawnablePositions.begin() + k);
  }
}

std::vector<Coin*> LevelManager::Coins() const {
  std::vector<Coin*> out;
  // The manager still owns the coins: a pointer is good until that coin is removed or the manager
  // is destroyed.
  for (const auto& c : coinsList_) out.push_back(c.get());
  return out;
}

void LevelManager::ShowCoins() {
  for (const auto& c : coinsList_) c->ShowCoin();
}

void LevelManager::RemoveCoinByID(int coinID, bool playSound) {
  // A negative id means no coin. An id that is not in the list, such as that of a coin already
  // taken, also changes nothing.
  if (coinID < 0) return;
  for (std::size_t i = 0; i < coinsList_.size(); ++i) {
    if (static_cast<int>(coinsList_[i]->CoinID) != coinID) continue;
    const int index = coinObjects_[i];
    if (playSound) {
      coinsList_[i]->CoinTake();
      // The coin leaves the list at once, but its picture stays for another 0.5 seconds and is
      // then destroyed by UpdateCoinRemovals. Without sound the picture goes immediately.
      pendingRemovals_.push_back({index, 0.5f});
    } else {
      objects[static_cast<std::size_t>(index)].destroyed = true;
    }
    // coinsList_ and coinObjects_ run in parallel, so both must lose the same position or later
    // coins would be paired with the wrong pictures.
    coinsList_.erase(coinsList_.begin() + static_cast<std::ptrdiff_t>(i));
    coinObjects_.erase(coinObjects_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void LevelManager::UpdateCoinRemovals(float deltaTime) {
  // Going backwards lets an entry be erased without skipping its neighbour. At 0.2 seconds a call,
  // 0.5 falls to 0.3, then 0.1, then below zero, so the picture goes on the third call.
  for (std::size_t i = pendingRemovals_.size(); i-- > 0;) {
    pendingRemovals_[i].timeLeft -= deltaTime;
    if (pendingRemovals_[i].timeLeft <= 0.0f) {
      objects[static_cast<std::size_t>(pendingRemovals_[i].object)].destroyed = true;
      pendingRemovals_.erase(pendingRemovals_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// ---- dirt and puddles ----

const CatalogBaseAssetWithSize* LevelManager::DirtEntry(int id) const {
  // The first entry with the id wins, and an unknown id gives null, which callers have to check.
  for (const auto& e : content_.dirtCatalog.catalogAssets)
    if (e.ID == id) return &e;
  return nullptr;
}

const CatalogBaseAssetWithOutline* LevelManager::PuddleEntry(int id) const {
  for (const auto& e : content_.puddleCatalog.catalogAssets)
    if (e.ID == id) return &e;
  return nullptr;
}

void LevelManager::ApplyDirtType(LevelObject& o) {
  // An unknown id leaves the sprite and frames as the template set them.
  if (const auto* e = DirtEntry(o.typeId)) {
    o.sprite = e->sprite1;
    o.frames = {e->sprite1, e->sprite2, e->sprite3, e->sprite4};
  }
}

void LevelManager::ApplyPuddleType(LevelObject& o) {
  if (const auto* e = PuddleEntry(o.typeId)) {
    o.sprite = e->sprite1;
    o.frames = {e->sprite1, e->sprite2, e->sprite3, e->sprite4};
  }
}

void LevelManager::RandomizeUsingSize(LevelObject& o) {
  std::vector<int> ids;
  for (const auto& e : content_.dirtCatalog.catalogAssets)
    if (e.assetSize == o.dirt->dirtSize) ids.push_back(e.ID);
  // With no candidate of this size the patch keeps its type and the generator is not advanced.
  if (ids.empty()) return;
  // The upper bound is exclusive, so three candidates give positions 0 to 2. Candidates stand in
  // catalog order, and reordering the catalog changes what a seed picks.
  o.typeId = ids[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(ids.size())))];
  // The type is held in two places, and both are written so that the patch's own data agree with
  // the object.
  o.dirt->dirtType = o.typeId;
  ApplyDirtType(o);
}

void LevelManager::RandomizePuddle(LevelObject& o) {
  std::vector<int> ids;
  // Unlike dirt, puddles are not filtered by size: the whole catalog takes part.
  for (const auto& e : content_.puddleCatalog.catalogAssets) ids.push_back(e.ID);
  if (ids.empty()) return;
  o.typeId = ids[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(ids.size())))];
  o.puddle->puddleType = o.typeId;
  ApplyPuddleType(o);
}

std::optional<Path> LevelManager::SpawnDirtElement(int dirtID, const Affine2& placement) {
  LevelObject o;
  o.name = "Dirt";
  o.kind = LevelObject::Kind::Dirt;
  o.parent = -1;  // under the track mask, which sits at the origin with unit scale
  o.local = placement;
  o.sortingOrder = 1;
  o.typeId = dirtID;
  const auto* entry = DirtEntry(dirtID);
  if (entry) {
    o.sprite = entry->sprite1;
    o.frames = {entry->sprite1, entry->sprite2, entry->sprite3, entry->sprite4};
  }
  CreateObject(std::move(o));
  // The object has been created by now, so a missing entry or an outline of fewer than three
  // points costs the cut, not the list entry. The caller gets no path and goes on with the next
  // patch.
  if (!entry || entry->outline.size() < 3) {
    engine::Log::Error("ERROR: DIRT SPAWN FAILED");
    return std::nullopt;
  }
  // The cut uses the picture's own placement, scale and turn included, so what shows as
  // off-road is off-road.
  return Placed(entry->outline, placement);
}

void LevelManager::SpawnDirt(const std::vector<MSerializedTransform>& dirtToSpawnList,
                             const std::vector<int>& dirtSpawned, float levelScale) {
  const Vector2 offset = useTransformOffset ? transformOffset : Vector2{};
  Paths clips;
  for (const auto& record : dirtToSpawnList) {
    const Affine2 placement = Placement(record.position.xy() * levelScale + offset, {}, record.size);
    if (auto p = SpawnDirtElement(record.ID, placement)) clips.push_back(std::move(*p));
  }
  // Patches are taken last to first, after the level's own records. Randomised ones draw again
  // here, and this draw replaces the one made on creation, so the direction of the loop decides
  // which patch gets which type.
  for (std::size_t i = dirtSpawned.size(); i-- > 0;) {
    const int index = dirtSpawned[i];
    if (objects[static_cast<std::size_t>(index)].dirt->randomized)
      RandomizeUsingSize(objects[static_cast<std::size_t>(index)]);
    const int type = objects[static_cast<std::size_t>(index)].typeId;
    // Type and placement are copied out because SpawnDirtElement adds an object and may move the
    // list; the reference below is taken after that call for the same reason.
    const Affine2 placement = objects[static_cast<std::size_t>(index)].world;
    if (auto p = SpawnDirtElement(type, placement)) clips.push_back(std::move(*p));
    LevelObject& leftover = objects[static_cast<std::size_t>(index)];
    // The new Dirt object now shows the patch. The old entry is emptied and not destroyed, so it
    // remains as a parent for its children but draws no second picture.
    leftover.dirt.reset();
    leftover.sprite.clear();
    leftover.frames = {};
    leftover.kind = LevelObject::Kind::Dummy;
    leftover.name = "DirtSpawnedDummy";
  }
  ApplyMask(clips);
}

void LevelManager::ApplyMask(const Paths& clips) {
  if (clips.empty()) return;
  std::string error;
  // The patches are cut in one operation. If it fails, neither the stored paths nor the collider
  // have been touched, so the two still agree with each other.
  auto cut = engine::Difference(trackPaths_, clips, &error);
  if (!cut) {
    engine::Log::Error("LEVEL: DIRT CUT FAILED: " + error);
    return;
  }
  trackPaths_ = std::move(*cut);
  world_.SetPaths(trackCollider, trackPaths_);
}

void LevelManager::SpawnPuddles(const std::vector<int>& puddleSpawned) {
  std::vector<HeldPiece> held;
  // Last to first, as with dirt, and again the order of the draws depends on it.
  for (std::size_t i = puddleSpawned.size(); i-- > 0;) {
    const int index = puddleSpawned[i];
    if (objects[static_cast<std::size_t>(index)].puddle->randomized)
      RandomizePuddle(objects[static_cast<std::size_t>(index)]);
    LevelObject& o = objects[static_cast<std::size_t>(index)];
    const auto* entry = PuddleEntry(o.typeId);
    if (!entry || entry->outline.size() < 3) {
      engine::Log::Error("ERROR: PUDDLES SPAWN FAILED");
    } else {
      engine::ColliderDesc desc;
      desc.shape = engine::ColliderShape::Region(Paths{Path(entry->outline.begin(), entry->outline.end())});
      desc.layer = SimLayers::Get().Water;
      // This collider just carries the outline to ClipPuddlesMask and is removed there, so it is
      // added disabled and takes no part in contacts.
      desc.enabled = false;
      desc.transform = o.world;
      held.push_back({world_.Add(std::move(desc)), o.world});
      pieceColliders_.push_back(held.back().collider);
    }
    // Under the puddle container, which shares the track mask's origin: the placement stays.
    o.parent = -1;
    // The world placement becomes the local one as the parent is dropped, so the picture does not
    // jump, and later moves of the former parent no longer reach it.
    o.local = o.world;
  }
  // The merge takes the pieces' colliders away; nothing is removed a second time here.
  ClipPuddlesMask(held);
}

void LevelManager::ClipPuddlesMask(std::vector<HeldPiece>& held) {
  Paths subjects;
  for (const HeldPiece& piece : held) {
    // The shape belongs to the world's collider, so its outline must be copied out before the
    // collider is removed below.
    const engine::ColliderShape* shape = world_.Shape(piece.collider);
    // The outline placed as its picture is, relative to the track mask (at the origin).
    if (shape && !shape->paths.empty()) subjects.push_back(Placed(shape->paths.front(), piece.placement));
    world_.Remove(piece.collider);
    pieceColliders_.erase(std::remove(pieceColliders_.begin(), pieceColliders_.end(), piece.collider),
                          pieceColliders_.end());
  }
  held.clear();
  // Without puddles no water collider is made, and WaterPaths returns an empty list.
  if (subjects.empty()) return;
  std::string error;
  // Overlapping puddles become one region, so a slug crossing from one into the next stays inside
  // the same collider.
  auto merged = engine::Union(subjects, &error);
  if (!merged) {
    engine::Log::Error("LEVEL: PUDDLE MERGE FAILED: " + error);
    return;
  }
  engine::ColliderDesc desc;
  desc.shape = engine::ColliderShape::Region(std::move(*merged));
  desc.layer = SimLayers::Get().Water;
  desc.isTrigger = true;
  waterCollider = world_.Add(std::move(desc));
}

// ---- phases ----

LevelTrackAreas LevelManager::GetInputTrackData(const MLevel* /*levelToPlay*/) const {
  // The result points at the manager's own lists, so it shows later changes and must not be used
  // after the manager is gone. The argument has no effect.
  LevelTrackAreas data;
  data.checkPoints = &checkpoints;
  data.startAreas = &startAreas;
  data.endAreas = &endAreas;
  return data;
}

void LevelManager::StartSimulation() {
  ShowObstaclePattern(false);
  for (int index : characters) SetActiveTree(index, true);
  for (int index : enemyObjects) SetActiveTree(index, true);
  for (std::size_t i = 0; i < iEnemies.size(); ++i) {
    // InitEnemy comes before StartSimulation and gets a seed made from the list position: the
    // enemy at position 3 gets 203. Reordering the list therefore changes the seeds.
    iEnemies[i]->InitEnemy(200 + static_cast<int>(i));
    iEnemies[i]->StartSimulation();
  }
}

void LevelManager::StartRace() {
  for (auto& o : obstacles) o.patternShown = false;
  for (int index : characters) SetActiveTree(index, true);
  // This switches off the checkpoint pictures; their colliders stay in the world.
  for (const auto& c : checkpoints) SetActiveTree(c.object, false);
  for (auto& a : startAreas) a.secondaryInteractionActive = false;
  for (auto& a : endAreas) a.secondaryInteractionActive = false;
  for (IEnemyCharacter* e : iEnemies) e->StartRace(-0.01f);
}

void LevelManager::TriggerObstacle(std::size_t index) {
  // An index past the end and an obstacle without a mover are both ignored.
  if (index >= obstacles.size() || !obstacles[index].mover) return;
  const LevelObject& o = objects[static_cast<std::size_t>(obstacles[index].object)];
  // The movement starts from where the obstacle is now. Obstacles have no parent, so the local
  // position is also the world position.
  obstacles[index].mover->Trigger({o.local.tx, o.local.ty});
}

void LevelManager::UpdateObstacles(float deltaTime) {
  for (auto& ob : obstacles) {
    if (!ob.mover || !ob.mover->Moving()) continue;
    const Vector2 p = ob.mover->Update(deltaTime);
    LevelObject& o = objects[static_cast<std::size_t>(ob.object)];
    // Just the translation changes, so the obstacle keeps its size. The world placement is then
    // refreshed before it goes to the collider; in another order the collider would trail the
    // picture by one update.
    o.local.tx = p.x;
    o.local.ty = p.y;
    UpdateWorld(ob.object);
    world_.SetTransform(ob.collider, o.world);
  }
}

const Paths& LevelManager::TrackPaths() const { return trackPaths_; }

Paths LevelManager::WaterPaths() const {
  // The caller gets a copy, so changing it does not affect the collider.
  if (!waterCollider) return {};
  const engine::ColliderShape* shape = world_.Shape(waterCollider);
  return shape ? shape->paths : Paths{};
}

std::string LevelManager::CanonicalDump() const {
  std::ostringstream out;
  auto affine = [](const Affine2& m) {
    return F(m.a) + " " + F(m.b) + " " + F(m.c) + " " + F(m.d) + " " + F(m.tx) + " " + F(m.ty);
  };
  out << "seeds " << levelSeed << " " << coinsSeed << "\n";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const LevelObject& o = objects[i];
    // Destroyed objects are left out, but the index printed is the one in the full list, so a
    // difference in what was created still shows up as a gap or shift.
    if (o.destroyed) continue;
    out << i << " " << KindName(o.kind) << " " << o.name << " parent " << o.parent << " [" << affine(o.world) << "] "
        << (o.activeSelf ? "on" : "off") << " " << o.sprite << " " << o.sortingLayer << ":" << o.sortingOrder
        << " anim " << o.animationOffset << " type " << o.typeId << " enemy " << o.enemyId << "\n";
  }
  for (const BaseEnemy* e : enemies) out << "enemyId " << e->ID() << "\n";
  for (const auto& c : coinsList_)
    out << "coin " << c->CoinID << " " << F(c->Position().x) << " " << F(c->Position().y) << " rhythm "
        << c->RhythmOffset() << "\n";
  auto paths = [&](const char* name, const Paths& ps) {
    for (std::size_t i = 0; i < ps.size(); ++i) {
      out << name << " " << i << ":";
      for (Vector2 p : ps[i]) out << " " << F(p.x) << "," << F(p.y);
      out << "\n";
    }
  };
  // The paths are written as they stand now: once dirt has been cut, the track appears with those
  // cuts, and water appears as the merged region.
  paths("track", trackPaths_);
  paths("water", WaterPaths());
  return out.str();
}

}  // namespace slugrace
