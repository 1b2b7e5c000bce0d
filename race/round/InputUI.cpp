/*
 * Keeps what the overlay shows in plain fields and copies it onto a widget tree once per frame.
 * The operations write those fields or start tweens on them; ShowTutorialPage also switches page
 * widgets itself. Build creates the tree once and hides the grade and tutorial, and Sync then
 * applies the fields and the caller's Frame to it, so a changed field shows at the next Sync. Sync
 * returns at once before Build or without the canvas enabled. The grade links three steps:
 * ShowInputResult starts a named animation state, BuildGrade defines those states, and Sync
 * advances the animation and derives scale, turn and alpha from it.
 */
#include "race/round/InputUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace slugrace::drawing {

namespace {
using Vector2Pair = std::pair<engine::Vector2, engine::Vector2>;
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kInk{0.16f, 0.12f, 0.18f, 1};
const engine::Color kShadow{0, 0, 0, 0.85f};

using engine::tweens::To;

// The getter and setter hold a reference to c, so the colour must outlive the tween or the tween
// must be killed through target. The optional done callback runs on completion, which lets a
// caller chain a second tween.
void TweenColor(engine::Color& c, engine::Color to, float duration, const void* target,
                std::function<void()> done = {}) {
  auto t = To<engine::Color>([&c] { return c; }, [&c](engine::Color v) { c = v; }, to, duration);
  t->SetTarget(target);
  if (done) t->OnComplete(std::move(done));
}
// Like TweenColor, this keeps a reference to f. The callers pass the field's own address as
// target, so killing by that address stops just that field's fade.
void TweenFloat(float& f, float to, float duration, const void* target) {
  To<float>([&f] { return f; }, [&f](float v) { f = v; }, to, duration)->SetTarget(target);
}

// The wording the player reads on the ribbon. ToString gives the animation state names instead, so
// a caption can change without touching the animation.
const char* GradeCaption(PlayerResultType t) {
  switch (t) {
    case PlayerResultType::Slow: return "SLOW";
    case PlayerResultType::WellDone: return "WELL DONE";
    case PlayerResultType::Wow: return "WOW!";
    case PlayerResultType::YoureOut: return "YOU'RE OUT";
  }
  // Reached only by a value outside the four enumerators, such as one cast from an int.
  return "";
}

// Leaves the text itself empty for the caller or Sync to fill in. The shadow's colour and offset
// are set even when the shadow is off.
engine::Text* AddText(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                      engine::Vector2 size, float fontSize, engine::Color colour, bool shadow = true) {
  auto* t = parent.Add<engine::Text>(name);
  t->rect.AnchorAt(anchor, pos, size);
  t->style.fontSize = fontSize;
  t->style.bold = true;
  t->style.color = colour;
  t->style.shadow = shadow;
  t->style.shadowColor = kShadow;
  t->style.shadowOffset = {2.5f, -2.5f};
  return t;
}

// With raycast off, an icon laid over a button lets the touch through to the button. Since the
// aspect is preserved, size is a box the picture fits into, not its exact shape.
engine::Image* AddPicture(engine::Widget& parent, const char* name, const engine::Sprite& sprite, engine::Vector2 anchor,
                          engine::Vector2 pos, engine::Vector2 size) {
  auto* img = parent.Add<engine::Image>(name);
  img->rect.AnchorAt(anchor, pos, size);
  img->sprite = sprite;
  img->preserveAspect = true;
  img->raycast = false;
  return img;
}
}  // namespace

// These strings are keys: BuildGrade names the animation states with them and ShowInputResult
// plays a state by them, so both must keep using this function.
const char* ToString(PlayerResultType type) {
  switch (type) {
    case PlayerResultType::Slow: return "Slow";
    case PlayerResultType::WellDone: return "WellDone";
    case PlayerResultType::Wow: return "Wow";
    case PlayerResultType::YoureOut: return "YoureOut";
  }
  return "";
}

