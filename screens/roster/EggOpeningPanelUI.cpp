/*
 * Lays out the egg panel and runs the opening as a small state machine that Step advances.
 * InitOpeningAnimation has to run before each showing, as it resets the timer, flags and pictures
 * and takes the slug and the callback. Holding the button raises eggOpeningTimer_, releasing it
 * lets Step run the timer down, and reaching eggOpeningTime opens the egg and calls OnOpenAction.
 * The animator's events come back through EggAnimationEventRoute to show the rays and the slug,
 * start the scream and make the closing tap available.
 */
#include "screens/roster/EggOpeningPanelUI.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundAssets.h"
#include "engine/log/Log.h"
#include "model/GameData.h"
#include "race/RhythmManager.h"
#include "race/SlugRaceView.h"
#include "screens/ScreenArt.h"
#include "screens/roster/EggPicture.h"

namespace slugrace {

using namespace screenkit;

EggAnimationEventRoute::EggAnimationEventRoute(EggPicture& egg, EggOpeningPanelUI& panel) : eggOpeningPanelUI(&panel) {
  // The strings must match the function names in the animation content letter for letter, "Opning"
  // included; an event with another name is ignored.
  subscription_ = egg.animator.OnAnimationEvent.Subscribe([this](const std::string& function) {
    if (!eggOpeningPanelUI) return;
    if (function == "Animation_Event_SlugStartScreaming") eggOpeningPanelUI->Animation_Event_SlugStartScreaming();
    else if (function == "Animation_Event_OpningSound1") eggOpeningPanelUI->Animation_Event_OpningSound1();
    else if (function == "Animation_Event_OpningSound2") eggOpeningPanelUI->Animation_Event_OpningSound2();
  });
}

EggOpeningPanelUI::EggOpeningPanelUI(std::string name) : engine::Widget(std::move(name)) {
  rect.Stretch();
  auto* shade = Add<engine::Image>("Shade");
  shade->rect.Stretch();
  shade->color = {0.06f, 0.09f, 0.16f, 0.7f};  // takes the touches: nothing under the panel reacts
  auto* card = AddPanel(*this, "Card", {0.5f, 0.5f}, {0, 0}, {700, 1040});
  title_ = AddLabel(*card, "Title", "A NEW EGG!", {0.5f, 1}, {0, -30}, {640, 70}, 50, kInk);
  title_->style.shadow = false;

  // The ray behind the egg, turning once it is open.
  rays_ = card->Add<engine::Image>("Rays");
  rays_->rect.AnchorAt({0.5f, 0.5f}, {0, 110}, {620, 620});
  rays_->sprite = ScreenArt::Get("eggs/rays.png");
  rays_->preserveAspect = true;
  rays_->raycast = false;
  if (!rays_->sprite.valid()) rays_->color = {1.0f, 0.9f, 0.45f, 0.4f};
  eggAnimator = card->Add<EggPicture>("Egg");
  eggAnimator->rect.AnchorAt({0.5f, 0.5f}, {0, 90}, {330, 380});
  eggAnimator->preserveAspect = true;
  eggAnimator->raycast = false;
  // Step advances the egg itself, after it has set the animator's parameters. Left on, the egg's
  // own Tick would advance it a second time in the same frame.
  eggAnimator->tickItself = false;
  route_ = std::make_unique<EggAnimationEventRoute>(*eggAnimator, *this);

  // The new slug, head over body, rising out of the egg.
  slugFigure_ = card->Add<engine::Widget>("Slug");
  slugFigure_->rect.AnchorAt({0.5f, 0.5f}, {0, 150}, {220, 300});
  // The loop stacks the body upwards in steps of 44: the tail lands at y = -120 - 70 = -190, the
  // hip at -146 and the torso at -102, with the head above them at 0.
  float y = -120;
  engine::Image* parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto* img = slugFigure_->Add<engine::Image>(i == 0 ? "Tail" : i == 1 ? "Hip" : "Torso");
    img->rect.AnchorAt({0.5f, 1}, {0, y - 70}, {120, 120});
    img->preserveAspect = true;
    img->raycast = false;
    parts[i] = img;
    y += 44;
  }
  tailAnimation = parts[0];
  hipAnimation = parts[1];
  torsoAnimation = parts[2];
  headAnimation = slugFigure_->Add<engine::Image>("Head");
  headAnimation->rect.AnchorAt({0.5f, 1}, {0, 0}, {170, 170});
  headAnimation->preserveAspect = true;
  headAnimation->raycast = false;
  headEyes = headAnimation->Add<engine::Image>("Eyes");
  headEyes->rect.Stretch();
  headEyes->preserveAspect = true;
  headEyes->raycast = false;
  slugName_ = AddLabel(*card, "SlugName", "", {0.5f, 0}, {0, 330}, {640, 64}, 44, kInk);
  slugName_->style.shadow = false;

