#pragma once
// The content of the first scene, "Intro": shows the logo, starts the menu music with its
// filters, keeps the screen awake and, after a short wait, hands over to the menu through the
// game-flow object (whose scene change starts the login).
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"

namespace engine {
class GameObject;
}

namespace slugrace {

class IntroManager : public engine::Component {
 public:
  // Scene content; each may be missing (headless).
  engine::GameObject* logo = nullptr;
  engine::GameObject* warning = nullptr;
  engine::GameObject* iosWarning = nullptr;

  float waitFor = 1.0f;             // seconds the logo stays

  // Without a `logo` object, the intro makes one from this picture, centred on the colour,
  // so the first frame already shows the game's name.
  engine::Sprite logoPicture;
  engine::Color backgroundColor{0.42f, 0.74f, 0.36f, 1.0f};
  // Work to do while the logo shows (building the next screen), run once on the intro's
  // second frame, after the first one is on screen; its time comes out of the wait.
  std::function<void()> whilePlaying;
  float musicStartingTime = 5.0f;   // position in the menu music clip to start from

  // The music the intro starts (the beat clock fills these; empty plays nothing).
  std::function<void(bool play, float time)> playMenuMusic;
  std::function<void(float cutOff, float resonance, float volume)> setMusicFilters;

  static constexpr float kMenuCutOff = 5000.0f;
  static constexpr float kMenuResonance = 5.0f;
  static constexpr float kMenuVolume = 0.4f;

  static bool iosSilentSwitchChecked;

  float LogoTimer() const { return logoTimer; }
  void Ui_Event_SkipSilentSwitchWaning();

 protected:
  void Start() override;
  void Update() override;

 private:
  // Polls the device's silent switch while the logo shows; this platform has none, so it is
  // never started.
  engine::Routine CheckMutedRoutine();
  bool IosWarningShown() const;

  void BuildLogo();

  float logoTimer = 0.0f;
  int framesShown = 0;
  engine::RoutineHandle silentWarningRoutine;
  engine::GameObject* builtLogo = nullptr;
};

}  // namespace slugrace
