#pragma once
// One player's tab in the online results' list of who has seen the round: the slug's head and
// the name, bright once the player has viewed, greyed while not, red once the player has left.
#include <string>
#include <string_view>

#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "model/SlugData.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

class UserTabUI : public engine::Widget {
 public:
  explicit UserTabUI(const engine::SpriteAtlas* atlas = nullptr, std::string name = "UserTab");

  void Init(int racePlayerID, std::string_view username, const SlugDataRef& assignedSlugData, bool setConnected);
  // `slug_seed` is the round seed of a trace ("head:colour[:level]"); empty keeps the head shown.
  void SetConnected(bool connected, std::string_view slug_seed);
  void SetLeavedMatch();
  int RacePlayerID() const { return racePlayerID; }

  engine::Text* userNameText = nullptr;
  engine::Image* panelImage = nullptr;
  engine::Image* slugImage = nullptr;
  engine::Color slugColor = engine::Color::white();
  int racePlayerID = 0;

 private:
  void ShowHead(const SlugHeadRef& head);
  const engine::SpriteAtlas* atlas_;
};

// The head id and palette colour id of a round seed; false when it cannot be read.
bool ReadRoundSeed(std::string_view slug_seed, int* headId, int* colorId);

}  // namespace slugrace
