#pragma once
// The multiplayer setup screen: a local face that builds a match of several players on one
// device, and an online face with the public rooms of this client version and a create form.
// The menu's two multiplayer buttons choose the face before the world map opens.
#include "screens/DefaultLevel.h"

namespace slugrace {

class MultiplayerManager : public DefaultLevel {
 public:
  static inline bool isLocalGame = false;
};

}  // namespace slugrace