  // Hold to open: the bar fills while the button is held.
  auto* barBack = card->Add<engine::Image>("ProgressBack");
  barBack->rect.AnchorAt({0.5f, 0}, {0, 250}, {progressBarMaxWidth + 10, 46});
  barBack->sprite = ScreenArt::Get("ui/bar_back.png");
  barBack->type = engine::Image::Type::Sliced;
  if (!barBack->sprite.valid()) barBack->color = kInk.withAlpha(0.5f);
  progressBar = barBack->Add<engine::Image>("ProgressBar");
  // The fill is anchored at the left edge, so a growing width extends it to the right. The back is
  // 10 units wider than the full bar, which leaves a margin of 5 at each end.
  progressBar->rect.AnchorAt({0, 0.5f}, {5, 0}, {0, 36});
  progressBar->sprite = ScreenArt::Get("ui/bar_fill_tint.png");
  progressBar->type = engine::Image::Type::Sliced;
  progressBar->color = kSun;
  openButtonObject = AddButton(*card, "Open", "HOLD TO OPEN", {0.5f, 0}, {0, 90}, {460, 120}, 42);
  openButtonObject->onPointerDown.Add([this] { UI_Event_OpenButtonStartHold(); });
  openButtonObject->onPointerUp.Add([this] { UI_Event_OpenButtonEndHold(); });
  // Sliding off the button counts as letting go. A pointer-up that follows the exit does no harm,
  // because ending a hold that is not running returns at once.
  openButtonObject->onPointerExit.Add([this] { UI_Event_OpenButtonEndHold(); });

  // Once open, a tap anywhere closes the panel.
  auto* tap = Add<engine::Button>("TapToClose");
  tap->rect.Stretch();
  // Fully transparent, so the button only catches the tap while the panel stays visible through
  // it.
  tap->color = {0, 0, 0, 0};
  tap->pressedColor = engine::Color::white();
  tap->onClick.Add([this] { UI_Event_OnClose(); });
  auto* hint = AddLabel(*tap, "Hint", "TAP TO CLOSE", {0.5f, 0.5f}, {0, -420}, {600, 64}, 44, kInk);
  hint->style.shadow = false;
  tapToCloseObejct = tap;
  tapToCloseObejct->SetActive(false);

  // A replaceable function, asked again at each sound, so a changed setting applies to the next
  // one. Without a rhythm manager the sounds play at full volume.
  sfxVolume = [] {
    RhythmManager* rhythm = RhythmManager::Instance();
    return rhythm ? rhythm->GetSfxVolume() : 1.0f;
  };
  preparationAudioClip = engine::LoadSoundAsset("sounds/fx/egg_prepare.ogg");
  eggResultAudioClip = engine::LoadSoundAsset("sounds/fx/egg_hatch.ogg");
}

EggOpeningPanelUI::~EggOpeningPanelUI() {
  // The route keeps a plain pointer to this panel and a live subscription, so it is dropped before
  // anything else is taken down.
  route_.reset();
  animationAudioSource.Stop();
  slugAudioSource.Stop();
}

