/*
 * Shows the waiting panel and the track-result banner as the round's state changes. Awake builds
 * the widgets on a canvas this component owns and hands them to a UIManager as pointers and
 * callbacks. LateUpdate then asks roundState for the current picture, compares it with last_ and
 * calls the UIManager only for differences. Without roundState the canvas is still sized, but no
 * panel changes.
 */
#include "race/stage/RaceScreenOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "race/FourFrameAnimationsUI.h"
#include "race/ScreenWidgets.h"

namespace slugrace {

namespace {
const char* BannerTitle(TrackResultType t) {
  switch (t) {
    case TrackResultType::WinByForfait: return "WINS BY FORFEIT";
    case TrackResultType::RaceCancelled: return "RACE CANCELLED";
    case TrackResultType::TryFaster: return "TRY FASTER";
  }
  return "";
}
}  // namespace

RaceScreenOverlay::RaceScreenOverlay(const engine::SpriteAtlas* atlas)
    : atlas_(atlas), canvas_(std::make_unique<engine::Canvas>("RaceScreenOverlay")) {
  // Above the 8 of StageOverlay and the 9 of SimUI, so the three canvases have a fixed order.
  canvas_->sortingOrder = 11;
}

RaceScreenOverlay::~RaceScreenOverlay() = default;

// The event system gets a raw pointer to a canvas owned here, so it is registered only while the
// component is enabled.
void RaceScreenOverlay::OnEnable() { engine::UIEventSystem::Main().Add(canvas_.get()); }
void RaceScreenOverlay::OnDisable() { engine::UIEventSystem::Main().Remove(canvas_.get()); }

void RaceScreenOverlay::Awake() {
  auto picture = [this](const std::string& file, const std::string& frame = {}) {
    return atlas_ ? atlas_->Get(file, frame) : engine::Sprite{};
  };
  auto spinner = [&](engine::Widget& parent, engine::Vector2 at) {
    auto* image = parent.Add<engine::Image>("Spinner");
    image->rect.AnchorAt({0.5f, 0.5f}, at, {96, 96});
    image->raycast = false;
    // The animation is a component and needs a GameObject of its own; it is parented here and
    // writes its frames into the widget's image.
    auto* anim = engine::GameObject::Create("Spinner", transform())->AddComponent<VarialbeFrameAnimationUI>();
    anim->image2D = image;
    // Unscaled time keeps the spinner turning while game time is slowed or stopped. Eight frames
    // of 0.08 make a full turn of 0.64.
    anim->unscaledTime = true;
    anim->frameTime = 0.08f;
    std::vector<engine::Sprite> frames;
    for (int i = 1; i <= 8; ++i) frames.push_back(picture("ui/spinner.png", "frame" + std::to_string(i)));
    anim->SetFrames(frames);
  };
  uiManager_ = gameObject()->AddComponent<UIManager>();

  // The warm-up: the spinner over its caption.
  auto* warm = canvas_->Add<engine::Image>("RaceWarmUp");
  warm->sprite = picture("ui/pill.png");
  warm->type = engine::Image::Type::Sliced;
  warm->raycast = false;
  warm->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {460, 240});
  spinner(*warm, {0, 40});
  AddScreenLabel(*warm, "Caption", {0.5f, 0}, {0, 30}, {420, 70}, 44)->text = "WARM UP";
  warm->SetActive(false);
  // LateUpdate does not touch the warm-up panel; it is reached through this pointer.
  uiManager_->raceWarmUpAnimationObj = warm;

