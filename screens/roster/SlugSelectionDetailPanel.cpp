/*
 * Shows one slug with its stats and lets the player hold a button to buy its next level. SetSkin
 * puts a slug and its price in view and clears the hold; a press then starts a timer that Advance
 * moves each frame, filling the bar and driving the shake, and a release makes it run back. When
 * the timer is full, OnEvolve sends the upgrade to the service, and the slug's data stays as it
 * was until the answer comes. Success updates slug and roster, refills the panel and starts the
 * burst and the scream; failure only clears the hold.
 */
#include "screens/roster/SlugSelectionDetailPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundAssets.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "model/GameData.h"
#include "model/SavesDataManager.h"
#include "race/RhythmManager.h"
#include "screens/ScreenArt.h"
#include "screens/SlugFigureUI.h"
#include "screens/SlugSelectorButtonUI.h"
#include "screens/StatsPanelUI.h"
#include "screens/roster/RosterPlayer.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

using namespace screenkit;

namespace {

// One width for the hint, the button, the bar, the maxed-out plate and the offline text, so they
// line up in a column centred on x = 490.
constexpr float kBarWidth = 400.0f;

using roster::Offline;
using roster::Player;

// Idle, a looping shake whose speed follows "EvolvingSpeed" (negative plays it backwards), and
// one burst that settles back to idle.
std::shared_ptr<const engine::AnimatorController> EvolvingController() {
  // Built on the first call and shared by every panel. The state names are the strings later given
  // to Play and IsInState, so they have to change together.
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "SlugEvolving";
    c->parameters = {{"EvolvingSpeed", engine::AnimatorParameterType::Float, 1.0f}};
    const auto state = [](const char* name, float length, bool loop) {
      engine::AnimatorState s;
      s.name = name;
      s.length = length;
      s.loop = loop;
      return s;
    };
    engine::AnimatorState idle = state("Idle", 1.0f, true);
    engine::AnimatorState upgrading = state("SlugUpgrading", 0.5f, true);
    upgrading.speedParameter = "EvolvingSpeed";
    engine::AnimatorState upgraded = state("SlugUpgraded", 0.9f, false);
    engine::AnimatorTransition back;
    back.destination = "Idle";
    // The transition has an exit time and no condition, so the burst leaves for Idle by itself and
    // no other code has to end it.
    back.hasExitTime = true;
    upgraded.transitions.push_back(back);
    c->states = {idle, upgrading, upgraded};
    c->defaultState = "Idle";
    return c;
  }();
  return controller;
}

// Samples in memory win over a path. No clip, or one with neither, gives null, and
// SlugScreamRoutine then shows the screaming head without sound.
engine::AudioClipPtr ClipOf(const SoundClipRef& clip) {
  if (!clip) return nullptr;
  if (!clip->samples.empty()) return engine::AudioClip::FromSamples("Scream", clip->samples, clip->channels, clip->frequency);
  if (!clip->path.empty()) return engine::LoadSoundAsset(clip->path);
  return nullptr;
}

}  // namespace

// The level is the index into the price list: with prices {100, 200, 300}, level 0 costs 100,
// level 2 costs 300, and level 3 gives nullopt, which SetSkin shows as maxed out. A negative
// level, or game data not yet loaded, gives nullopt too.
std::optional<int> SlugSelectionDetailPanel::UpgradeCostAt(int slugLevel) {
  if (!GameData::IsLoaded() || slugLevel < 0) return std::nullopt;
  const std::vector<int>& costs = GameData::Settings().slugsUpgradeLevelsCost;
  if (static_cast<std::size_t>(slugLevel) >= costs.size()) return std::nullopt;
  return costs[static_cast<std::size_t>(slugLevel)];
}