// Puts the panel back to a closed, idle egg whatever state the last opening left it in. A null
// slug is accepted: the refs and the name become empty and the colour white. The callback is kept
// until the egg opens.
void EggOpeningPanelUI::InitOpeningAnimation(const EggData& egg, SlugDataRef newSlug, std::function<void()> onOpen) {
  tapToCloseObejct->SetActive(false);
  openButtonObject->SetActive(true);
  if (hideWhileShown) hideWhileShown->SetActive(false);
  slug = std::move(newSlug);
  OnOpenAction = std::move(onOpen);
  eggOpeningTimer_ = 0.0f;
  isEggOpening_ = false;
  isEggOpen_ = false;
  eggOpeningSpeed_ = 1.0f;
  screamLeft_ = 0.0f;
  shown_ = 0.0f;
  slugAudioSource.Stop();
  animationAudioSource.Stop();

  // Borrowed pointers, used only in this method; the slug member keeps the skins they point to.
  const SlugHeadData* head = slug ? slug->slugHeadSkin.get() : nullptr;
  const SlugBodyData* body = slug ? slug->slugBodySkin.get() : nullptr;
  const engine::SpriteAtlas* atlas = ScreenArt::atlas();
  const std::string runningRefs[4] = {head ? head->slugHeadRunningSprite1 : "", head ? head->slugHeadRunningSprite2 : "",
                                      head ? head->slugHeadRunningSprite3 : "", head ? head->slugHeadRunningSprite4 : ""};
  const std::string screamingRefs[4] = {
      head ? head->slugHeadScreamingSprite1 : "", head ? head->slugHeadScreamingSprite2 : "",
      head ? head->slugHeadScreamingSprite3 : "", head ? head->slugHeadScreamingSprite4 : ""};
  for (std::size_t i = 0; i < 4; ++i) {
    running_[i] = ResolveSprite(atlas, runningRefs[i]);
    runningEyes_[i] = ResolveSprite(atlas, HeadEyesRef(runningRefs[i]));
    screaming_[i] = ResolveSprite(atlas, screamingRefs[i]);
    screamingEyes_[i] = ResolveSprite(atlas, HeadEyesRef(screamingRefs[i]));
  }
  const engine::Color color = slug ? slug->slugColor : engine::Color::white();
  headAnimation->color = color;
  const std::string bodyRefs[3] = {body ? body->tailSprite1 : "", body ? body->hipSprite1 : "",
                                   body ? body->torsoSprite1 : ""};
  engine::Image* parts[3] = {tailAnimation, hipAnimation, torsoAnimation};
  for (std::size_t i = 0; i < 3; ++i) {
    parts[i]->sprite = ResolveSprite(atlas, bodyRefs[i]);
    parts[i]->color = color;
    // A body part without a valid picture is switched off, so that no empty image is drawn in its
    // place.
    parts[i]->SetActive(parts[i]->sprite.valid());
  }
  // Has to come after the four frame arrays are filled, since it copies the current frame from
  // them.
  ShowHead(false);
  slugName_->text = slug ? ToUpperName(slug->slugName) : std::string();
  slugName_->SetActive(false);
  slugFigure_->SetActive(false);
  rays_->SetActive(false);
  title_->text = "A NEW EGG!";
  progressBar->rect.sizeDelta.x = 0.0f;

  eggAnimator->SetFrames(egg.eggFrames);
  eggAnimator->animator.SetController(LoadEggController(egg.eggOpenRunitmeAnimatorController));
  eggAnimator->animator.Play("Egg_Idle_Clip");
  eggAnimator->rect.anchoredPosition = {0, 90};
}