// Defined here so that the header needs only a forward declaration. Without an atlas the sprites
// keep their default state, and Build tests valid() where a plain colour has to take over.
struct InputUI::Pictures {
  engine::Sprite pill, barBack, barFill, attempt, roundButton, info, back, panel, button;
  // Indexed by the int value of PlayerResultType, so Build must fill them in the enum's order:
  // Slow, WellDone, Wow, YoureOut.
  engine::Sprite ribbons[4];
  engine::Sprite start, finish, checkpoint, ring, hand, dot, hitMarker, obstacle;
};

// The constructor and destructor live in this file because unique_ptr needs the complete Pictures
// type to delete it.
InputUI::InputUI() : pictures_(std::make_unique<Pictures>()) {}
InputUI::~InputUI() {
  // Both fades write into members of this object, so they have to stop before the members go away.
  engine::tweens::Kill(&traceBarAlpha);
  engine::tweens::Kill(&infoButtonAlpha);
}

// ---- operations --------------------------------------------------------------------------------

void InputUI::ShowAttempts(int availableAttempts, std::optional<engine::Color> colour) {
  // There are only kAttemptIcons icons to light. A count of 7 is logged and becomes 5, and a count
  // of -1 becomes 0 below.
  if (availableAttempts > kAttemptIcons) {
    engine::Log::Warning("UI don't allow that many attempts, max allowed is 5");
    availableAttempts = kAttemptIcons;
  }
  attemptsShown = std::max(0, availableAttempts);
  // Without a colour the icons keep the one from the previous call.
  if (colour) attemptsColor = *colour;
}

// The old fade is killed first, otherwise a running hide would keep writing the same field. The
// alpha restarts from 0, so a bar that is already visible fades in anew.
void InputUI::ShowTraceInputBar() {
  engine::tweens::Kill(&traceBarAlpha);
  traceBarAlpha = 0.0f;
  TweenFloat(traceBarAlpha, 1.0f, 0.5f, &traceBarAlpha);
}
// Fades from the current alpha rather than from 1, so a show that is cut short turns round without
// a jump. Sync keeps the band up until the alpha has dropped to 0.01.
void InputUI::HideTraceInputBar() {
  engine::tweens::Kill(&traceBarAlpha);
  TweenFloat(traceBarAlpha, 0.0f, 0.5f, &traceBarAlpha);
}
void InputUI::ShowInfoButton() {
  infoButtonInteractable = true;
  engine::tweens::Kill(&infoButtonAlpha);
  infoButtonAlpha = 0.0f;
  TweenFloat(infoButtonAlpha, 1.0f, 0.5f, &infoButtonAlpha);
}
// The button stops answering at once, although it stays visible while its alpha fades over half a
// second.
void InputUI::HideInfoButton() {
  engine::tweens::Kill(&infoButtonAlpha);
  TweenFloat(infoButtonAlpha, 0.0f, 0.5f, &infoButtonAlpha);
  infoButtonInteractable = false;
}
// Goes to red and then to white, each leg lasting errorTime, so the default 0.15 gives 0.3 s in
// all. It ends on white whatever the colour was before. The caller's colour must stay alive
// through both legs, because the second starts from the first one's callback.
void InputUI::FlashError(engine::Color& background) {
  engine::Color* bg = &background;
  const float t = errorTime;
  TweenColor(background, kRed, t, bg, [bg, t] { TweenColor(*bg, kWhite, t, bg); });
}

// A coroutine that sets the fields and then waits animationTime. It doesn't take the grade down
// afterwards; that is left to HideInputResult. The result and colour come by value, so nothing of
// the caller's is referenced across the wait.
engine::Routine InputUI::ShowInputResult(PlayerResultType result, engine::Color colour, float animationTime,
                                         float debugInputTime) {
  playerResultShown = true;
  playerResult = result;
  gradeAnimation_.Play(ToString(result));
  // The YoureOut grade plays no clip through this callback.
  if (playClip && result != PlayerResultType::YoureOut) playClip(result);
  // A time of exactly 0 counts as no time, and debugText is then left as it is. A time of 1.5
  // gives "TIME:1.50s".
  if (showDebuginputTime && debugInputTime != 0.0f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(debugInputTime));
    debugText = std::string("TIME:") + buf + "s";
  }
  playerResultTint = colour;
  co_await engine::WaitForSeconds(animationTime);
}