// Builds every child once and leaves the button, the maxed-out plate and the offline text hidden;
// SetSkin later decides which of them shows.
SlugSelectionDetailPanel::SlugSelectionDetailPanel(std::string name)
    : engine::Widget(std::move(name)), slugAudioSource(std::make_unique<engine::AudioSource>()) {
  rect.sizeDelta = {kWidth, kHeight};
  AddPanel(*this, "Back", {0.5f, 0.5f}, {0, 0}, {kWidth, kHeight})->rect.Stretch();

  AddPill(*this, "NamePill", {0.5f, 1}, {0, -24}, {620, 70});
  slugName = AddLabel(*this, "SlugName", "", {0.5f, 1}, {0, -28}, {580, 62}, 42);

  slugHolder = Add<engine::Widget>("SlugHolder");
  slugHolder->rect.AnchorAt({0, 1}, {150, -235}, {200, 260});
  // The centred pivot makes the shake and the growth of ShowEvolvingPose work around the slug's
  // middle instead of a corner.
  slugHolder->rect.pivot = {0.5f, 0.5f};
  evolveGlow = slugHolder->Add<engine::Image>("Glow");
  evolveGlow->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {260, 260});
  evolveGlow->sprite = ScreenArt::Get("ui/icons/star.png");
  evolveGlow->preserveAspect = true;
  evolveGlow->raycast = false;
  evolveGlow->SetActive(false);
  slug = slugHolder->Add<SlugFigureUI>();
  slug->rect.Stretch();

  // The upgrade, right of the slug.
  auto* hint = AddLabel(*this, "HoldHint", "HOLD TO EVOLVE", {0, 1}, {490, -130}, {kBarWidth, 44}, 30, kInk);
  hint->style.shadow = false;
  hint->rect.pivot = {0.5f, 0.5f};
  updateSlugButton = AddButton(*this, "Upgrade", "", {0, 1}, {490, -220}, {kBarWidth, 120}, 52, "coin");
  updateSlugButton->rect.pivot = {0.5f, 0.5f};
  updateSlugButtonImage = updateSlugButton;
  upgradeCostText = CaptionOf(*updateSlugButton);
  updateSlugButton->onPointerDown.Add([this] { UI_Event_OpenButtonStartHold(); });
  updateSlugButton->onPointerUp.Add([this] { UI_Event_OpenButtonEndHold(); });
  // Sliding off the button ends the hold like a release. If both events come for one press, the
  // second finds isEvolving false and does nothing.
  updateSlugButton->onPointerExit.Add([this] { UI_Event_OpenButtonEndHold(); });
  progressBarBack = AddPill(*this, "ProgressBack", {0, 1}, {490, -318}, {kBarWidth, 34});
  progressBarBack->rect.pivot = {0.5f, 0.5f};
  progressBarRectTransform = progressBarBack->Add<engine::Image>("Progress");
  // Tied to the left edge of the back and starting at zero width; SetBar changes nothing but the
  // width.
  progressBarRectTransform->rect.AnchorAt({0, 0.5f}, {0, 0}, {0, 34});
  progressBarRectTransform->sprite = ScreenArt::Get("ui/bar_fill.png");
  progressBarRectTransform->type = engine::Image::Type::Sliced;
  progressBarRectTransform->pixelsPerUnitMultiplier = 3.0f;
  progressBarRectTransform->raycast = false;
  // Replaces the header's default of 560: the full fill has to end where the 400 wide back ends.
  progressBarMaxWidth = kBarWidth;

  maxedOutObject = AddPill(*this, "MaxedOut", {0, 1}, {490, -220}, {kBarWidth, 120});
  maxedOutObject->rect.pivot = {0.5f, 0.5f};
  // The offsets come out as -56, 0 and 56, which keeps the middle star on the centre line.
  for (int i = 0; i < 3; ++i)
    AddIcon(*maxedOutObject, "Star", "star", {0.5f, 1}, {(static_cast<float>(i) - 1.0f) * 56.0f, -8}, 48)->rect.pivot =
        {0.5f, 1};
  AddLabel(*maxedOutObject, "Text", "MAXED OUT!", {0.5f, 0}, {0, 8}, {360, 52}, 38, kSun)->rect.pivot = {0.5f, 0};

  offlineObject = Add<engine::Widget>("Offline");
  offlineObject->rect.AnchorAt({0, 1}, {490, -220}, {kBarWidth, 200});
  offlineObject->rect.pivot = {0.5f, 0.5f};
  auto* offline = AddLabel(*offlineObject, "Text", "PLAY ONLINE TO EVOLVE YOUR SLUGS", {0.5f, 0.5f}, {0, 0},
                           {kBarWidth - 20, 180}, 32, kInk);
  offline->style.wrap = true;
  offline->style.shadow = false;
  offlineObject->SetActive(false);

  statsPanelUI = Add<StatsPanelUI>();
  statsPanelUI->rect.AnchorAt({0.5f, 0}, {0, 36}, {StatsPanelUI::kWidth, StatsPanelUI::kHeight});

  evolvingAnimator.SetController(EvolvingController());
  SetBar(0.0f);
  maxedOutObject->SetActive(false);
  updateSlugButton->SetActive(false);
}