  // The waiting panel, with its text in lines that fit.
  auto* waiting = canvas_->Add<engine::Image>("Waiting");
  waiting->sprite = picture("ui/pill.png");
  waiting->type = engine::Image::Type::Sliced;
  waiting->raycast = false;
  waiting->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {560, 300});
  spinner(*waiting, {0, 70});
  auto* text = AddScreenLabel(*waiting, "Text", {0.5f, 0}, {0, 30}, {500, 130}, 42);
  text->style.wrap = true;
  waiting->SetActive(false);
  waiting_ = waiting;
  // These callbacks hold plain widget pointers, valid as long as the canvas lives. Showing the
  // panel puts back the wording for the other players, so the simulation wording has to be set
  // after it, not before.
  uiManager_->showWaitingUI = [waiting, text] {
    text->text = "WAITING FOR THE OTHER PLAYERS";
    waiting->SetActive(true);
  };
  uiManager_->simulatorProcessingStart = [text] { text->text = "WAITING FOR THE SIMULATION"; };
  uiManager_->hideWaitingUI = [waiting] { waiting->SetActive(false); };

  // The track-result banner: a ribbon, its title and the winner's bouncing name.
  auto* banner = canvas_->Add<engine::Widget>("TrackResult");
  banner->rect.AnchorAt({0.5f, 0.5f}, {0, 80}, {600, 330});
  auto* ribbon = banner->Add<engine::Image>("Ribbon");
  ribbon->sprite = picture("ui/banner_good.png");
  ribbon->raycast = false;
  ribbon->rect.AnchorAt({0.5f, 1}, {0, 0}, {600, 200});
  bannerTitle_ = AddScreenLabel(*ribbon, "Title", {0.5f, 0.5f}, {0, 8}, {500, 90}, 46);
  auto* namePill = banner->Add<engine::Image>("NamePill");
  namePill->sprite = picture("ui/pill.png");
  namePill->type = engine::Image::Type::Sliced;
  namePill->raycast = false;
  namePill->rect.AnchorAt({0.5f, 0}, {0, 0}, {480, 110});
  // Added before the name, so it is drawn beneath it.
  auto* shadow = namePill->Add<engine::Text>("NameShadow");
  shadow->rect.Stretch();
  shadow->style.bold = true;
  shadow->style.color = {0, 0, 0, 0.55f};
  auto* name = namePill->Add<engine::Text>("Name");
  name->rect.Stretch();
  name->style.bold = true;
  bannerName_ = engine::GameObject::Create("TrackResultName", transform())->AddComponent<FontAnimationBounceLocalized>();
  bannerName_->animatedText = name;
  bannerName_->shadowText = shadow;
  bannerName_->SetSize(56);
  banner->SetActive(false);
  uiManager_->trackResultObj = banner;
  uiManager_->trackResultAnimImage = ribbon;
  uiManager_->trackResultPlayerNumAnimatedText = name;
  // The state arrives as a string and is matched against the names of the three results; an
  // unknown one leaves the banner as it was. Only a win by forfeit has a name to show, so the pill
  // is off for the other two.
  uiManager_->playBannerState = [this, namePill](const std::string& state) {
    for (TrackResultType t : {TrackResultType::WinByForfait, TrackResultType::RaceCancelled, TrackResultType::TryFaster})
      if (state == TrackResultStateName(t)) {
        bannerTitle_->text = BannerTitle(t);
        namePill->SetActive(t == TrackResultType::WinByForfait);
      }
  };
}

void RaceScreenOverlay::LateUpdate() {
  // The limit is 0.5625: a 3:4 screen (0.75) matches the height, a 1080 by 2400 one (0.45) the
  // width.
  canvas_->matchWidthOrHeight = engine::Screen::aspect() > 720.0f / 1280.0f ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  if (!roundState) return;
  const Shown now = roundState();
  // A change of `simulation` counts only while waiting, where it shows the panel again with the
  // other wording.
  if (now.waiting != last_.waiting || (now.waiting && now.simulation != last_.simulation)) {
    if (now.waiting)
      uiManager_->ShowWaitingUI(now.simulation);
    else
      uiManager_->HideWaitingUI();
  }
  // Only the result itself is compared; a new name or colour with the same result does not update
  // the banner.
  if (now.result != last_.result) {
    if (now.result) {
      uiManager_->StartCoroutine(uiManager_->ShowResult(*now.result, now.resultColor, now.resultName));
      // The bouncing text takes the name and colour the banner gave its text.
      if (*now.result == TrackResultType::WinByForfait) bannerName_->SetText(now.resultName, now.resultColor);
    } else if (uiManager_->trackResultObj) {
      uiManager_->trackResultObj->SetActive(false);
    }
  }
  // Stored last, after the comparisons, so each change is acted on once. The default last_ means
  // that a wait or result already present on the first call counts as a change.
  last_ = now;
}

}  // namespace slugrace
