/*
 * Supplies the built-in templates for levels: a table of decoration and enemy node trees looked up
 * by key, the fixed pieces for areas, obstacles, triggers and coins, and the obstacle kinds. Each
 * set is built on first use and kept in static storage, so the pointers and references handed out
 * stay valid while the program runs. Spawner nodes name what they spawn by table key, so renaming
 * an entry means changing the Element calls that use it as well.
 */
#include "simulation/level/LevelTemplates.h"

#include <map>

#include "engine/core/Layers.h"

namespace slugrace {

namespace {

// The part after # names a frame within the picture file: deco/tree_1.png gives
// art/deco/tree_1.png#frame1 up to #frame4.
std::array<SpriteRef, 4> Frames(const std::string& file) {
  return {"art/" + file + "#frame1", "art/" + file + "#frame2", "art/" + file + "#frame3", "art/" + file + "#frame4"};
}

// The still picture is the first of the four frames, so sprite and frames agree from the start.
// Callers may change the sorting layer afterwards, as the critters do.
DecorNode Picture(std::string name, const std::string& file, int sortingOrder) {
  DecorNode n;
  n.name = std::move(name);
  n.frames = Frames(file);
  n.sprite = n.frames[0];
  n.sortingLayer = "Default";
  n.sortingOrder = sortingOrder;
  return n;
}

// The alternative gets the same position as the main template, so either one lands on the same
// spot. Without a fourth argument the alternative reference stays default-made.
SpawnableAlternatives Element(TemplateRef main, engine::Vector2 position, int weight = 1, TemplateRef alternative = {}) {
  SpawnableAlternatives e;
  e.weight = weight;
  e.spawnSuccessGroup = std::move(main);
  e.position = position;
  e.alternativeGroup = std::move(alternative);
  e.positionAlternative = position;
  return e;
}

// Fills the table in dependency order: the flower bed copies nodes made by the first loop. Other
// links between entries are plain keys, resolved only when looked up, so their order doesn't
// matter.
std::map<std::string, DecorNode> BuildDecorations() {
  std::map<std::string, DecorNode> t;
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    // The key carries the Decor/ prefix while the node's own name doesn't: for i = 2 the key is
    // Decor/Tree2 and the name Tree2. Lookups need the full key.
    t["Decor/Tree" + n] = Picture("Tree" + n, "deco/tree_" + n + ".png", 30);
    t["Decor/Bush" + n] = Picture("Bush" + n, "deco/bush_" + n + ".png", 20);
    t["Decor/Flower" + n] = Picture("Flower" + n, "deco/flower_" + n + ".png", 10);
    t["Decor/Rock" + n] = Picture("Rock" + n, "deco/rock_" + n + ".png", 15);
    DecorNode critter = Picture("Critter" + n, "deco/critter_" + n + ".png", 100);
    critter.sortingLayer = "OverSlugs";
    // Setting the optional, even to a default spec, is what marks this node as a character; the
    // other pictures leave it empty.
    critter.character = CharacterSpec{};
    t["Decor/Critter" + n] = critter;

    // Dirt and puddle decorations: their pictures come from the catalogues by kind.
    DecorNode dirt;
    dirt.name = "DirtDecoration" + n;
    dirt.sortingLayer = "Default";
    dirt.sortingOrder = 1;
    dirt.dirt = DirtSpec{i, false, Size::Small};
    t["Decor/Dirt" + n] = dirt;
  }
  const char* sizes[] = {"Small", "Medium", "Large"};
  for (int s = 0; s < 3; ++s) {
    DecorNode dirt;
    dirt.name = std::string("RandomDirt") + sizes[s];
    dirt.sortingLayer = "Default";
    dirt.sortingOrder = 1;
    // The loop index serves as array index, kind and enum value at once, so sizes must list its
    // names in the order of Size. For s = 1 the key is Decor/DirtMedium, with kind 2 and Size
    // value 1.
    dirt.dirt = DirtSpec{s + 1, true, static_cast<Size>(s)};
    t[std::string("Decor/Dirt") + sizes[s]] = dirt;
  }
  for (int i = 1; i <= 2; ++i) {
    DecorNode puddle;
    puddle.name = "PuddleDecoration" + std::to_string(i);
    puddle.sortingLayer = "Default";
    puddle.sortingOrder = 2;
    puddle.puddle = PuddleSpec{i, false};
    t["Decor/Puddle" + std::to_string(i)] = puddle;
  }
  {
    DecorNode puddle;
    puddle.name = "RandomPuddle";
    puddle.sortingLayer = "Default";
    puddle.sortingOrder = 2;
    // Differs from the numbered puddles in its second field, which is true here and false there;
    // its kind starts as 1.
    puddle.puddle = PuddleSpec{1, true};
    t["Decor/Puddle"] = puddle;
  }
  {
    // A bed of flowers: one to three of four spots, the others left as grass tufts.
    DecorNode bed;
    bed.name = "FlowerBed";
    RandomizedAlternatives g;
    g.spawnerName = "FlowerBed";
    g.minSpawn = 1;
    g.maxSpawn = 3;
    g.spawnableElements = {Element("Decor/Flower1", {-0.35f, 0.2f}, 2, "Decor/Rock1"),
                           Element("Decor/Flower2", {0.3f, 0.25f}, 1),
                           Element("Decor/Flower3", {-0.1f, -0.3f}, 1, "Decor/Rock2"),
                           Element("Decor/Flower1", {0.35f, -0.2f}, 1)};
    bed.spawnerAlternatives = g;
    // These are copies of whole nodes, and operator[] would quietly insert an empty node for a key
    // not yet filled, so this has to follow the first loop.
    bed.children = {t["Decor/Flower1"], t["Decor/Flower2"]};  // authoring placeholders
    t["Decor/FlowerBed"] = bed;
  }
  {
    // Wet ground: a puddle or a patch of mud, never both.
    DecorNode wet;
    wet.name = "WetGround";
    RandomizedAlternatives g;
    g.spawnerName = "WetGround";
    g.minSpawn = 1;
    // Equal limits fix the number of spawns at one.
    g.maxSpawn = 1;
    g.spawnableElements = {Element("Decor/Puddle", {0.0f, 0.0f}, 1), Element("Decor/DirtMedium", {0.0f, 0.0f}, 1)};
    wet.spawnerAlternatives = g;
    t["Decor/WetGround"] = wet;
  }
  {
    DecorNode mole;
    mole.name = "Mole";
    mole.sprite = "art/enemies/mole.png#moleTerrainOnlyFrame1";
    mole.sortingLayer = "Default";
    mole.sortingOrder = 5;
    mole.enemy = EnemySpec{};
    mole.enemy->kind = EnemySpec::Kind::Mole;
    // As a child node the body has its own sorting, OverSlugs at 50, while the parent's ground
    // picture stays in Default at 5.
    DecorNode body;
    body.name = "MoleSprite";
    body.sprite = "art/enemies/mole.png#moleIdleFrame1";
    body.sortingLayer = "OverSlugs";
    body.sortingOrder = 50;
    // The list takes a copy, so later changes to body would not reach the mole.
    mole.children = {body};
    t["Enemies/Mole"] = mole;
    // A field of moles: two to four of five holes.
    DecorNode field;
    field.name = "MoleField";
    RandomizedAlternatives g;
    g.spawnerName = "MoleField";
    g.minSpawn = 2;
    g.maxSpawn = 4;
    // The first three holes have no alternative; the last two name a rock for the same spot.
    g.spawnableElements = {Element("Enemies/Mole", {-1.0f, 0.6f}), Element("Enemies/Mole", {0.0f, 0.0f}),
                           Element("Enemies/Mole", {1.0f, -0.6f}), Element("Enemies/Mole", {-1.0f, -0.8f}, 1, "Decor/Rock3"),
                           Element("Enemies/Mole", {1.0f, 0.8f}, 1, "Decor/Rock2")};
    field.spawnerAlternatives = g;
    t["Enemies/MoleField"] = field;
  }
  {
    DecorNode chameleon;
    chameleon.name = "Chameleon";
    chameleon.sortingLayer = "OverSlugs";
    chameleon.sortingOrder = 60;
    chameleon.enemy = EnemySpec{};
    chameleon.enemy->kind = EnemySpec::Kind::Chameleon;
    // The parts are separate children named after their pose, and the same string picks the
    // picture inside the chameleon file, so a part's name and its frame must change together.
    for (const char* part : {"idleBody", "alertedBody", "attackingBody", "idleHead", "alertedHead", "attackingHead",
                             "recoveryHead"}) {
      DecorNode p;
      p.name = part;
      p.sprite = std::string("art/enemies/chameleon.png#") + part;
      p.sortingLayer = "OverSlugs";
      p.sortingOrder = 60;
      // Compares as std::string because == on two char pointers would compare addresses. Just the
      // idle body and head start active.
      p.active = std::string(part) == "idleBody" || std::string(part) == "idleHead";
      chameleon.children.push_back(p);
    }
    DecorNode tongue;
    tongue.name = "Tongue";
    tongue.sprite = "art/enemies/tongue.png";
    tongue.sortingLayer = "OverSlugs";
    // One below the 60 of the other parts, so the tongue sorts apart from them within the same
    // layer.
    tongue.sortingOrder = 59;
    tongue.localPosition = {0.0f, 0.35f};
    tongue.active = false;
    chameleon.children.push_back(tongue);
    t["Enemies/Chameleon"] = chameleon;
  }
  return t;
}

// The table is built once, at the first call, and is const from then on, which keeps addresses of
// its nodes stable.
const std::map<std::string, DecorNode>& Decorations() {
  static const std::map<std::string, DecorNode> table = BuildDecorations();
  return table;
}

PieceTemplate Piece(PieceTemplate::Shape shape, engine::Vector2 size, float radius, std::string layer, SpriteRef sprite,
                    int order) {
  PieceTemplate p;
  p.shape = shape;
  p.size = size;
  p.radius = radius;
  p.layer = std::move(layer);
  p.sprite = std::move(sprite);
  p.sortingLayer = "Default";
  p.sortingOrder = order;
  return p;
}

// The name must resolve to a layer from 0 to 31, since shifting by a negative or larger amount is
// undefined. Layer 8, for example, gives 0x100.
std::uint32_t Mask(const char* layer) { return 1u << engine::LayerMask::NameToLayer(layer); }

}  // namespace