// playerResult keeps its last value, which is why Sync checks playerResultShown as well.
void InputUI::HideInputResult() {
  playerResultShown = false;
  if (showDebuginputTime) debugText.clear();
}

void InputUI::ShowTutorialPage(int page) {
  // The size is cast to int before subtracting, since 0 - 1 would wrap in an unsigned type. With
  // two pages, 5 becomes 1 and -1 becomes 0; with no pages the result is 0 and the loop below does
  // nothing.
  tutorialPage = std::clamp(page, 0, std::max(0, static_cast<int>(pages_.size()) - 1));
  for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetActive(static_cast<int>(i) == tutorialPage);
}

// ---- widgets -----------------------------------------------------------------------------------

void InputUI::Build(const engine::SpriteAtlas* atlas, int tutorialPages) {
  // A second call changes nothing, so the raw widget pointers keep referring to the one tree and
  // the icon and page lists don't grow.
  if (canvas_) return;
  engine::TweenRunner::Ensure();  // its fades are tweens
  Pictures& p = *pictures_;
  if (atlas) {
    auto get = [atlas](const char* file) { return atlas->Get(file); };
    p.pill = get("ui/pill.png");
    p.barBack = get("ui/bar_back.png");
    p.barFill = get("ui/bar_fill_tint.png");
    p.attempt = get("ui/icons/attempt.png");
    p.roundButton = get("ui/button_round.png");
    p.info = get("ui/icons/info.png");
    p.back = get("ui/icons/back.png");
    p.panel = get("ui/panel.png");
    p.button = get("ui/button.png");
    p.ribbons[0] = get("ui/banner_slow.png");
    p.ribbons[1] = get("ui/banner_good.png");
    p.ribbons[2] = get("ui/banner_fast.png");
    p.ribbons[3] = get("ui/banner_out.png");
    p.start = get("track/start.png");
    p.finish = get("track/finish.png");
    p.checkpoint = get("track/checkpoint.png");
    p.ring = get("track/target_ring.png");
    p.hand = get("ui/hand.png");
    p.dot = get("track/trace_dot.png");
    p.hitMarker = get("track/hit_marker.png");
    p.obstacle = get("obstacles/rock.png");
  }
  canvas_ = std::make_unique<engine::Canvas>("DrawingOverlay");
  canvas_->sortingOrder = 12;

  flash_ = canvas_->Add<engine::Image>("ErrorFlash");
  flash_->rect.Stretch();
  // The flash stretches over the whole canvas, so it must not catch the touches meant for the
  // drawing.
  flash_->raycast = false;
  // The band: a dark pill, so every slug colour reads on it.
  auto* band = canvas_->Add<engine::Image>("Band");
  band->sprite = p.pill;
  band->type = engine::Image::Type::Sliced;
  // A white tint leaves the pill picture's own colours; without the picture a dark, nearly opaque
  // fill keeps the text readable.
  band->color = p.pill.valid() ? kWhite : engine::Color{0.2f, 0.16f, 0.24f, 0.9f};
  band->raycast = false;
  band_ = band;
  back_ = band->Add<engine::Button>("BackButton");
  back_->rect.AnchorAt({0, 0.5f}, {12, 0}, {92, 92});
  back_->sprite = p.roundButton;
  back_->preserveAspect = true;
  // The handler is looked up at the click, so onBackButton may be set or replaced after Build.
  // Sync hides the button while there is none.
  back_->onClick.Add([this] {
    if (onBackButton) onBackButton();
  });
  AddPicture(*back_, "BackIcon", p.back, {0.5f, 0.5f}, {0, 4}, {60, 60});
  turn_ = AddText(*band, "Turn", {0, 1}, {120, -8}, {460, 58}, 40, kWhite);
  // Anchor and pivot are both the top left corner, so the line starts 120 in and 8 down from the
  // band's corner.
  turn_->rect.pivot = {0, 1};
  turn_->style.alignment = engine::TextAlignment::MiddleLeft;
  timeBack_ = band->Add<engine::Image>("TimeBar");
  timeBack_->rect.AnchorAt({0, 0}, {120, 16}, {250, 40});
  timeBack_->sprite = p.barBack;
  timeBack_->type = engine::Image::Type::Sliced;
  timeBack_->raycast = false;
  timeFill_ = timeBack_->Add<engine::Image>("TimeBarFill");
  timeFill_->rect.Stretch(4);
  timeFill_->sprite = p.barFill;
  timeFill_->type = engine::Image::Type::Filled;
  timeFill_->raycast = false;
  for (int i = 0; i < kAttemptIcons; ++i) {
    // The left edges fall at 386, 423, 460, 497 and 534. The step of 37 is less than the width of
    // 40, so neighbouring boxes overlap by 3.
    engine::Image* icon = AddPicture(*band, "Attempt", p.attempt, {0, 0}, {386.0f + 37.0f * static_cast<float>(i), 16},
                                     {40, 40});
    icon->rect.pivot = {0, 0};
    attemptIcons_.push_back(icon);
  }
  info_ = band->Add<engine::Button>("InfoButton");
  info_->rect.AnchorAt({1, 0.5f}, {-10, 0}, {104, 104});
  info_->sprite = p.roundButton;
  info_->preserveAspect = true;
  info_->onClick.Add([this] {
    if (onInfoButton) onInfoButton();
  });
  infoIcon_ = AddPicture(*info_, "InfoIcon", p.info, {0.5f, 0.5f}, {0, 4}, {70, 70});

  // The reason a stroke failed takes the turn's line for a moment: the band is the one place
  // that never covers the track.
  failure_ = AddText(*band, "Failure", {0, 1}, {120, -8}, {460, 58}, 26, engine::Color{1, 0.85f, 0.3f, 1});
  failure_->rect.pivot = {0, 1};
  failure_->style.alignment = engine::TextAlignment::MiddleLeft;
  // Gives the band its size as well as a first position; Sync chooses the side again on each
  // enabled frame.
  PlaceBand(true);

  // Both builders take their sprites from pictures_ and add to canvas_, so they come after the
  // atlas lookups and the canvas.
  BuildGrade(atlas);
  BuildTutorial(atlas, tutorialPages);
}

