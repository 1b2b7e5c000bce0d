#pragma once
// The object templates a level refers to by name ("LevelObjects/StartArea", "Decor/Tree1",
// "Enemies/Mole", ...), as data: their shapes, pictures, and the components a placed copy
// carries, in the order they are enabled. The level files name them; every device uses the
// same table, so a build places the same things everywhere.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "model/MData.h"
#include "model/MLevel.h"
#include "model/ModelTypes.h"
#include "simulation/enemies/Chameleon_Enemy.h"
#include "simulation/enemies/Mole_Enemy.h"

namespace slugrace {

// A decoration's dirt patch: a fixed kind, or (randomized) one drawn from a size class.
struct DirtSpec {
  int dirtType = 1;
  bool randomized = false;
  Size dirtSize = Size::Small;
};

struct PuddleSpec {
  int puddleType = 1;
  bool randomized = false;
};

// A decor character: drawn over the slugs, hidden until the race is run or shown.
struct CharacterSpec {
  short sortingOrder = 100;
  short animationFrameOffset = 0;
};

struct EnemySpec {
  enum class Kind { Mole, Chameleon };
  Kind kind = Kind::Mole;
  Mole_Enemy::Shape mole;
  float moleHiddenUnscaledTime = 0.5f;
  float moleOutsideUnscaledTime = 0.25f;
  Chameleon_Enemy::Shape chameleon;
  // Kept below the attack window (attackMissUnscaledTime) so that the open tongue can catch.
  float tongueAnimationUnscaledTime = 0.02f;
  float attackChargeUnscaledTime = 0.01f;
  float attackHitUnscaledTime = 0.3f;
  float attackMissUnscaledTime = 0.05f;
  float recoverUnscaledTime = 0.1f;
  float minSimTimeBetweenAttacks = 0.2f;
};

// One object of a template tree.
struct DecorNode {
  std::string name;
  engine::Vector2 localPosition;
  float localRotation = 0.0f;  // degrees about z
  engine::Vector2 localScale{1.0f, 1.0f};
  bool active = true;
  // The picture (first frame) and the four frames of its animation when it has one.
  SpriteRef sprite;
  std::array<SpriteRef, 4> frames;
  std::string sortingLayer = "Decorations";
  int sortingOrder = 0;
  // Components, enabled in this order.
  std::optional<CharacterSpec> character;
  std::optional<DirtSpec> dirt;
  std::optional<PuddleSpec> puddle;
  std::optional<RandomizedAlternatives> spawnerAlternatives;  // a nested group holder
  std::optional<EnemySpec> enemy;
  std::vector<DecorNode> children;
};

// A level piece (area, checkpoint, obstacle, trigger, coin) as the builder makes it.
struct PieceTemplate {
  enum class Shape { Box, Circle, Outline };
  Shape shape = Shape::Box;
  engine::Vector2 size{1.0f, 1.0f};
  float radius = 0.5f;
  std::string layer = "UI";
  SpriteRef sprite;
  std::string sortingLayer = "Track";
  int sortingOrder = 0;
};

// What an obstacle record's ID stands for: its picture and the layers of its object.
struct ObstacleKind {
  int ID = 0;
  SpriteRef sprite;
  // Layer bits as a template stores them; empty keeps the obstacle template's own layer.
  std::uint32_t layerMask = 0;
};

class LevelTemplates {
 public:
  // The decoration, character and enemy template of that name; none when there is no such.
  static const DecorNode* Find(const TemplateRef& name);
  static const PieceTemplate& StartArea();
  static const PieceTemplate& EndArea();
  static const PieceTemplate& CheckPoint();
  static const PieceTemplate& Obstacle();
  static const PieceTemplate& Trigger();
  static const PieceTemplate& Coin();
  // None for an ID no kind has.
  static const ObstacleKind* FindObstacleKind(int ID);
  // Every template name, for checks that the levels refer only to known ones.
  static std::vector<std::string> Names();
};

// The highest set bit of a layer mask; -1 for an empty mask or one with the sign bit set.
int LayerMask2Layer(std::uint32_t layerMask);

}  // namespace slugrace
