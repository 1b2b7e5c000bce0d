/*
 * Shows one of an egg's frames and decides which: the animator's current cell if a controller is
 * set, otherwise a timed loop over the first frames. Both ways end in Show, which ignores bad
 * indices and repeats. LoadEggController reads the controllers from JSON and keeps them for later
 * calls.
 */
#include "screens/roster/EggPicture.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/log/Log.h"
#include "engine/platform/Content.h"
#include "screens/ScreenArt.h"

namespace slugrace {

void EggPicture::SetFrames(const std::vector<SpriteRef>& refs) {
  frames_.clear();
  for (const SpriteRef& r : refs) frames_.push_back(ScreenArt::FromRef(r));
  timer_ = 0.0f;
  idle_ = 0;
  // Marks nothing as shown, or Show would skip frame 0 of the new egg when frame 0 of the old one
  // was showing.
  shown_ = -1;
  Show(0);
}

void EggPicture::Stop() {
  playing = false;
  idle_ = 0;
  Show(0);
}

void EggPicture::Advance(float dt) {
  if (HasController()) {
    animator.Update(dt);
    const int cell = animator.currentCell();
    // A negative cell leaves the last picture in place.
    if (cell >= 0) Show(cell);
    return;
  }
  if (!playing || frames_.empty()) return;
  const int idleFrames = static_cast<int>(std::min<std::size_t>(4, frames_.size()));
  timer_ += dt;
  // Catches up after a long frame: with 0.22 a frame, a dt of 0.5 from zero makes two steps and
  // carries 0.06 over. frameTime must be above zero for the loop to end.
  while (timer_ >= frameTime) {
    timer_ -= frameTime;
    idle_ = (idle_ + 1) % idleFrames;
  }
  Show(idle_);
}

void EggPicture::Show(int frame) {
  if (frame < 0 || frame >= static_cast<int>(frames_.size()) || frame == shown_) return;
  shown_ = frame;
  sprite = frames_[static_cast<std::size_t>(frame)];
}

std::shared_ptr<const engine::AnimatorController> LoadEggController(const AnimatorRef& ref) {
  static std::map<std::string, std::shared_ptr<const engine::AnimatorController>> loaded;
  if (auto it = loaded.find(ref); it != loaded.end()) return it->second;
  const std::string relative = "anim/" + ref + ".json";
  if (!engine::IsSafeContentPath(relative)) {
    engine::Log::Error("Egg animation not readable: " + ref);
    return nullptr;
  }
  std::ifstream in(engine::AssetsDir() / relative);
  if (!in) {
    engine::Log::Error("Egg animation not found: " + relative);
    return nullptr;
  }
  try {
    auto controller = std::make_shared<engine::AnimatorController>(nlohmann::json::parse(in).get<engine::AnimatorController>());
    // Only a successful load is remembered; after a failure the next call tries the file again and
    // logs again.
    loaded[ref] = controller;
    return controller;
  } catch (const std::exception& e) {
    engine::Log::Error("Egg animation " + relative + " not readable: " + e.what());
    return nullptr;
  }
}

}  // namespace slugrace