// Service callbacks may outlive the panel and look at this flag before they use it. The flash
// tween holds a bare pointer to the button's image, so it must not run on either.
SlugSelectionDetailPanel::~SlugSelectionDetailPanel() {
  *alive_ = false;
  if (flashTween_) flashTween_->Kill();
}

// Takes a share of the full width: 0.25 of 400 gives 100. Values outside 0 to 1 are clamped, which
// Advance relies on when the timer dips below zero. A fill of half a unit or less is switched off
// instead of drawn as a sliver.
void SlugSelectionDetailPanel::SetBar(float p) {
  progressBarRectTransform->rect.sizeDelta.x = std::clamp(p, 0.0f, 1.0f) * progressBarMaxWidth;
  progressBarRectTransform->SetActive(progressBarRectTransform->rect.sizeDelta.x > 0.5f);
}

// The hold is cleared before anything else, so time gathered on one slug can't pay into the next.
// A null slug still applies the cost but leaves the old name, figure and stats on screen.
void SlugSelectionDetailPanel::SetSkin(SlugDataRef slugData, std::optional<int> cost) {
  upgradeCost = cost;
  evolvingTimer = 0.0f;
  isEvolving = isEvolved = false;
  evolvingAnimSpeed = 1.0f;
  SetBar(0.0f);
  evolvingAnimator.Play("Idle");
  // Applied at once, because the holder would otherwise keep its last tilt and size until the next
  // Advance.
  ShowEvolvingPose();

  maxedOutObject->SetActive(!cost);
  updateSlugButton->SetActive(cost.has_value());
  if (cost) upgradeCostText->text = std::to_string(*cost);

  // The scream belongs to the slug shown so far, so it ends before the new one takes its place.
  StopScream();
  slugData_ = std::move(slugData);
  if (slugData_) {
    slug->Show(*slugData_);
    slugName->text = ToUpperName(slugData_->slugName);
    slugName->style.color = slugData_->slugColor;
    // A colour with zero alpha counts as not set and becomes kSun; any other colour is made fully
    // opaque on the next line.
    if (slugName->style.color.a <= 0.0f) slugName->style.color = kSun;
    slugName->style.color.a = 1.0f;
    statsPanelUI->SetStats(*slugData_);
  }
  // Being offline overrides the choice made above: button, plate, bar and hint all give way to the
  // offline text.
  const bool offline = Offline();
  if (offline) {
    maxedOutObject->SetActive(false);
    updateSlugButton->SetActive(false);
  }
  offlineObject->SetActive(offline);
  progressBarBack->SetActive(!offline && cost.has_value());
  // The hint has no member of its own and is found by the name the constructor gave it, so the two
  // strings must match.
  if (auto* hint = Find("HoldHint")) hint->SetActive(!offline && cost.has_value());
}

