#pragma once
// The race screen's overlays that the round flow drives: the warm-up animation, the waiting
// screen and the track-result banner; the match's winner card; the two-sided time bar.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "model/RaceMatch.h"
#include "race/TrackResultType.h"

namespace slugrace {

const char* TrackResultStateName(TrackResultType type);

class UIManager : public engine::Component {
 public:
  engine::Widget* raceWarmUpAnimationObj = nullptr;
  // The waiting screen (shown, switched to its simulation phase, hidden).
  std::function<void()> showWaitingUI;
  std::function<void()> simulatorProcessingStart;
  std::function<void()> hideWaitingUI;
  // The banner: its object, its animation (plays a state by name), its image and name text.
  engine::Widget* trackResultObj = nullptr;
  std::function<void(const std::string&)> playBannerState;
  engine::Image* trackResultAnimImage = nullptr;
  engine::Text* trackResultPlayerNumAnimatedText = nullptr;

  void ShowRaceWarmUpScreen(bool show);
  void ShowWaitingUI(bool simulation);
  void HideWaitingUI();
  // Shows the banner and waits 2 s of scaled time.
  engine::Routine ShowResult(TrackResultType result, engine::Color playerColor, std::string playerName);
};

// The winner card of a match.
class EndUI {
 public:
  engine::Image* sprite = nullptr;
  engine::Text* text = nullptr;
  const engine::SpriteAtlas* atlas = nullptr;
  void Set(const PlayerDataRef& winner);
};

// A bar filled from both sides.
class TimeBar : public engine::Component {
 public:
  engine::Image* leftBar = nullptr;
  engine::Image* rightBar = nullptr;
  engine::Widget* wrapper = nullptr;
  void ShowTimeBar(engine::Color color);
  void HideTimerBar();
  void Refresh(float val, float max);

 protected:
  void Start() override;
};

}  // namespace slugrace
