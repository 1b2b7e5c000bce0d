#pragma once
#include <string>
#include <vector>

namespace sound {

// A one-shot sound: mono at kRate.
struct Effect {
  std::string name;  // path under assets/sounds without the extension, e.g. "fx/coin"
  std::vector<float> mono;
};

std::vector<Effect> AllEffects();  // fx/coin, fx/click, ... fx/whoosh
std::vector<Effect> AllScreams();  // screams/scream_1 .. scream_3

}  // namespace sound
