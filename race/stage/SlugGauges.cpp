/*
 * Lays out the dials, labels and stamina bar at fixed offsets from the parent's bottom left corner
 * and stores each in the matching field of `stats`, which moves them later. Without an atlas the
 * same widgets are built with empty sprites.
 */
#include "race/stage/SlugGauges.h"

#include <string>

#include "race/ScreenWidgets.h"

namespace slugrace {

engine::Widget* BuildSlugGauges(engine::Widget& parent, const engine::SpriteAtlas* atlas, SlugStatsUI& stats) {
  auto picture = [atlas](const char* file) { return atlas ? atlas->Get(file) : engine::Sprite{}; };
  auto* root = parent.Add<engine::Widget>("SlugStats");
  root->rect.AnchorAt({0, 0}, {16, 16}, {420, 230});
  // Returns the needle rather than the face, since the needle is the part that turns.
  auto dial = [&](const char* name, float x) {
    auto* d = root->Add<engine::Image>(name);
    d->sprite = picture("ui/gauge.png");
    d->raycast = false;
    d->rect.AnchorAt({0, 0}, {x, 70}, {150, 150});
    auto* needle = d->Add<engine::Image>(std::string(name) + "Needle");
    needle->sprite = picture("ui/needle.png");
    needle->raycast = false;
    needle->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {22, 88});
    // 0.125 of 88 puts the pivot 11 above the needle's lower end, and the anchor places that point
    // on the dial's centre.
    needle->rect.pivot = {0.5f, 0.125f};  // the needle turns about its foot
    return needle;
  };
  stats.root = root;
  stats.tachomerRotatorTransform = dial("StaminaDial", 0);
  stats.speedometerRotatorTransform = dial("SpeedDial", 165);
  auto* speed = AddScreenLabel(*root, "Speed", {0, 0}, {330, 150}, {90, 44}, 34);
  stats.slugSpeedText = speed;
  auto* multiplier = AddScreenLabel(*root, "Multiplier", {0, 0}, {330, 100}, {90, 36}, 24);
  multiplier->style.color = {1.0f, 0.85f, 0.3f, 1};
  stats.speedMultiplerText = multiplier;
  auto* bar = root->Add<engine::Slider>("StaminaBar");
  bar->rect.AnchorAt({0, 0}, {0, 16}, {300, 40});
  bar->sprite = picture("ui/bar_back.png");
  bar->type = engine::Image::Type::Sliced;
  bar->interactable = false;
  bar->raycast = false;
  auto* area = bar->Add<engine::Widget>("FillArea");
  // Anchored to the bar's middle with its own width instead of stretched: 288 of 300 leaves 6 at
  // each side, and -8 leaves 4 above and below.
  area->rect.anchorMin = {0.5f, 0};
  area->rect.anchorMax = {0.5f, 1};
  area->rect.sizeDelta = {288, -8};
  auto* fill = area->Add<engine::Image>("Fill");
  fill->sprite = picture("ui/bar_fill.png");
  fill->type = engine::Image::Type::Sliced;
  fill->raycast = false;
  fill->rect.sizeDelta = {};
  bar->fillRect = fill;
  stats.staminaSlider = bar;
  stats.staminaSliderImage = fill;
  // The slider's own picture is the background, so both fields get the same widget.
  stats.staminaSliderBackGround = bar;
  stats.staminaSliderFillRect = area;
  return root;
}

}  // namespace slugrace
