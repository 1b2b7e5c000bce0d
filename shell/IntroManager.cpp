/*
 * Runs the timed logo screen that opens the game. Start prepares the logo, the sleep setting, the
 * music and its filters; Update then adds up frame time until waitFor is reached and tells
 * GameManager that the intro has ended. The music callbacks and the logo picture are read in
 * Start, so they must be filled in before it runs. While the iOS warning is active Update returns
 * at once, which holds back both the timer and the deferred work.
 */
#include "shell/IntroManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/Widgets.h"
#include "shell/GameManager.h"

namespace slugrace {

bool IntroManager::iosSilentSwitchChecked = false;

bool IntroManager::IosWarningShown() const { return iosWarning && iosWarning->activeSelf(); }

void IntroManager::BuildLogo() {
  // A child of the intro's object, so it leaves with the intro.
  builtLogo = engine::GameObject::Create("IntroLogo");
  builtLogo->transform()->SetParent(transform(), false);
  auto* canvasHolder = builtLogo->AddComponent<engine::CanvasComponent>();
  engine::Canvas& canvas = canvasHolder->canvas;
  canvas.referenceResolution = {720, 1280};
  canvas.matchWidthOrHeight = 0.5f;
  auto* background = canvas.Add<engine::Image>("Background");
  background->color = backgroundColor;
  background->raycast = false;
  background->rect.Stretch();
  auto* title = canvas.Add<engine::Image>("Title");
  title->sprite = logoPicture;
  title->preserveAspect = true;
  title->raycast = false;
  title->rect.AnchorAt({0.5f, 0.5f}, {0, 60}, {640, 200});
  // From here on the built object is treated like a logo supplied by the scene, so Start and the
  // skip handler need no second case.
  logo = builtLogo;
}

void IntroManager::Start() {
  logoTimer = 0.0f;
  framesShown = 0;
  // A logo from the scene takes precedence. With neither a logo nor a valid picture the pointer
  // stays null, and the checks on it skip the display while the timer still runs.
  if (!logo && logoPicture.valid()) BuildLogo();
  engine::Device::SetSleepTimeout(engine::Device::kNeverSleep);
  if (logo) logo->SetActive(true);
  if (iosWarning) iosWarning->SetActive(false);
  if (playMenuMusic) playMenuMusic(true, musicStartingTime);
  // The game-flow object turns these off once the menu hands over to the next scene.
  if (setMusicFilters) setMusicFilters(kMenuCutOff, kMenuResonance, kMenuVolume);
  if (!iosSilentSwitchChecked) iosSilentSwitchChecked = true;
}

void IntroManager::Update() {
  if (IosWarningShown()) return;
  // The first frame is drawn before any long work starts.
  if (++framesShown == 2 && whilePlaying) {
    // Moved to a local and cleared first, so the callable stays alive while it runs and the member
    // is already free if the work assigns a new one.
    auto work = std::move(whilePlaying);
    whilePlaying = nullptr;
    work();
  }
  logoTimer += engine::Time::deltaTime();
  if (logoTimer >= waitFor) {
    // Without the reset the event would be sent on each later frame. With waitFor at 1.0 and
    // frames of 0.4 s the sum goes 0.4, 0.8, 1.2, so the third frame sends it.
    logoTimer = 0.0f;
    if (GameManager* gm = GameManager::Instance()) gm->Event_IntroEnd();
  }
}

// Hiding the warning is what lets Update count again, since it checks the object's active state on
// each frame.
void IntroManager::Ui_Event_SkipSilentSwitchWaning() {
  if (silentWarningRoutine) StopCoroutine(silentWarningRoutine);
  if (iosWarning) iosWarning->SetActive(false);
  if (logo) logo->SetActive(true);
}

engine::Routine IntroManager::CheckMutedRoutine() {
  while (logoTimer < waitFor) {
    const bool muted = GameManager::Instance() && GameManager::Instance()->IsIOSMuteSwitchOn();
    if (iosWarning) {
      // SetActive is called only when the switch and the warning disagree, not on each poll.
      if (muted && !iosWarning->activeSelf()) iosWarning->SetActive(true);
      if (!muted && iosWarning->activeSelf()) iosWarning->SetActive(false);
    }
    co_await engine::WaitForSeconds(0.1f);
  }
}

}  // namespace slugrace