// Anchor and pivot share the same edge, so the offset is the gap to it: -8 below the top or +8
// above the bottom. With equal anchors, sizeDelta is the band's full size.
void InputUI::PlaceBand(bool top) {
  bandAtTop_ = top;
  const float side = top ? 1.0f : 0.0f, sign = top ? -1.0f : 1.0f;
  band_->rect.anchorMin = band_->rect.anchorMax = {0.5f, side};
  band_->rect.pivot = {0.5f, side};
  band_->rect.anchoredPosition = {0, 8 * sign};
  band_->rect.sizeDelta = {704, 126};
}

engine::Rect InputUI::BandScreenRect() const {
  if (!canvas_ || !band_) return {};
  // The layout is refreshed first, so that the rectangle reflects the latest PlaceBand.
  canvas_->UpdateLayout();
  const engine::Rect r = band_->canvasRect();
  return engine::Rect::MinMax(canvas_->CanvasToScreen(r.min()), canvas_->CanvasToScreen(r.max()));
}

void InputUI::BuildGrade(const engine::SpriteAtlas*) {
  grade_ = canvas_->Add<engine::CanvasGroup>("Grade");
  grade_->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {620, 300});
  grade_->blocksRaycasts = false;
  // The ribbon chosen here is only a start value; Sync swaps it for the one that matches the
  // result.
  gradeRibbon_ = AddPicture(*grade_, "Ribbon", pictures_->ribbons[1], {0.5f, 0.5f}, {0, 30}, {620, 207});
  gradeText_ = AddText(*gradeRibbon_, "GradeText", {0.5f, 0.5f}, {0, 6}, {470, 100}, 60, kWhite);
  debugTime_ = AddText(*grade_, "DebugTime", {0.5f, 0}, {0, 20}, {400, 50}, 28, kWhite);

  // One state per grade; each lasts as long as the grade is shown.
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "Grade";
  // Sync reads these lengths back as seconds to time the pop and the fade, so changing one
  // stretches how long that grade stays visible.
  const std::pair<PlayerResultType, float> states[] = {{PlayerResultType::Slow, 2.0f},
                                                      {PlayerResultType::WellDone, 2.0f},
                                                      {PlayerResultType::Wow, 3.0f},
                                                      {PlayerResultType::YoureOut, 2.0f}};
  for (const auto& [type, seconds] : states) {
    engine::AnimatorState s;
    s.name = ToString(type);
    s.length = seconds;
    controller->states.push_back(s);
  }
  gradeAnimation_.SetController(controller);
  grade_->SetActive(false);
}

