/*
 * Declares plain data holders without methods, nested by value: a frame owns its slug states and
 * each of those owns its part states, so copying a frame copies both levels of lists.
 */
#pragma once
// Records kept for the content tools; no part of the game reads them.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "model/ModelTypes.h"
#include "model/ServiceRecords.h"
#include "model/SlugSkins.h"

namespace slugrace {

struct WorldSlug {
  int id = 0;
  int seed = 123123;
  SlugDataAsset slugData;
};

struct GameAudio {
  int id = 0;
  SoundClipRef audio;
};

// The arrays carry no width or height, so a reader must get the dimensions elsewhere. Elements of
// vector<bool> are packed bits and cannot be bound to a bool reference.
struct CompressedMapAsset {
  std::vector<bool> CompressedPreviewBitArray;
  std::vector<bool> CompressedMapBitArray;
  std::vector<bool> CompressedMaskBitArray;
};

struct MRace {
  BMatch match;
};

struct MScoreData {
  int playerID = 0;
  int score = 0;
};

struct PartState {
  SpriteRef sprite;
  engine::Vector3 pos;
  float rot = 0.0f;
};

struct SlugState {
  int id = 0;
  engine::Color color;
  std::vector<PartState> partState;
  bool isSweating = false;
  float shoutTime = 0.0f;
};

// A snapshot of one frame of a race.
struct MFrame {
  int winnerID = 0;
  bool startisEnd = false;
  engine::Vector3 startPosition;
  SpriteRef startSprite;
  engine::Vector3 endAreaPosition;
  SpriteRef endAreaSprite;
  engine::Color endColor;
  float audioPosition = 0.0f;
  SpriteRef bgSprite;
  engine::Color bgColor;
  std::vector<SlugState> slugState;
};

}  // namespace slugrace