// A press counts only with a price, an empty bar and no finished hold awaiting its answer. While
// the bar still runs back, evolvingTimer is above zero and a new press is ignored. Without a
// player the coins count as 0.
void SlugSelectionDetailPanel::UI_Event_OpenButtonStartHold() {
  if (isEvolving || evolvingTimer > 0.0f || !upgradeCost || isEvolved) return;
  PlayerManager* player = Player();
  const int coins = player ? player->Coins() : 0;
  if (coins < *upgradeCost) {
    // Twice there and back; every press measures the coins again.
    ++flashes_;
    if (flashTween_) flashTween_->Kill();
    // The tween starts from the image's present colour. Without this reset, a press in mid-flash
    // would make a half-red tone the colour it returns to.
    updateSlugButtonImage->color = engine::Color::white();
    engine::TweenRunner::Ensure();
    engine::Image* img = updateSlugButtonImage;
    std::weak_ptr<bool> alive = alive_;
    flashTween_ = engine::tweens::To<engine::Color>([img] { return img->color; },
                                                    [img](engine::Color c) { img->color = c; }, buyErrorFlashRedColor, 0.3f);
    // The even loop count ends the yoyo on the white it began with; an odd one would leave the
    // button red. Four legs of 0.3 seconds take 1.2 seconds.
    flashTween_->SetLoops(4, engine::LoopType::Yoyo).SetUpdate(true).SetLink([alive] { return !alive.expired() && *alive.lock(); });
    return;
  }
  evolvingTimer = 0.0f;
  isEvolving = true;
  evolvingAnimator.Play("SlugUpgrading");
  evolvingAnimator.SetFloat("EvolvingSpeed", evolvingAnimSpeedMin);
}

// Leaves evolvingTimer as it is: Advance sees time left without a hold and runs it down. After a
// completed hold isEvolving is already false, so the release that follows changes nothing.
void SlugSelectionDetailPanel::UI_Event_OpenButtonEndHold() {
  if (!isEvolving) return;
  isEvolving = false;
  evolvingAnimator.SetFloat("EvolvingSpeed", -evolvingAnimSpeed);
}

void SlugSelectionDetailPanel::Tick(float dt) { Advance(dt); }

// The scream's clock and the animator move on before the isEvolved check, so both stay live while
// the hold's own logic rests during a request.
void SlugSelectionDetailPanel::Advance(float dt) {
  if (screamLeft_ > 0.0f) {
    screamLeft_ -= dt;
    if (screamLeft_ <= 0.0f) StopScream();
  }
  evolvingAnimator.Update(dt);
  ShowEvolvingPose();
  if (isEvolved) return;
  // A straight line from the slowest to the fastest speed: with 1 and 3, a half-full bar gives 2.
  const auto speedAt = [this](float p) {
    return evolvingAnimSpeedMin + std::clamp(p, 0.0f, 1.0f) * (evolvingAnimSpeedMax - evolvingAnimSpeedMin);
  };
  if (isEvolving) {
    evolvingTimer += dt;
    if (evolvingTimer >= evolvingTime) {
      isEvolving = false;
      // Set before OnEvolve runs. The timer is back at zero by then, so this flag is what keeps a
      // new press from starting a second purchase while the first is out.
      isEvolved = true;
      evolvingTimer = 0.0f;
      SetBar(1.0f);
      OnEvolve();
      return;
    }
    const float p = evolvingTimer / evolvingTime;
    evolvingAnimSpeed = speedAt(p);
    evolvingAnimator.SetFloat("EvolvingSpeed", evolvingAnimSpeed);
    SetBar(p);
  } else if (evolvingTimer > 0.0f) {
    // A hold let go after 3 seconds is back at zero in 1 second. The last step can go below zero;
    // the clamps in speedAt and SetBar take care of that until the timer is set to 0 below.
    evolvingTimer -= 3.0f * dt;
    const float p = evolvingTimer / evolvingTime;
    evolvingAnimSpeed = speedAt(p);
    evolvingAnimator.SetFloat("EvolvingSpeed", -evolvingAnimSpeed);
    SetBar(p);
    if (evolvingTimer <= 0.0f) {
      evolvingTimer = 0.0f;
      SetBar(0.0f);
      evolvingAnimator.Play("Idle");
    }
  }
}

