/*
 * Runs a four-frame picture cycle: Advance collects the time that passes and turns whole multiples
 * of frameTime into steps modulo four, Show copies the resulting frame into the widget, and
 * setting new frames restarts at the first.
 */
#include "screens/FourFrameImage.h"

#include "model/GameData.h"
#include "race/SlugRaceView.h"
#include "screens/ScreenArt.h"

namespace slugrace {

void FourFrameImage::SetFrames(const std::array<engine::Sprite, 4>& f) {
  frames = f;
  timer_ = 0.0f;
  step_ = 0;
  Show();
}

void FourFrameImage::SetFrames(const CatalogBaseAsset& asset) {
  const engine::SpriteAtlas* atlas = ScreenArt::atlas();
  SetFrames({ResolveSprite(atlas, asset.sprite1), ResolveSprite(atlas, asset.sprite2),
             ResolveSprite(atlas, asset.sprite3), ResolveSprite(atlas, asset.sprite4)});
}

void FourFrameImage::Advance(float dt) {
  if (frameTime <= 0.0f) return;
  timer_ += dt;
  if (timer_ < frameTime) return;
  // A long frame (a stall) skips frames rather than replaying them one per tick.
  const int steps = static_cast<int>(timer_ / frameTime);
  // The remainder is kept so the rhythm does not drift: with 0.15 per frame and 0.40 collected,
  // two steps are taken and 0.10 stays.
  timer_ -= static_cast<float>(steps) * frameTime;
  step_ = (step_ + steps) % 4;
  Show();
}

void FourFrameImage::Show() {
  const engine::Sprite& s = frames[static_cast<std::size_t>(step_)];
  sprite = s;
  if (changeColor && GameData::IsLoaded()) color = GameData::GetColor(step_ + 1);
}

}  // namespace slugrace
