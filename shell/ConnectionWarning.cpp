/*
 * Shows a warning icon on a canvas of its own and copies the game object's WarningShown() into the
 * icon's visibility in every LateUpdate. The canvas exists from construction but is registered for
 * UI events only between OnEnable and OnDisable, and inSystem_ keeps each add matched by one
 * remove. Build may run before or after enabling, because LateUpdate leaves the icon alone until
 * it exists.
 */
#include "shell/ConnectionWarning.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "shell/GameManager.h"

namespace slugrace {

ConnectionWarning::ConnectionWarning() : canvas_(std::make_unique<engine::Canvas>("ConnectionWarning")) {
  canvas_->sortingOrder = 99;  // over every screen, under the message boxes
}

ConnectionWarning::~ConnectionWarning() {
  // The event system was given a raw pointer, so the canvas has to be taken out before canvas_
  // frees it.
  if (inSystem_) engine::UIEventSystem::Main().Remove(canvas_.get());
}

void ConnectionWarning::Build(GameManager* game, const engine::SpriteAtlas* atlas) {
  game_ = game;
  // A repeated call takes the new game pointer but builds no second icon and ignores the atlas.
  if (icon_) return;
  // A red round button holding the globe, with a "!" badge.
  icon_ = canvas_->Add<engine::Button>("WarningIcon");
  icon_->rect.AnchorAt({1, 1}, {-24, -24}, {104, 104});
  if (atlas && atlas->Has("ui/button_round.png")) {
    icon_->sprite = atlas->Get("ui/button_round.png");
    icon_->preserveAspect = true;
  }
  icon_->color = {0.95f, 0.3f, 0.25f, 1.0f};
  auto* globe = icon_->Add<engine::Image>("Globe");
  globe->rect.AnchorAt({0.5f, 0.5f}, {0, 4}, {64, 64});
  // The globe covers the middle of the button; with raycast off it does not take the press meant
  // for the button.
  globe->raycast = false;
  if (atlas && atlas->Has("ui/icons/online.png")) {
    globe->sprite = atlas->Get("ui/icons/online.png");
    globe->preserveAspect = true;
  }
  auto* mark = icon_->Add<engine::Text>("Mark");
  mark->rect.AnchorAt({1, 0}, {-8, 8}, {40, 44});
  mark->text = "!";
  mark->style.fontSize = 40;
  mark->style.bold = true;
  mark->style.shadow = true;
  icon_->onClick.Add([this] {
    if (game_) game_->UI_Event_OnWarningButtonPressed();
  });
  icon_->SetActive(false);
}

void ConnectionWarning::OnEnable() {
  if (!inSystem_) engine::UIEventSystem::Main().Add(canvas_.get());
  inSystem_ = true;
}

void ConnectionWarning::OnDisable() {
  if (inSystem_) engine::UIEventSystem::Main().Remove(canvas_.get());
  inSystem_ = false;
}

void ConnectionWarning::LateUpdate() {
  // The limit is 0.5625: a 1080 by 2400 screen has 0.45 and gets 0, a 1536 by 2048 one has 0.75
  // and gets 1.
  canvas_->matchWidthOrHeight = engine::Screen::aspect() > 720.0f / 1280.0f ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  if (!icon_) return;
  const bool warn = game_ && game_->WarningShown();
  if (icon_->activeSelf() != warn) icon_->SetActive(warn);
  if (!warn) return;
  // The clock runs only while the warning shows. The scale swings between 0.92 and 1.08, one full
  // pulse taking about 1.57 seconds (2 pi / 4).
  clock_ += engine::Time::unscaledDeltaTime();
  // A slow pulse on real time, so it keeps drawing the eye during a slowed replay too.
  const float s = 1.0f + 0.08f * std::sin(clock_ * 4.0f);
  icon_->rect.localScale = {s, s};
}

}  // namespace slugrace
