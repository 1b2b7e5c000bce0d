#pragma once
// One slot of a map building: a round button over the building that shows the head of the slug
// inside (sliding up into the slot as it enters) or, while that slug is being walked out, a
// cancel mark. Pressing it asks the building to let the slug out (or to call it back).
#include "engine/ui/Widgets.h"
#include "simulation/SlugControllerMap.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

class MapSlugSlotUI {
 public:
  static constexpr float kSize = 64.0f;  // canvas units
  // Slide positions of the head picture, in slot sizes.
  static constexpr float imageEntranceStartingYPos = -0.87f;
  static constexpr float imageEntranceTargetYPos = 0.06f;

  MapSlugSlotUI(engine::Widget& parent, const engine::SpriteAtlas* atlas, int slotNumber);
  ~MapSlugSlotUI();
  MapSlugSlotUI(const MapSlugSlotUI&) = delete;
  MapSlugSlotUI& operator=(const MapSlugSlotUI&) = delete;

  // Only when empty: the head's fourth running frame in the slug's colour slides in.
  void InsertSlug(SlugControllerMap& slug);
  // Only when full: the slot empties and the head slides back out.
  void RemoveSlug();
  // The cancel mark in place of the head while the slug walks out, or the head back.
  void ShowCancel(bool cancel);

  bool isEmpty = true;
  SlugControllerMap* slugInSlot = nullptr;
  engine::Button* button = nullptr;
  engine::Image* slugImage = nullptr;
  engine::Image* cancelObject = nullptr;
  float imageY() const;

 private:
  void Slide(float toSlots, bool in);
  const engine::SpriteAtlas* atlas_;
};

}  // namespace slugrace