void InputUI::BuildTutorial(const engine::SpriteAtlas*, int pages) {
  Pictures& p = *pictures_;
  tutorial_ = canvas_->Add<engine::CanvasGroup>("Tutorial");
  tutorial_->rect.Stretch();
  auto* dim = tutorial_->Add<engine::Image>("Dim");
  dim->rect.Stretch();
  dim->color = {0, 0, 0, 0.6f};  // takes the touches: no stroke under the tutorial
  auto* panel = tutorial_->Add<engine::Image>("Panel");
  panel->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {660, 940});
  panel->sprite = p.panel;
  panel->type = engine::Image::Type::Sliced;
  if (!p.panel.valid()) panel->color = {0.98f, 0.93f, 0.82f, 1};

  struct PageText {
    const char* title;
    const char* caption;
  };
  const PageText texts[] = {
      {"DRAW THE PATH", "Put your finger on the start and draw to the finish without lifting it."},
      {"CHECKPOINTS", "Cross every checkpoint on the way and keep clear of the rocks. Be quick: the bar shows the time left."},
  };
  // Only two page texts exist, so 3 becomes 2 and a negative count becomes 0.
  const int count = std::clamp(pages, 0, 2);
  for (int i = 0; i < count; ++i) {
    auto* page = panel->Add<engine::Widget>("Page" + std::to_string(i + 1));
    page->rect.Stretch();
    AddText(*page, "Title", {0.5f, 1}, {0, -80}, {560, 70}, 46, kInk, false);
    auto* picture = page->Add<engine::Widget>("Picture");
    picture->rect.AnchorAt({0.5f, 0.5f}, {0, 120}, {560, 380});
    if (i == 0) {
      // The start low on the left, the finish high on the right, a drawn path between them.
      const Vector2Pair ends{{-140, -120}, {140, 120}};
      AddPicture(*picture, "Start", p.start, {0.5f, 0.5f}, ends.first, {220, 110});
      AddPicture(*picture, "Finish", p.finish, {0.5f, 0.5f}, ends.second, {220, 110});
      // Nine dots at t = 0.1 to 0.9; both ends are left out because the start and finish pictures
      // stand there.
      for (int d = 1; d < 10; ++d) {
        const float t = static_cast<float>(d) / 10.0f;
        // A straight line plus a sine bulge that vanishes at both ends. At d = 5 the line gives
        // (0, 0) and the bulge moves the dot to about (-90, 40), so the path bows up and to the
        // left.
        const float x = ends.first.x + (ends.second.x - ends.first.x) * t - 90 * std::sin(t * 3.14159f);
        const float y = ends.first.y + (ends.second.y - ends.first.y) * t + 40 * std::sin(t * 3.14159f);
        AddPicture(*picture, "Dot", p.dot, {0.5f, 0.5f}, {x, y}, {26, 26})->color = {0.3f, 0.7f, 1, 1};
      }
      engine::Image* hand = AddPicture(*picture, "Hand", p.hand, {0.5f, 0.5f}, {84, 104}, {110, 110});
      // The picture's own pivot, not its centre, lands on the given position; without the picture
      // the centre does.
      hand->rect.pivot = p.hand.valid() ? p.hand.pivot : engine::Vector2{0.5f, 0.5f};
    } else {
      AddPicture(*picture, "Checkpoint", p.checkpoint, {0.5f, 0.5f}, {-120, 40}, {150, 150});
      AddPicture(*picture, "Ring", p.ring, {0.5f, 0.5f}, {-120, 40}, {230, 230});
      AddPicture(*picture, "Rock", p.obstacle, {0.5f, 0.5f}, {140, -40}, {170, 170});
      AddPicture(*picture, "Hit", p.hitMarker, {0.5f, 0.5f}, {140, -40}, {90, 90});
    }
    engine::Text* caption = AddText(*page, "Caption", {0.5f, 0}, {0, 230}, {560, 150}, 32, kInk, false);
    caption->style.bold = false;
    caption->style.wrap = true;
    caption->text = texts[i].caption;
    page->FindAs<engine::Text>("Title")->text = texts[i].title;
    // With a count of 1 the first page is also the last, and its button reads PLAY! and closes the
    // tutorial.
    const bool last = i + 1 == count;
    auto* next = page->Add<engine::Button>("Next");
    next->rect.AnchorAt({0.5f, 0}, {0, 90}, {320, 110});
    next->sprite = p.button;
    next->type = engine::Image::Type::Sliced;
    AddText(*next, "Caption", {0.5f, 0.5f}, {0, 4}, {280, 70}, 40, kWhite)->text = last ? "PLAY!" : "NEXT";
    next->onClick.Add([this, last, i] {
      if (!last) ShowTutorialPage(i + 1);
      else if (onCloseTutorial) onCloseTutorial();
    });
    pages_.push_back(page);
  }
  // Must follow the loop: the page number is clamped to the pages added so far, and this call
  // hides all but the first.
  ShowTutorialPage(0);
  tutorial_->SetActive(false);
}

