#pragma once
// Small pieces several screens share: a counting text, curve rescaling, a two-picture toggle,
// the version label and the screen-edge anchor.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/math/Vector.h"
#include "engine/ui/Widgets.h"

namespace slugrace {
namespace UsefulScripts {

struct Utilities {
  static int CountFPS;    // count steps per second
  static float Duration;  // seconds a count takes

  // Amount added per step: the difference spread over Duration × CountFPS steps, rounded away
  // from zero, so a count moves at least one per step and ends in about Duration seconds.
  static int CountStep(int startingValue, int endValue);
  // Counts `text` from startingValue (not shown) to endValue, one step every 1/CountFPS s of
  // scaled time, each value followed by attachedEndtext. Equal values show nothing.
  static engine::Routine CountTextRoutine(engine::Text* text, int startingValue, int endValue,
                                          std::string attachedEndtext);

  // Times × maxX, values × maxY, tangents × maxY / maxX; NormalizeCurve undoes it.
  static engine::AnimationCurve ScaleCurve(const engine::AnimationCurve& curve, float maxX, float maxY);
  static engine::AnimationCurve NormalizeCurve(const engine::AnimationCurve& curve, float maxX, float maxY);
};

}  // namespace UsefulScripts

// A toggle with its own on and off pictures.
class ToggleButtonActivator : public engine::Component {
 public:
  engine::Toggle* toggle = nullptr;
  engine::Widget* OnGraphicContainer = nullptr;
  engine::Widget* OffGraphicContainer = nullptr;

  bool IsOn() const { return toggle && toggle->isOn(); }
  void Set(bool isOn);
  void UI_Event_OnButtonToggle(bool isOn) { Set(isOn); }
};

// "V" and the application's version, at the first frame.
class SetVersionText : public engine::Component {
 public:
  engine::Text* versionText = nullptr;
  void Start() override;
};

// The screen point a world object is anchored at: x from the left edge (or from the right with
// fromEndOfScreen), y a third of the way up.
engine::Vector2 AnchoredScreenPoint(int screenWidth, int screenHeight, float screenPositionXToAnchor,
                                    bool fromEndOfScreen);

}  // namespace slugrace
