/*
 * Maps progress between 0 and 1 through a chosen easing curve, and converts between curves and
 * their text names. Evaluate keeps no state: it clamps its own copy of t, and many branches then
 * shift or scale that copy before applying the formula. Both name conversions use the enum value
 * as an index into one table, so they stay correct only while the table follows the order of Ease.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the Back curves pass their ends: with this value InBack dips to about -0.1 near t =
// 0.42.
constexpr float kBackOvershoot = 1.70158f;

// Four pieces of the same parabola, each shifted to its own centre and lifted so that neighbouring
// pieces meet at 1. The factor 7.5625 is 2.75 squared, which makes the first piece reach 1 at t =
// 1/2.75. For t = 0.5 the second piece applies: t becomes about -0.0455 and the result is about
// 0.766.
float OutBounce(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// A new ease needs its name at the same position here as in the enum, and the array size raised
// with it.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0.0f)) t = 0.0f;  // NaN too
  // With t inside the range, the square roots in the Circ curves get no negative argument, and the
  // exact tests for 0 and 1 below catch both ends.
  if (t > 1.0f) t = 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * (kPi / 2.0f));
    case Ease::OutSine: return std::sin(t * (kPi / 2.0f));
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    // The InOut curves double t, draw the first half at half height and mirror it for the second.
    // Here t = 0.75 becomes 1.5, then 0.5, and gives 0.875.
    case Ease::InOutQuad:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t;
      t -= 1.0f;
      return -0.5f * (t * (t - 2.0f) - 1.0f);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: t -= 1.0f; return t * t * t + 1.0f;
    case Ease::InOutCubic:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t;
      // Moves the second half to -1..0, so the cube is negative and climbs to 0: t = 0.75 becomes
      // -0.5 and gives 0.9375.
      t -= 2.0f;
      return 0.5f * (t * t * t + 2.0f);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: t -= 1.0f; return -(t * t * t * t - 1.0f);
    case Ease::InOutQuart:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t * t;
      t -= 2.0f;
      // An even power stays positive for negative t, hence the leading minus that the cubic and
      // quintic forms do not have.
      return -0.5f * (t * t * t * t - 2.0f);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: t -= 1.0f; return t * t * t * t * t + 1.0f;
    case Ease::InOutQuint:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t * t * t;
      t -= 2.0f;
      return 0.5f * (t * t * t * t * t + 2.0f);
    // The power alone would give about 0.001 at t = 0, so the end is returned exactly.
    case Ease::InExpo: return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f || t == 1.0f) return t;
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
      return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
    case Ease::InCirc: return -(std::sqrt(1.0f - t * t) - 1.0f);
    case Ease::OutCirc: t -= 1.0f; return std::sqrt(1.0f - t * t);
    case Ease::InOutCirc:
      t *= 2.0f;
      if (t < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
      t -= 2.0f;
      return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
    case Ease::InElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      // p is the period of the sine and s a quarter of it. That phase makes the sine -1 at the end
      // of the curve, so the negated product lands on 1.
      const float p = 0.3f, s = p / 4.0f;
      t -= 1.0f;
      return -(std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p));
    }
    case Ease::OutElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      const float p = 0.3f, s = p / 4.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) + 1.0f;
    }
    case Ease::InOutElastic: {
      if (t == 0.0f || t == 1.0f) return t;
      // The period is 1.5 times longer here, and t is remapped to -1..1 so that its sign picks the
      // half.
      const float p = 0.3f * 1.5f, s = p / 4.0f;
      t = t * 2.0f - 1.0f;
      if (t < 0.0f) return -0.5f * (std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p));
      return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) * 0.5f + 1.0f;
    }
    case Ease::InBack: {
      const float s = kBackOvershoot;
      return t * t * ((s + 1.0f) * t - s);
    }
    case Ease::OutBack: {
      const float s = kBackOvershoot;
      t -= 1.0f;
      return t * t * ((s + 1.0f) * t + s) + 1.0f;
    }
    case Ease::InOutBack: {
      // Each half is drawn at half height, so the overshoot is enlarged to keep the dip at about
      // 0.1.
      const float s = kBackOvershoot * 1.525f;
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
      t -= 2.0f;
      return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
    }
    // An In curve is its Out curve turned around both axes, so one bounce function serves all
    // three cases.
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return (1.0f - OutBounce(1.0f - t * 2.0f)) * 0.5f;
      return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
  }
  // Reached only for a value that is no enumerator, which then behaves as Linear.
  return t;
}

// A negative value turns into a huge index in the cast, so the one comparison covers both sides.
std::string_view EaseName(Ease ease) {
  const auto i = static_cast<std::size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace engine
