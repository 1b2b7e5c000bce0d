#include "shell/IntroManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "shell/GameManager.h"

namespace slugrace {

bool IntroManager::iosSilentSwitchChecked = false;

bool IntroManager::IosWarningShown() const { return iosWarning && iosWarning->activeSelf(); }

void IntroManager::Start() {
  logoTimer = 0.0f;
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
  logoTimer += engine::Time::deltaTime();
  if (logoTimer >= waitFor) {
    logoTimer = 0.0f;
    if (GameManager* gm = GameManager::Instance()) gm->Event_IntroEnd();
  }
}

void IntroManager::Ui_Event_SkipSilentSwitchWaning() {
  if (silentWarningRoutine) StopCoroutine(silentWarningRoutine);
  if (iosWarning) iosWarning->SetActive(false);
  if (logo) logo->SetActive(true);
}

engine::Routine IntroManager::CheckMutedRoutine() {
  while (logoTimer < waitFor) {
    const bool muted = GameManager::Instance() && GameManager::Instance()->IsIOSMuteSwitchOn();
    if (iosWarning) {
      if (muted && !iosWarning->activeSelf()) iosWarning->SetActive(true);
      if (!muted && iosWarning->activeSelf()) iosWarning->SetActive(false);
    }
    co_await engine::WaitForSeconds(0.1f);
  }
}

}  // namespace slugrace
