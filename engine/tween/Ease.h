#pragma once
#include <optional>
#include <string_view>

namespace engine {

// Robert Penner's easing equations, normalised to t in [0, 1] -> value (0 at 0, 1 at 1; Back
// and Elastic overshoot in between). Names match the ones content files use.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

std::string_view EaseName(Ease ease);
// Exact, case-sensitive name ("OutBack"); none for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
