#pragma once
// The arrival list of the race screen: one row per arrival (the slug's head in the player's
// colour, the place and the name), each sliding in from the right as the slug crosses the line.
#include <vector>

#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Widgets.h"
#include "model/RaceMatch.h"

namespace slugrace {

class PartialResultView {
 public:
  struct Row {
    engine::Widget* root = nullptr;
    engine::Image* head = nullptr;
    engine::Text* rankText = nullptr;
    engine::Text* usernameText = nullptr;
  };
  // The rows' slot x when hidden, relative to their place in the list.
  static constexpr float kHiddenX = 315.0f;

  std::vector<Row> resultsUI;
  float tweenTime = 0.4f;
  int arrived = 0;
  const engine::SpriteAtlas* atlas = nullptr;

  // Builds `rows` row slots under `list`, top to bottom, `rowHeight` apart.
  void Build(engine::Widget& list, int rows, float rowHeight);
  void SlugArrival(const PlayerDataRef& player);
  // Every row back to its hidden place; `arrived` keeps its value.
  void Reset();
  // Shows the player's name, colour and running head in a row; the rank is not shown here.
  void SetPreview(Row& row, const PlayerDataRef& player, int rank);
};

}  // namespace slugrace
