#pragma once
// A scripted player for headless runs and tests: it walks through the front door the way a
// person would, with touches on what is on screen: closes the title zipper, opens the local
// match, picks the first world and two of its tracks, opens the settings and starts the match.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Vector.h"

namespace engine {
class Widget;
}

namespace slugrace {

class FrontDoorPlayer {
 public:
  FrontDoorPlayer();
  // Call once per frame before the input is read, with the game time of the frame.
  void Frame(engine::Input& input, float now);
  // The names of the steps done, in order.
  const std::vector<std::string>& done() const { return done_; }
  bool finished() const { return step_ >= steps_.size(); }
  int taps() const { return taps_; }

  // The screen centre of the first active widget of that name on a live canvas.
  static std::optional<engine::Vector2> WidgetOnScreen(const std::string& name, int nth = 0);

 private:
  struct Step {
    std::string name;
    // The touches to play (times from now), or none while the step must wait.
    std::function<std::optional<std::vector<engine::ScriptedTouch>>()> ready;
  };

  std::vector<Step> steps_;
  std::size_t step_ = 0;
  std::optional<engine::TouchScript> script_;
  float scriptStart_ = 0.0f;
  float waitUntil_ = 0.0f;
  std::optional<float> readySince_;  // a step acts once it has been ready for a moment
  std::vector<std::string> done_;
  int taps_ = 0;
};

}  // namespace slugrace
