/*
 * Switches the race overlays on and off, fills in the winner card and drives the two-sided time
 * bar. Widgets and callbacks are plain pointers and functions assigned from outside, and each is
 * checked before use, so a screen with some of them unset still works. ShowResult is a coroutine
 * that sets the banner up, then waits, and leaves the banner on screen when it ends.
 */
#include "race/RaceScreen.h"

#include "engine/log/Log.h"
#include "model/SlugData.h"
#include "race/SlugRaceView.h"

namespace slugrace {

// These strings are passed to playBannerState as animation state names, so they must match the
// banner's states. A value outside the three cases gives an empty name.
const char* TrackResultStateName(TrackResultType type) {
  switch (type) {
    case TrackResultType::WinByForfait: return "WinByForfait";
    case TrackResultType::RaceCancelled: return "RaceCancelled";
    case TrackResultType::TryFaster: return "TryFaster";
  }
  return "";
}

void UIManager::ShowRaceWarmUpScreen(bool show) {
  if (raceWarmUpAnimationObj) raceWarmUpAnimationObj->SetActive(show);
}

void UIManager::ShowWaitingUI(bool simulation) {
  if (showWaitingUI) showWaitingUI();
  if (simulation && simulatorProcessingStart) simulatorProcessingStart();
}

void UIManager::HideWaitingUI() {
  if (hideWaitingUI) hideWaitingUI();
}

// The colour and name matter for WinByForfait alone; for the other results the image turns white
// and the name text is hidden.
engine::Routine UIManager::ShowResult(TrackResultType result, engine::Color playerColor, std::string playerName) {
  if (trackResultObj) trackResultObj->SetActive(true);
  if (playBannerState) playBannerState(TrackResultStateName(result));
  const bool forfeit = result == TrackResultType::WinByForfait;
  if (trackResultAnimImage) trackResultAnimImage->color = forfeit ? playerColor : engine::Color::white();
  if (trackResultPlayerNumAnimatedText) {
    trackResultPlayerNumAnimatedText->SetActive(forfeit);
    if (forfeit) {
      trackResultPlayerNumAnimatedText->text = playerName;
      trackResultPlayerNumAnimatedText->style.color = playerColor;
    }
  }
  co_await engine::WaitForSeconds(2.0f);
}

void EndUI::Set(const PlayerDataRef& winner) {
  if (!winner) {
    engine::Log::Error("RESULT SCREEN ERROR: WINNER NOT SET");
    return;
  }
  // A winner whose slug this device never learned is shown white and without a head.
  const SlugDataRef slug = winner->currentMatchHandle ? winner->AssignedSlugData() : nullptr;
  if (sprite) {
    sprite->color = slug ? slug->slugColor : engine::Color::white();
    sprite->sprite = slug && slug->slugHeadSkin ? ResolveSprite(atlas, slug->slugHeadSkin->slugHeadScreamingSprite4)
                                                : engine::Sprite{};
    // This one head is shown unrotated; for other heads the widget's rotation is left as it is.
    if (slug && slug->slugHeadSkin && slug->slugHeadSkin->headName == "Tolmek") sprite->rect.rotation = 0.0f;
  }
  if (text) text->text = winner->playerName;
}

void TimeBar::Start() {
  if (wrapper) wrapper->SetActive(false);
}

void TimeBar::ShowTimeBar(engine::Color color) {
  for (engine::Image* bar : {leftBar, rightBar})
    if (bar) {
      bar->fillAmount = 1.0f;
      bar->color = color;
    }
  if (wrapper) wrapper->SetActive(true);
}

void TimeBar::HideTimerBar() {
  for (engine::Image* bar : {leftBar, rightBar})
    if (bar) bar->fillAmount = 1.0f;
  if (wrapper) wrapper->SetActive(false);
}

void TimeBar::Refresh(float val, float max) {
  // A zero max gives an empty bar instead of a division by zero. With val 3 and max 12 both halves
  // are filled to 0.25.
  const float fill = max != 0.0f ? val / max : 0.0f;
  for (engine::Image* bar : {leftBar, rightBar})
    if (bar) bar->fillAmount = fill;
}

}  // namespace slugrace