// Works out the whole pose anew from the animator's state and the timer, so no offset adds up over
// the frames. Any other state, Idle included, gives angle 0, scale 1 and no glow.
void SlugSelectionDetailPanel::ShowEvolvingPose() {
  // The slug shakes while the hold lasts, bursts when it evolved, and rests otherwise.
  const float t = evolvingAnimator.normalizedTime();
  constexpr float kTau = 6.2831853f;
  float angle = 0.0f, scale = 1.0f, glow = 0.0f;
  if (evolvingAnimator.IsInState("SlugUpgrading")) {
    const float p = std::clamp(evolvingTimer / evolvingTime, 0.0f, 1.0f);
    // The swing grows from 4 on an empty bar to 10 on a full one, while the slug swells to 1.12
    // times its size.
    angle = std::sin(kTau * t) * (4.0f + 6.0f * p);
    scale = 1.0f + 0.12f * p;
    glow = p;
  } else if (evolvingAnimator.IsInState("SlugUpgraded")) {
    // The sine goes from 0 to 1 and back, so the slug peaks at 1.3 times its size halfway through
    // and ends at its normal size, while the glow only fades.
    const float k = std::clamp(t, 0.0f, 1.0f);
    scale = 1.0f + 0.3f * std::sin(3.14159265f * k);
    glow = 1.0f - k;
  }
  slugHolder->rect.rotation = angle;
  slugHolder->rect.localScale = {scale, scale};
  evolveGlow->SetActive(glow > 0.01f);
  evolveGlow->color = {1.0f, 0.9f, 0.4f, 0.85f * glow};
  // The glow is a child of the holder and already turns with it; adding -3 times the angle leaves
  // it turning against the slug by twice the angle.
  evolveGlow->rect.rotation = -angle * 3.0f;
}

// Works on the player's selected slug as it is at this moment, not on slugData_. The callbacks
// keep their own reference to that slug, so a later selection doesn't change which one the answer
// applies to.
void SlugSelectionDetailPanel::OnEvolve() {
  if (Offline()) return;
  PlayerManager* player = Player();
  SlugDataRef selected = player ? player->SelectedSlug() : nullptr;
  if (!selected) return;
  int cost = 100;
  if (std::optional<int> c = UpgradeCostAt(selected->slugLevel)) cost = *c;
  std::string seed, metadata;
  if (!selected->CreateRandomStatUpdateSeedMetadata(seed, metadata)) return;
  // Held weakly, so the callbacks don't keep the flag alive themselves: a destroyed panel shows as
  // an expired or false flag.
  std::weak_ptr<bool> alive = alive_;
  // Read before the request, because applying the answer can change slugLevel on this same object.
  const int levelBefore = selected->slugLevel;
  player->UpdateSlug(
      selected->serverID, seed, metadata, cost,
      [this, alive, selected, levelBefore](const std::string& meta) {
        if (auto a = alive.lock(); a && *a) {
          OnUpgradeConfirmed(selected, levelBefore, meta);
          return;
        }
        // The panel went while the request ran: the upgrade is paid for all the same.
        engine::Log::Info("SLUG UPGRADED WITHOUT ITS PANEL");
        // The player is looked up again, since the answer comes later. ApplyConfirmedUpgrade is
        // static, which lets it run here without touching the panel.
        PlayerManager* p = Player();
        for (const std::string& why : ApplyConfirmedUpgrade(selected, meta, p ? p->SlugsRoasterRef() : nullptr))
          engine::Log::Error("SLUG UPGRADED, LOCAL STEP FAILED: " + why);
      },
      [this, alive] {
        if (auto a = alive.lock(); a && *a) OnUpgradeFailed();
      });
}