// Two flags and the timer tell the states apart: opening, open, running back (neither flag, timer
// above zero) and idle (timer at zero). Only an idle egg accepts a press; a press made in another
// state is not stored.
void EggOpeningPanelUI::UI_Event_OpenButtonStartHold() {
  // Still running back from a release: the press waits for the egg to settle.
  if (isEggOpen_ || isEggOpening_ || eggOpeningTimer_ > 0.0f) return;
  eggOpeningTimer_ = 0.0f;
  isEggOpening_ = true;
  eggAnimator->animator.SetBool("IsOpening", true);
  eggAnimator->animator.SetFloat("OpeningSpeed", eggOpeningAnimSpeedMin);
  animationAudioSource.SetClip(preparationAudioClip);
  animationAudioSource.SetVolume(sfxVolume ? sfxVolume() : 1.0f);
  animationAudioSource.Play();
}

// The timer is left as it is, which is what makes Step run it back from that point. Once the egg
// is open isEggOpening_ is already false, so the player's release after a full hold changes
// nothing.
void EggOpeningPanelUI::UI_Event_OpenButtonEndHold() {
  if (!isEggOpening_) return;
  isEggOpening_ = false;
  eggAnimator->animator.SetBool("IsOpening", false);
  eggAnimator->animator.SetFloat("OpeningSpeed", -eggOpeningSpeed_);
  animationAudioSource.Stop();
}

// Grows in a straight line from the minimum to the maximum speed. With the default values a timer
// of 2.5 gives 1 + 0.5 * (3 - 1) = 2. The clamp keeps the minimum when the run back takes the
// timer below zero.
float EggOpeningPanelUI::SpeedAt(float timer) const {
  return eggOpeningAnimSpeedMin +
         std::clamp(timer / eggOpeningTime, 0.0f, 1.0f) * (eggOpeningAnimSpeedMax - eggOpeningAnimSpeedMin);
}

void EggOpeningPanelUI::Step(float dt) {
  if (!isEggOpen_) {
    if (isEggOpening_) {
      eggOpeningTimer_ += dt;
      if (eggOpeningTimer_ < eggOpeningTime) {
        eggOpeningSpeed_ = SpeedAt(eggOpeningTimer_);
        eggAnimator->animator.SetFloat("OpeningSpeed", eggOpeningSpeed_);
        progressBar->rect.sizeDelta.x = eggOpeningTimer_ / eggOpeningTime * progressBarMaxWidth;
      } else {
        isEggOpening_ = false;
        isEggOpen_ = true;
        // Zero also ends the egg's sideways shake, whose sine below is taken from this timer.
        eggOpeningTimer_ = 0.0f;
        openButtonObject->SetActive(false);
        progressBar->rect.sizeDelta.x = progressBarMaxWidth;
        animationAudioSource.Stop();
        eggAnimator->animator.Play("Egg_Ray_Clip");
        title_->text = "IT HATCHED!";
        // Runs once per opening, since isEggOpen_ now keeps this branch shut until the next
        // InitOpeningAnimation.
        if (OnOpenAction) OnOpenAction();
      }
    } else if (eggOpeningTimer_ > 0.0f) {
      // Three times as fast as the hold: an egg held for 3 seconds is back to idle after 1.
      eggOpeningTimer_ -= 3.0f * dt;
      eggOpeningSpeed_ = SpeedAt(eggOpeningTimer_);
      eggAnimator->animator.SetFloat("OpeningSpeed", -eggOpeningSpeed_);
      // The last step can take the timer below zero, which must not give the bar a negative width.
      progressBar->rect.sizeDelta.x = std::max(0.0f, eggOpeningTimer_) / eggOpeningTime * progressBarMaxWidth;
      if (eggOpeningTimer_ <= 0.0f) {
        eggOpeningTimer_ = 0.0f;
        eggAnimator->animator.Play("Egg_Idle_Clip");
      }
    }
  }
  // Comes after the state changes above, so the animator moves on with this frame's speed and
  // clip.
  eggAnimator->Advance(dt);

  // The egg shakes harder the faster it cracks.
  const float shake = isEggOpening_ ? 2.5f * eggOpeningSpeed_ : 0.0f;
  // With the default speeds the swing grows from 2.5 units at the start of the hold to nearly 7.5
  // just before the egg opens. When the egg is not being held the factor is zero and x returns to
  // the centre.
  eggAnimator->rect.anchoredPosition.x = shake * std::sin(eggOpeningTimer_ * 55.0f);
  if (isEggOpen_) {
    shown_ += dt;
    // At 25 degrees a second a full turn takes 14.4 seconds; fmod keeps the angle below 360.
    rays_->rect.rotation = std::fmod(shown_ * 25.0f, 360.0f);
  }
  if (slugFigure_->activeSelf()) {
    // Out of the egg in a quarter of a second, with a small overshoot.
    const float t = std::min(1.0f, shown_ / 0.25f);
    // The curve starts at y = 60, peaks at about 181 when t is near 0.92 and settles at 60 + 120 =
    // 180 for t = 1. Changing 2.2 or 1.2 alone moves the resting place, as their difference must
    // stay 1.
    slugFigure_->rect.anchoredPosition.y = 60.0f + 120.0f * (t * (2.2f - 1.2f * t));
    headTimer_ += dt;
    if (headTimer_ >= 0.12f) {
      // Reset to zero instead of reduced by 0.12, so a long frame moves the head on by a single
      // picture.
      headTimer_ = 0.0f;
      headFrame_ = (headFrame_ + 1) % 4;
      ShowHead(screamingFrames_);
    }
  }
  if (screamLeft_ > 0.0f) {
    screamLeft_ -= dt;
    if (screamLeft_ <= 0.0f) {
      screamLeft_ = 0.0f;
      slugAudioSource.Stop();
      ShowHead(false);
    }
  }
}

