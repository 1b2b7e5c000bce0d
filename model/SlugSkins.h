/*
 * Head, body and scream records give their six levels the same names, which lets
 * SlugData::UpdateStats add them up stat by stat. Slugs hold the records through shared pointers
 * to const, so many slugs can use one skin and none can change it through its reference.
 * SlugDataAsset ties three such references into a preset.
 */
#pragma once
// Slug skins as the content holds them. Each skin brings a level for each of six stats.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "model/Json.h"
#include "model/ModelTypes.h"

namespace slugrace {

// One outline. The head colliders are lists of these, so each can hold several separate outlines.
struct PolygonColliderPoints {
  std::vector<engine::Vector2> points;
  SLUGRACE_JSON_RECORD(JF(points))
};

struct SlugHeadData {
  // SlugData::HeadId() also returns 0 for a slug without a head, so a head with id 0 looks the
  // same as none in a seed text.
  int headId = 0;
  std::string headName = "Unknow";
  int powerLevel = 2;
  int vigorLevel = 2;
  int determinationLevel = 2;
  int maxSpeedLevel = 2;
  int recoveryLevel = 2;
  int enduranceLevel = 2;
  SpriteRef slugHeadRunningSprite1, slugHeadRunningSprite2, slugHeadRunningSprite3, slugHeadRunningSprite4;
  SpriteRef slugHeadScreamingSprite1, slugHeadScreamingSprite2, slugHeadScreamingSprite3, slugHeadScreamingSprite4;
  // The JSON list below uses this same spelling, so a rename has to be made in both places.
  std::vector<PolygonColliderPoints> runnigHeadCollider;
  std::vector<PolygonColliderPoints> screamingHeadCollider;

  SLUGRACE_JSON_RECORD(JF(headId) JF(headName) JF(powerLevel) JF(vigorLevel) JF(determinationLevel)
                           JF(maxSpeedLevel) JF(recoveryLevel) JF(enduranceLevel) JF(slugHeadRunningSprite1)
                               JF(slugHeadRunningSprite2) JF(slugHeadRunningSprite3) JF(slugHeadRunningSprite4)
                                   JF(slugHeadScreamingSprite1) JF(slugHeadScreamingSprite2)
                                       JF(slugHeadScreamingSprite3) JF(slugHeadScreamingSprite4)
                                           JF(runnigHeadCollider) JF(screamingHeadCollider))
};

struct SlugBodyData {
  int bodyId = 0;
  std::string bodyName = "Unknow";
  int powerLevel = 2;
  int vigorLevel = 2;
  int determinationLevel = 2;
  int maxSpeedLevel = 2;
  int recoveryLevel = 2;
  int enduranceLevel = 2;
  // Torso, hip and tail have four sprites each, twelve in all, and each one is listed by name in
  // the JSON record.
  SpriteRef torsoSprite1, torsoSprite2, torsoSprite3, torsoSprite4;
  SpriteRef hipSprite1, hipSprite2, hipSprite3, hipSprite4;
  SpriteRef tailSprite1, tailSprite2, tailSprite3, tailSprite4;

  SLUGRACE_JSON_RECORD(JF(bodyId) JF(bodyName) JF(powerLevel) JF(vigorLevel) JF(determinationLevel)
                           JF(maxSpeedLevel) JF(recoveryLevel) JF(enduranceLevel) JF(torsoSprite1)
                               JF(torsoSprite2) JF(torsoSprite3) JF(torsoSprite4) JF(hipSprite1) JF(hipSprite2)
                                   JF(hipSprite3) JF(hipSprite4) JF(tailSprite1) JF(tailSprite2) JF(tailSprite3)
                                       JF(tailSprite4))
};

struct SlugScreamData {
  int screamId = 0;
  std::string screamName = "Unknow";
  // Scream levels start at 1, where head and body levels start at 2, so three default skins add up
  // to 5 per stat.
  int powerLevel = 1;
  int vigorLevel = 1;
  int determinationLevel = 1;
  int maxSpeedLevel = 1;
  int recoveryLevel = 1;
  int enduranceLevel = 1;
  // Path of the sound under assets/ in the content file; resolved to a clip on load.
  std::string screamClipPath;
  // Left out of the JSON list, so reading a record does not set it. Until it is filled in,
  // AssignedScream() can return null even for a slug that has a scream skin.
  SoundClipRef screamClip;

  // The last entry is written by hand because its key, screamClip, differs from the field that
  // holds the path. With JF(screamClip) the list would name the clip reference instead.
  SLUGRACE_JSON_RECORD(JF(screamId) JF(screamName) JF(powerLevel) JF(vigorLevel) JF(determinationLevel)
                           JF(maxSpeedLevel) JF(recoveryLevel) JF(enduranceLevel) v("screamClip", s.screamClipPath);)
};

using SlugHeadRef = std::shared_ptr<const SlugHeadData>;
using SlugBodyRef = std::shared_ptr<const SlugBodyData>;
using SlugScreamRef = std::shared_ptr<const SlugScreamData>;

// A slug preset in the content (no run-time user).
struct SlugDataAsset {
  std::string slugName;
  SlugHeadRef slugHeadSkin;
  SlugBodyRef slugBodySkin;
  SlugScreamRef slugDefaultScream;
  // SlugData::FromAsset does not use these six; it sums the levels of the skins.
  int powerLevel = 2;
  int vigorLevel = 2;
  int willLevel = 2;
  int speedLevel = 2;
  int recoveryLevel = 2;
  int enduranceLevel = 2;
  SoundClipRef assignedScream;

  // Same order of choice as SlugData::AssignedScream: the preset's own clip, then the skin's, then
  // null.
  SoundClipRef AssignedScream() const {
    if (assignedScream) return assignedScream;
    return slugDefaultScream ? slugDefaultScream->screamClip : nullptr;
  }
};

}  // namespace slugrace