// Returns null for an unknown key, so callers have to check before using the node.
const DecorNode* LevelTemplates::Find(const TemplateRef& name) {
  const auto& t = Decorations();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

const PieceTemplate& LevelTemplates::StartArea() {
  static const PieceTemplate p =
      Piece(PieceTemplate::Shape::Box, {2.4f, 1.2f}, 0.0f, "UI", "art/track/start.png", 3);
  return p;
}
const PieceTemplate& LevelTemplates::EndArea() {
  static const PieceTemplate p =
      Piece(PieceTemplate::Shape::Box, {2.4f, 1.2f}, 0.0f, "EndArea", "art/track/finish.png", 3);
  return p;
}
// For a circle the size is the diameter, so it must stay twice the radius: 1.2 against 0.6 here,
// and 0.4 against 0.2 for the coin.
const PieceTemplate& LevelTemplates::CheckPoint() {
  static const PieceTemplate p =
      Piece(PieceTemplate::Shape::Circle, {1.2f, 1.2f}, 0.6f, "UI", "art/track/checkpoint.png", 4);
  return p;
}
// Outline pieces have no fixed shape of their own; the unit size and zero radius are neutral
// values.
const PieceTemplate& LevelTemplates::Obstacle() {
  static const PieceTemplate p = Piece(PieceTemplate::Shape::Outline, {1.0f, 1.0f}, 0.0f, "RaceObstacle", "", 6);
  return p;
}
const PieceTemplate& LevelTemplates::Trigger() {
  static const PieceTemplate p = Piece(PieceTemplate::Shape::Outline, {1.0f, 1.0f}, 0.0f, "Trigger", "", 0);
  return p;
}
const PieceTemplate& LevelTemplates::Coin() {
  static const PieceTemplate p =
      Piece(PieceTemplate::Shape::Circle, {0.4f, 0.4f}, 0.2f, "Collectables", "art/coin.png", 40);
  return p;
}

// Null for an ID not in the list. The masks are worked out once, on the first call, so the layer
// names must already resolve by then.
const ObstacleKind* LevelTemplates::FindObstacleKind(int ID) {
  static const std::vector<ObstacleKind> kinds = {
      {1, "art/obstacles/rock.png", Mask("RaceObstacle")},
      {2, "art/obstacles/log.png", Mask("RaceObstacle")},
      {3, "art/obstacles/mushroom.png", Mask("StunningObstacle")},
      {4, "art/obstacles/stomper.png", Mask("RaceObstacle")},
  };
  for (const auto& k : kinds)
    if (k.ID == ID) return &k;
  return nullptr;
}

// Keys come out in the map's sorted order, not the order of insertion, so every Decor/ key
// precedes the Enemies/ ones.
std::vector<std::string> LevelTemplates::Names() {
  std::vector<std::string> names;
  for (const auto& [name, node] : Decorations()) names.push_back(name);
  return names;
}

// Gives the highest set bit, so a mask with several layers yields just the top one: 0x14 (bits 2
// and 4) gives 4. It undoes Mask for layers 0 to 30; an empty mask or one with bit 31 set gives
// -1.
int LayerMask2Layer(std::uint32_t layerMask) {
  // Refusing zero here is also what guarantees that the loop below finds a set bit and stops.
  if (layerMask == 0 || (layerMask & 0x80000000u) != 0) return -1;
  int layer = 31;
  while (((layerMask >> layer) & 1u) == 0) --layer;
  return layer;
}

}  // namespace slugrace