// Picks the running or screaming set but keeps headFrame_, so a switch carries on in the same
// phase of the cycle. The choice is stored for Step, which passes it back in at each frame change.
void EggOpeningPanelUI::ShowHead(bool screaming) {
  screamingFrames_ = screaming;
  const auto& heads = screaming ? screaming_ : running_;
  const auto& eyes = screaming ? screamingEyes_ : runningEyes_;
  headAnimation->sprite = heads[static_cast<std::size_t>(headFrame_)];
  headEyes->sprite = eyes[static_cast<std::size_t>(headFrame_)];
  headEyes->SetActive(headEyes->sprite.valid());
}

// The closing tap first becomes available here, so the panel cannot be tapped away before the
// animation has brought out the slug.
void EggOpeningPanelUI::Animation_Event_SlugStartScreaming() {
  tapToCloseObejct->SetActive(true);
  slugFigure_->SetActive(true);
  slugName_->SetActive(true);
  StartScreamRoutine();
}

void EggOpeningPanelUI::Animation_Event_OpningSound2() {
  rays_->SetActive(true);
  if (eggResultAudioClip) animationAudioSource.PlayOneShot(eggResultAudioClip, sfxVolume ? sfxVolume() : 1.0f);
}

// Raw samples are preferred over a sound path. If neither gives a clip the head still screams,
// silently, for screamSeconds, because the countdown in Step and not the audio ends the scream.
void EggOpeningPanelUI::StartScreamRoutine() {
  slugAudioSource.SetVolume(sfxVolume ? sfxVolume() : 1.0f);
  if (slug) {
    const SoundClipRef scream = slug->AssignedScream();
    engine::AudioClipPtr clip;
    if (scream && !scream->samples.empty())
      clip = engine::AudioClip::FromSamples("Scream", scream->samples, scream->channels, scream->frequency);
    else if (scream && !scream->path.empty())
      clip = engine::LoadSoundAsset(scream->path);
    if (clip) {
      slugAudioSource.SetClip(clip);
      slugAudioSource.Play();
    }
  }
  ShowHead(true);
  screamLeft_ = screamSeconds;
}

void EggOpeningPanelUI::UI_Event_OnClose() {
  SetActive(false);
  if (hideWhileShown) hideWhileShown->SetActive(true);
  slugAudioSource.Stop();
  // Step does not run while the panel is hidden, so the countdown is ended by hand; otherwise
  // IsScreaming would stay true after closing.
  screamLeft_ = 0.0f;
}

}  // namespace slugrace
