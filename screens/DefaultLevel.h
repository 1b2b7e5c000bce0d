#pragma once
// The base of the screen controllers (menu, world map, multiplayer setup): each one changes
// scene through the game-flow object.
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace slugrace {

class DefaultLevel : public engine::Component {
 public:
  std::string prevLevel;
  virtual void OnStart() {}
  // The scene change without the sliding panel.
  void ChangeLevel(std::string_view newLevel);
};

}  // namespace slugrace