void InputUI::Sync(const Frame& f, int screenWidth, int screenHeight, float deltaTime) {
  if (!canvas_) return;
  // A landscape window scales the canvas by its height, a portrait or square one by its width.
  canvas_->matchWidthOrHeight = screenWidth > screenHeight ? 1.0f : 0.0f;
  canvas_->SetScreenSize(screenWidth, screenHeight);
  canvas_->SetActive(canvasEnabled);
  // While the canvas is off, the grade's animation doesn't advance either.
  if (!canvasEnabled) return;

  // The band moves to the bottom when at the top it would hide where the stroke must go.
  auto covers = [&](bool top) {
    // Measuring moves the real band and leaves it there, so a final PlaceBand has to follow.
    PlaceBand(top);
    canvas_->UpdateLayout();
    const engine::Rect area = band_->canvasRect();
    const engine::Vector2 lo = canvas_->CanvasToScreen(area.min()), hi = canvas_->CanvasToScreen(area.max());
    const engine::Rect screen = engine::Rect::MinMax(lo, hi);
    return std::any_of(f.keepClear.begin(), f.keepClear.end(), [&](const engine::Rect& r) { return r.Overlaps(screen); });
  };
  // The top wins if it is free, and also if both sides cover something. Only a covered top with a
  // free bottom puts the band at the bottom, which is measured only when the top covers.
  PlaceBand(!covers(true) || covers(false));

  // Even a full flash stays at 0.35 opacity, so the track shows through; an errorFlash of 0.5
  // gives 0.175.
  flash_->SetActive(f.errorFlash > 0.01f);
  flash_->color = {1, 0.1f, 0.1f, 0.35f * std::clamp(f.errorFlash, 0.0f, 1.0f)};
  // The alpha test keeps the band up after drawing ends, until the time bar has faded.
  band_->SetActive(f.drawing || traceBarAlpha > 0.01f);
  // The suffix adds 7 characters, so with one-byte letters a name up to 6 long keeps size 40, 7 to
  // 9 gives 34, and 10 or more gives 28.
  turn_->text = f.playerName.empty() ? "DRAW!" : f.playerName + ": DRAW!";
  // Long names entered in the picker still fit the band.
  turn_->style.fontSize = turn_->text.size() > 16 ? 28.0f : turn_->text.size() > 13 ? 34.0f : 40.0f;
  back_->SetActive(static_cast<bool>(onBackButton));
  turn_->style.color = f.slugColor;
  timeBack_->color = {1, 1, 1, traceBarAlpha};
  timeFill_->fillAmount = std::clamp(f.timeLeft, 0.0f, 1.0f);
  timeFill_->color = engine::Color{f.timeBarColor.r, f.timeBarColor.g, f.timeBarColor.b, traceBarAlpha};
  for (int i = 0; i < kAttemptIcons; ++i) {
    engine::Image* icon = attemptIcons_[static_cast<std::size_t>(i)];
    icon->SetActive(i < attemptsShown);
    // Half the player's colour: the drop stays a drop, and still says whose turn it is.
    icon->color = engine::Color{0.5f + 0.5f * attemptsColor.r, 0.5f + 0.5f * attemptsColor.g,
                                0.5f + 0.5f * attemptsColor.b, 1};
  }
  info_->SetActive(infoButtonAlpha > 0.01f);
  // The tutorial blocks the button without clearing infoButtonInteractable, so it answers again
  // once the tutorial is gone.
  info_->interactable = infoButtonInteractable && !f.tutorialShown;
  info_->color = {1, 1, 1, infoButtonAlpha};
  infoIcon_->color = {1, 1, 1, infoButtonAlpha};

  failure_->SetActive(!f.failureMessage.empty());
  failure_->text = f.failureMessage;
  // The turn and failure texts occupy the same rectangle, so exactly one of them is active.
  turn_->SetActive(f.failureMessage.empty());

  grade_->SetActive(playerResultShown && playerResult.has_value());
  if (playerResultShown && playerResult) {
    gradeAnimation_.Update(deltaTime);
    const float length = gradeAnimation_.currentState() ? gradeAnimation_.currentState()->length : 2.0f;
    // Turns the animation's progress into seconds: halfway through a 2 s state is t = 1. The clamp
    // holds t at the end if the grade stays shown longer, which leaves it fully faded out.
    const float t = std::clamp(gradeAnimation_.normalizedTime(), 0.0f, 1.0f) * length;
    // Pops in, breathes, and fades out over its last quarter second.
    const float in = engine::Evaluate(engine::Ease::OutBack, std::min(1.0f, t / 0.35f));
    const float breathe = 1.0f + 0.04f * std::sin(t * 7.0f);
    const bool wow = *playerResult == PlayerResultType::Wow;
    // OutBack overshoots 1 before it settles at 0.35 s; max keeps the scale from going negative.
    grade_->rect.localScale = engine::Vector2{1, 1} * std::max(0.0f, in * breathe);
    // Only Wow rocks, by up to 6 degrees at first, 3 at t = 0.75 and none from 1.5 s on.
    grade_->rect.rotation = wow ? 6.0f * std::sin(t * 9.0f) * (1.0f - std::min(1.0f, t / 1.5f)) : 0.0f;
    // With a length of 2, the alpha stays at 1 until t = 1.75 and is 0.4 at t = 1.9.
    grade_->alpha = std::clamp((length - t) / 0.25f, 0.0f, 1.0f);
    gradeRibbon_->sprite = pictures_->ribbons[static_cast<int>(*playerResult)];
    // The ribbon takes the slug's colour only as the text's: the ribbon's own colour is the grade.
    gradeText_->text = GradeCaption(*playerResult);
    gradeText_->style.color = kWhite;
    gradeText_->style.shadowColor = {playerResultTint.r * 0.35f, playerResultTint.g * 0.35f, playerResultTint.b * 0.35f, 0.95f};
  }
  // This text is a child of the grade group, so it appears only along with a grade.
  debugTime_->SetActive(!debugText.empty());
  debugTime_->text = debugText;

  tutorial_->SetActive(f.tutorialShown);
  tutorial_->alpha = f.tutorialAlpha;
}

}  // namespace slugrace::drawing
