#pragma once
// The slug object template as data: colliders, the trail maker's node and the trail's look.
// The trail maker's node trails the head by trailNodeDistance; with that distance above the
// body radius a slug running straight never touches its own fresh trail, while it does touch
// its older trail when its path crosses itself.
#include "engine/math/Vector.h"

namespace slugrace {

struct SlugTemplate {
  float bodyRadius = 0.2f;
  float headRadius = 0.08f;
  float trailNodeDistance = 0.32f;
  float trailWidthStart = 0.3f;
  float trailWidthEnd = 0.18f;
  float trailChangeTime = 0.5f;
  float trailVertexDistanceMin = 0.1f;
  // Body parts behind the head, for the pictures only.
  int bodyPartCount = 3;
  float bodyPartDistance = 0.12f;
};

}  // namespace slugrace
