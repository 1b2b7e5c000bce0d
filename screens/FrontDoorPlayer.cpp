/*
 * Drives the opening screens by playing scripted touches, one step after another. The constructor
 * fills a list of steps, each with a function that returns touches when its screen is ready and
 * none while it must wait. Frame polls the current step, waits until it has stayed ready, then
 * feeds its touches over the following frames before it looks at the next step. Tap positions are
 * looked up from live widgets, so the steps hold no fixed coordinates.
 */
#include "screens/FrontDoorPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SceneRendering.h"
#include "engine/ui/CanvasComponent.h"
#include "engine/ui/Widgets.h"
#include "screens/MenuManager.h"
#include "screens/WorldMapUIManager.h"
#include "screens/ZipperIntro.h"

namespace slugrace {

namespace {

// Walks the tree depth first, parent before children, and leaves out the whole subtree of an
// inactive widget, so nth counts only matches that are switched on.
void Collect(engine::Widget& w, const std::string& name, std::vector<engine::Widget*>& out) {
  if (!w.activeSelf()) return;
  if (w.name() == name) out.push_back(&w);
  for (const auto& c : w.children()) Collect(*c, name, out);
}

std::vector<engine::ScriptedTouch> TapAt(std::optional<engine::Vector2> at) {
  if (!at) return {};
  return {{0.0f, engine::TouchPhase::Began, *at}, {0.1f, engine::TouchPhase::Ended, *at}};
}

template <class T>
T* Live() {
  return engine::FindObjectOfType<T>();
}

}  // namespace

// Matches are counted per canvas, not across canvases: with nth 1, a canvas holding one match is
// passed over, and a later canvas must hold two itself.
std::optional<engine::Vector2> FrontDoorPlayer::WidgetOnScreen(const std::string& name, int nth) {
  for (engine::CanvasComponent* c : engine::FindObjectsOfType<engine::CanvasComponent>()) {
    std::vector<engine::Widget*> found;
    Collect(c->canvas, name, found);
    if (static_cast<int>(found.size()) <= nth) continue;
    engine::Widget* w = found[static_cast<std::size_t>(nth)];
    const engine::Rect r = w->localRect();
    const engine::Vector2 centre = w->canvasTransform().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    return c->canvas.CanvasToScreen(centre);
  }
  return std::nullopt;
}

FrontDoorPlayer::FrontDoorPlayer() {
  using Touches = std::optional<std::vector<engine::ScriptedTouch>>;
  auto tapWhen = [](std::function<bool()> when, std::string widget, int nth = 0) {
    return [when, widget, nth]() -> Touches {
      if (when && !when()) return std::nullopt;
      auto at = WidgetOnScreen(widget, nth);
      if (!at) return std::nullopt;
      return TapAt(at);
    };
  };
  auto hubIn = [](WorldMapState s) {
    return [s] {
      WorldMapUIManager* hub = Live<WorldMapUIManager>();
      return hub && hub->mapInitSuccessfull && hub->currentWorldMapState == s;
    };
  };
  steps_.push_back({"zipper", []() -> Touches {
                      ZipperIntro* z = Live<ZipperIntro>();
                      engine::CameraComponent* cam = engine::CameraComponent::main();
                      if (!z || !z->active || !cam || !z->zipATransform || !z->zipBTransform) return std::nullopt;
                      // Both ends are world positions, so the main camera has to exist before the
                      // stroke can be built.
                      const engine::Vector2 a = cam->camera.WorldToScreen(z->zipATransform->position().xy());
                      const engine::Vector2 b = cam->camera.WorldToScreen(z->zipBTransform->position().xy());
                      return engine::TouchScript::Stroke(a, b, 0.0f, 0.8f, 1.0f / 30.0f);
                    }});
  steps_.push_back({"menu", tapWhen(
                                [] {
                                  MenuManager* m = Live<MenuManager>();
                                  return m && m->MenuButtonsShown();
                                },
                                "LocalMatch")});
  steps_.push_back({"world", tapWhen(hubIn(WorldMapState::CreateLocalMatch), "WorldTab")});
  steps_.push_back({"track", tapWhen(hubIn(WorldMapState::CreateLocalMatch), "Track", 0)});
  // nth 1 is the second active Track widget, so this step waits until one canvas shows at least
  // two.
  steps_.push_back({"track", tapWhen(hubIn(WorldMapState::CreateLocalMatch), "Track", 1)});
  steps_.push_back({"settings", tapWhen(hubIn(WorldMapState::CreateLocalMatch), "Settings")});
  steps_.push_back({"start", tapWhen(hubIn(WorldMapState::LocalMatchSettings), "Start")});
}

void FrontDoorPlayer::Frame(engine::Input& input, float now) {
  if (script_) {
    script_->Feed(input, now - scriptStart_);
    if (!script_->finished()) return;
    script_.reset();
    waitUntil_ = now + 0.6f;  // let the screen answer before the next look
  }
  if (finished() || now < waitUntil_) return;
  std::optional<std::vector<engine::ScriptedTouch>> touches = steps_[step_].ready();
  if (!touches || touches->empty()) {
    // A step that stops being ready loses the time it has waited, so the 1.2 seconds must be
    // unbroken.
    readySince_.reset();
    return;
  }
  // Buttons slide in when they appear: tap them once they have settled.
  if (!readySince_) readySince_ = now;
  if (now - *readySince_ < 1.2f) return;
  touches = steps_[step_].ready();
  readySince_.reset();
  done_.push_back(steps_[step_].name);
  ++step_;
  ++taps_;
  // Touch times are relative to this moment, which is why later feeds pass now minus scriptStart_.
  scriptStart_ = now;
  script_.emplace(std::move(*touches));
  script_->Feed(input, 0.0f);
}

}  // namespace slugrace
