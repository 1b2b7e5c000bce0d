/*
 * Builds a content object in memory and hands it to GameData, where the model code under test
 * looks it up. MakeContent fills a fresh MData, using Head and two local lambdas for the numbered
 * records. ContentScope installs the object when constructed and clears GameData when destroyed,
 * so a test declares the scope before it calls code that reads content.
 */
#pragma once
// A small content set built in code, installed as the hub's content while a test runs.
#include <memory>

#include "engine/math/Curve.h"
#include "model/GameData.h"
#include "model/MData.h"

namespace slugrace::testing {

// The six levels are plain ints in the order power, vigor, determination, speed, recovery,
// endurance, so a swapped pair still compiles. Head(3, "snail", 1, 1, 2, 1, 1, 1) raises
// determination alone.
inline std::shared_ptr<SlugHeadData> Head(int id, const char* name, int power, int vigor, int det, int speed,
                                          int rec, int end) {
  auto h = std::make_shared<SlugHeadData>();
  h->headId = id;
  h->headName = name;
  h->powerLevel = power, h->vigorLevel = vigor, h->determinationLevel = det;
  h->maxSpeedLevel = speed, h->recoveryLevel = rec, h->enduranceLevel = end;
  return h;
}

inline std::shared_ptr<MData> MakeContent() {
  auto d = std::make_shared<MData>();
  d->gameSettings.slugTraceSpeedModifierCurve = engine::AnimationCurve::Linear(0, 0, 1000, 1000);
  d->gameSettings.XPLevelThresholdCurve = engine::AnimationCurve::Linear(0, 1, 1000, 11);
  d->gameColors = {{1, "red", {1, 0, 0, 1}}, {2, "green", {0, 1, 0, 1}}, {3, "blue", {0, 0, 1, 1}},
                   {4, "yellow", {1, 1, 0, 1}}};
  d->headsDatabase = {Head(1, "garden", 2, 1, 1, 1, 1, 1), Head(2, "ñandú", 1, 2, 1, 1, 1, 1),
                      Head(3, "snail", 1, 1, 2, 1, 1, 1)};
  auto body = [](int id, int level) {
    auto b = std::make_shared<SlugBodyData>();
    b->bodyId = id;
    b->powerLevel = b->vigorLevel = b->determinationLevel = level;
    b->maxSpeedLevel = b->recoveryLevel = b->enduranceLevel = level;
    return b;
  };
  d->bodiesDatabase = {body(1, 2), body(2, 3)};
  auto scream = [](int id) {
    auto s = std::make_shared<SlugScreamData>();
    s->screamId = id;
    s->screamClip = MakeContentClip("sounds/screams/scream_" + std::to_string(id) + ".ogg");
    return s;
  };
  // The ids jump from 1 to 7, so position and id differ: index 1 holds scream 7, whose clip is
  // sounds/screams/scream_7.ogg.
  d->screamsDatabase = {scream(1), scream(7)};
  d->namesData.slugNames = {"bolt", "ziggy", "mo"};
  d->gameSettings.coinsAudioClips = {"sounds/fx/coin.ogg"};
  d->gameSettings.buttonsPressAudioClips = {"sounds/fx/click.ogg"};
  return d;
}

// Installs content for the life of the scope.
class ContentScope {
 public:
  explicit ContentScope(std::shared_ptr<MData> data = MakeContent()) : data_(std::move(data)) {
    GameData::SetData(data_);
  }
  // Clears GameData instead of restoring what was there before, so the end of a nested scope also
  // takes away the outer scope's content.
  ~ContentScope() { GameData::SetData(nullptr); }
  MData& data() { return *data_; }

 private:
  std::shared_ptr<MData> data_;
};

}  // namespace slugrace::testing