void SlugSelectionDetailPanel::OnUpgradeConfirmed(SlugDataRef upgraded, int levelBefore, const std::string& metadata) {
  // The service took the coins: every step below runs even when one before it fails, and a
  // failure is told as what it is, never as a failed upgrade (trying again would pay twice).
  PlayerManager* player = Player();
  std::vector<std::string> problems = ApplyConfirmedUpgrade(upgraded, metadata, player ? player->SlugsRoasterRef() : nullptr);
  // Counted from the old level, so the price is right even when the new stats could not be read: a
  // slug that was at level 2 now shows the price at index 3.
  const std::optional<int> nextCost = UpgradeCostAt(levelBefore + 1);
  try {
    SetSkin(upgraded, nextCost);
    SlugSelectorButtonUI::Static_RefreshSelected();
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
  isEvolved = false;
  // Has to follow SetSkin, which plays Idle and stops any scream; started earlier, the burst and
  // the scream would be cut off at once.
  evolvingAnimator.Play("SlugUpgraded");
  SlugScreamRoutine(upgraded);
  if (!problems.empty()) {
    std::string why;
    for (const std::string& p : problems) why += (why.empty() ? "" : "; ") + p;
    engine::Log::Error("SLUG UPGRADED, LOCAL STEP FAILED: " + why);
    if (GameManager* gm = GameManager::Instance())
      gm->ShowGlobalErrorBox("SLUG EVOLVED",
                             "YOUR SLUG EVOLVED AND THE COINS WERE PAID. THIS DEVICE COULD NOT KEEP EVERY DETAIL; "
                             "THEY COME BACK FROM THE SERVER AT YOUR NEXT SIGN-IN.",
                             {TextBoxButton("OK")}, false);
  }
}

// Each step notes its problem and lets the next one run, so stats that can't be read don't keep
// the roster from being saved.
std::vector<std::string> SlugSelectionDetailPanel::ApplyConfirmedUpgrade(
    const SlugDataRef& slug, const std::string& metadata, const std::shared_ptr<std::vector<SlugDataRef>>& roster) {
  std::vector<std::string> problems;
  if (slug && !slug->UpdateMetadata(metadata, true)) problems.push_back("the new stats could not be read");
  // The roster may hold this very object or another one with the same server id. The pointer test
  // skips the first kind, which has already taken the metadata above.
  if (roster && slug)
    for (const SlugDataRef& s : *roster)
      if (s && s != slug && s->serverID == slug->serverID && !s->UpdateMetadata(metadata, true))
        problems.push_back("the roster's slug could not take the new stats");
  try {
    if (roster) SavesDataManager::SaveRoaster(roster);
  } catch (const std::exception& e) {
    problems.push_back(std::string("the roster was not saved: ") + e.what());
  }
  return problems;
}

// Clearing isEvolved opens the button for another try. The price and the slug on show stay as they
// are.
void SlugSelectionDetailPanel::OnUpgradeFailed() {
  evolvingTimer = 0.0f;
  isEvolving = isEvolved = false;
  evolvingAnimSpeed = 1.0f;
  SetBar(0.0f);
  evolvingAnimator.Play("Idle");
}

// The volume is read at each scream, so a changed setting counts from the next one. Advance counts
// screamLeft_ down and calls StopScream, whether a clip was found or not.
void SlugSelectionDetailPanel::SlugScreamRoutine(SlugDataRef screamer) {
  if (!screamer) return;
  if (const RhythmManager* rhythm = RhythmManager::Instance()) slugAudioSource->SetVolume(rhythm->GetSfxVolume());
  slug->SetScreaming(true);
  if (engine::AudioClipPtr clip = ClipOf(screamer->AssignedScream())) {
    slugAudioSource->SetClip(clip);
    slugAudioSource->Play();
  }
  screamLeft_ = screamSeconds;
}

void SlugSelectionDetailPanel::StopScream() {
  screamLeft_ = 0.0f;
  slugAudioSource->Stop();
  slug->SetScreaming(false);
}

}  // namespace slugrace
