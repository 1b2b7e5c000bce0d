/*
 * Puts up a modal overlay on a canvas of its own. Build creates the whole widget tree once and
 * leaves it hidden, Show switches the root on and off, and LateUpdate fits the canvas to the
 * window and moves the spinner. OnEnable and OnDisable register and unregister the canvas for
 * input, and `inSystem_` keeps those calls and the destructor in step.
 */
#include "shell/OverlayPanel.h"

#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"

namespace slugrace {

OverlayPanel::OverlayPanel(int sortingOrder) : canvas_(std::make_unique<engine::Canvas>("Overlay")) {
  canvas_->sortingOrder = sortingOrder;
}

// The event system was handed a raw canvas pointer, so it must drop it here, while `canvas_` is
// still alive; members are destroyed after this body.
OverlayPanel::~OverlayPanel() {
  if (inSystem_) engine::UIEventSystem::Main().Remove(canvas_.get());
}

void OverlayPanel::Build(const engine::SpriteAtlas* atlas, float panelHeight) {
  // A second call changes nothing, so widget pointers already handed out stay the same.
  if (root_) return;
  root_ = canvas_->Add<engine::CanvasGroup>("Root");
  root_->rect.Stretch();
  auto* backdrop = root_->Add<engine::Image>("Backdrop");
  backdrop->rect.Stretch();
  backdrop->color = {0.05f, 0.08f, 0.05f, 0.55f};
  backdrop->raycast = true;  // the overlay takes every press while shown

  panel = root_->Add<engine::Image>("Panel");
  panel->rect.AnchorAt({0.5f, 0.5f}, {0, 0}, {600, panelHeight});
  if (atlas && atlas->Has("ui/panel.png")) {
    panel->sprite = atlas->Get("ui/panel.png");
    panel->type = engine::Image::Type::Sliced;
  } else {
    panel->color = {0.98f, 0.95f, 0.86f, 1.0f};
  }

  // Offsets run down from the panel's top edge. The title at -30 with height 56 ends at 86, the
  // spinner fills 100 to 210 and the first line starts at 225. The width follows the panel: 600 -
  // 60 = 540.
  auto text = [this](const char* name, float y, float height, float size, bool bold, engine::Color color) {
    auto* t = panel->Add<engine::Text>(name);
    t->rect.anchorMin = {0, 1};
    t->rect.anchorMax = {1, 1};
    t->rect.pivot = {0.5f, 1};
    t->rect.anchoredPosition = {0, y};
    t->rect.sizeDelta = {-60, height};
    t->style.fontSize = size;
    t->style.bold = bold;
    t->style.color = color;
    t->style.wrap = true;
    return t;
  };
  const engine::Color ink{0.2f, 0.12f, 0.1f, 1};
  title = text("Title", -30, 56, 38, true, ink);
  spinner = panel->Add<engine::Image>("Spinner");
  spinner->rect.AnchorAt({0.5f, 1.0f}, {0, -100}, {110, 110});  // hangs from its top edge
  if (atlas && atlas->Has("ui/spinner.png")) {
    for (int i = 1; i <= 8; ++i) {
      engine::Sprite frame = atlas->Get("ui/spinner.png", "frame" + std::to_string(i));
      // A missing frame is skipped, which only shortens the cycle.
      if (frame.valid()) spinnerFrames_.push_back(frame);
    }
  }
  if (!spinnerFrames_.empty()) {
    spinner->sprite = spinnerFrames_.front();
    spinner->preserveAspect = true;
  } else {
    spinner->color = {0.93f, 0.55f, 0.2f, 1};
  }
  line1 = text("Line1", -225, 44, 28, true, ink);
  line2 = text("Line2", -280, 40, 20, false, {0.35f, 0.3f, 0.28f, 1});
  line3 = text("Line3", -325, 70, 18, false, {0.6f, 0.2f, 0.15f, 1});
  // Matches the initial `shown_` of false. A Show(true) made before Build would be undone here.
  root_->SetActive(false);
}

void OverlayPanel::Show(bool shown) {
  shown_ = shown;
  if (root_) root_->SetActive(shown);
}

void OverlayPanel::ShowSpinner(bool shown) {
  if (spinner) spinner->SetActive(shown);
}

bool OverlayPanel::spinnerShown() const { return spinner && spinner->activeSelf(); }

void OverlayPanel::OnEnable() {
  if (!inSystem_) engine::UIEventSystem::Main().Add(canvas_.get());
  inSystem_ = true;
}

void OverlayPanel::OnDisable() {
  if (inSystem_) engine::UIEventSystem::Main().Remove(canvas_.get());
  inSystem_ = false;
}

// The canvas is fitted even while hidden, so it has the right size when shown. 720/1280 is 0.5625:
// a 1920x1080 window (1.78) matches height, a 720x1600 one (0.45) matches width.
void OverlayPanel::LateUpdate() {
  // A window wider than the phone's shape matches its height, or the panel runs off it.
  canvas_->matchWidthOrHeight = engine::Screen::aspect() > 720.0f / 1280.0f ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  if (!shown_ || !spinner || !spinner->activeSelf()) return;
  if (spinnerFrames_.empty()) {
    // With no pictures the plain block itself turns, one full circle in 360/270, about 1.33
    // seconds.
    spinner->rect.rotation -= 270.0f * engine::Time::unscaledDeltaTime();
    return;
  }
  // Twelve pictures a second, on real time: it turns while a slowed replay waits too.
  spinnerClock_ += engine::Time::unscaledDeltaTime();
  // The modulo wraps the count: after 1.0 second with eight frames, 12 % 8 gives index 4. The
  // empty case has returned above, so it never divides by zero.
  const auto frame = static_cast<std::size_t>(spinnerClock_ * 12.0f) % spinnerFrames_.size();
  spinner->sprite = spinnerFrames_[frame];
}

}  // namespace slugrace
