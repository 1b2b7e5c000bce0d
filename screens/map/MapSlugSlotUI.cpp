/*
 * Builds a slot button for a map building and slides a slug's head picture in and out of it behind
 * a mask. InsertSlug and RemoveSlug keep isEmpty and slugInSlot in step and start the slide, while
 * ShowCancel swaps the head for the cancel mark. The slide is a tween bound to this object, so the
 * destructor kills it.
 */
#include "screens/map/MapSlugSlotUI.h"

#include <string>

#include "engine/tween/TweenManager.h"
#include "race/SlugRaceView.h"

namespace slugrace {

MapSlugSlotUI::MapSlugSlotUI(engine::Widget& parent, const engine::SpriteAtlas* atlas, int slotNumber) : atlas_(atlas) {
  button = parent.Add<engine::Button>("Slot" + std::to_string(slotNumber));
  button->rect.sizeDelta = {kSize, kSize};
  button->sprite = ResolveSprite(atlas, "art/ui/slug_button_unselected.png#frame1");
  button->preserveAspect = true;
  auto* mask = button->Add<engine::RectMask>("Mask");
  mask->rect.Stretch(8);
  slugImage = mask->Add<engine::Image>("SlugImage");
  slugImage->rect.sizeDelta = {kSize * 0.8f, kSize * 0.8f};
  slugImage->rect.anchoredPosition = {0, imageEntranceStartingYPos * kSize};
  slugImage->preserveAspect = true;
  slugImage->raycast = false;
  cancelObject = button->Add<engine::Image>("Cancel");
  cancelObject->rect.Stretch(18);
  cancelObject->sprite = ResolveSprite(atlas, "art/ui/icons/close.png");
  cancelObject->preserveAspect = true;
  cancelObject->raycast = false;
  cancelObject->SetActive(false);
}

MapSlugSlotUI::~MapSlugSlotUI() { engine::tweens::Kill(this); }

float MapSlugSlotUI::imageY() const { return slugImage->rect.anchoredPosition.y / kSize; }

// The slide starts from wherever the head is now, so turning round halfway makes no jump. The
// earlier tween is killed first, or two would write the same y. A target of 0.06 slots becomes
// 0.06 * 64 = 3.84 canvas units.
void MapSlugSlotUI::Slide(float toSlots, bool in) {
  engine::tweens::Kill(this);
  engine::Image* image = slugImage;
  engine::tweens::To<float>([image] { return image->rect.anchoredPosition.y; },
                            [image](float y) { image->rect.anchoredPosition.y = y; }, toSlots * kSize, 0.3f)
      ->SetEase(in ? engine::Ease::InSine : engine::Ease::OutSine)
      .SetTarget(this);
}

void MapSlugSlotUI::InsertSlug(SlugControllerMap& slug) {
  if (!isEmpty) return;
  isEmpty = false;
  slugInSlot = &slug;
  const SlugDataRef& skin = slug.GetSkin();
  slugImage->sprite = skin && skin->slugHeadSkin ? ResolveSprite(atlas_, skin->slugHeadSkin->slugHeadRunningSprite4)
                                                 : engine::Sprite{};
  slugImage->color = skin ? skin->slugColor : engine::Color::white();
  ShowCancel(false);
  Slide(imageEntranceTargetYPos, true);
}

void MapSlugSlotUI::RemoveSlug() {
  if (isEmpty) return;
  // Brings the head back if the cancel mark was showing, so that the slide out can be seen; the
  // sprite stays set for the same reason.
  ShowCancel(false);
  isEmpty = true;
  slugInSlot = nullptr;
  Slide(imageEntranceStartingYPos, false);
}

void MapSlugSlotUI::ShowCancel(bool cancel) {
  cancelObject->SetActive(cancel);
  slugImage->SetActive(!cancel);
}

}  // namespace slugrace
