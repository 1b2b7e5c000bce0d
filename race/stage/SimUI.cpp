/*
 * Follows the first slug of a running simulation and passes its stamina and speed events to a set
 * of gauges. Update looks up the simulation each frame, subscribes once per watched slug and lets
 * go when the run is over. Subscribing does not depend on the debug setting, so gauges switched on
 * halfway already hold current values.
 */
#include "race/stage/SimUI.h"

#include "engine/render/Screen.h"
#include "race/stage/SlugGauges.h"
#include "simulation/SlugControllerSim.h"

namespace slugrace {

SimUI::SimUI(const GameSettings& settings, const engine::SpriteAtlas* atlas)
    : settings_(settings), atlas_(atlas), canvas_(std::make_unique<engine::Canvas>("SimUI")) {
  canvas_->sortingOrder = 9;
}

SimUI::~SimUI() = default;

void SimUI::Awake() {
  slugStatsUI_ = gameObject()->AddComponent<SlugStatsUI>();
  BuildSlugGauges(*canvas_, atlas_, *slugStatsUI_);
  HideSimUI();
}

void SimUI::OnEnable() { engine::UIEventSystem::Main().Add(canvas_.get()); }
void SimUI::OnDisable() { engine::UIEventSystem::Main().Remove(canvas_.get()); }

void SimUI::ShowSimUI() {
  shown_ = true;
  canvas_->SetActive(true);
}

void SimUI::HideSimUI() {
  shown_ = false;
  canvas_->SetActive(false);
}

void SimUI::Update() {
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  SimulationManager* sim = simulator ? simulator() : nullptr;
  // The check for slugs also guards the call to front() below.
  const bool running = sim && !sim->IsDone() && !sim->Failed() && !sim->Slugs().empty();
  if (!running) {
    if (shown_) HideSimUI();
    // Cleared with the subscriptions, so the next run subscribes anew even if its first slug has
    // the same address.
    watched_ = nullptr;
    stamina_ = {};
    speed_ = {};
    return;
  }
  SlugControllerSim* first = sim->Slugs().front().get();
  if (first != watched_) {
    watched_ = first;
    slugStatsUI_->InitSlugStatsUI(first->MaxStamina(), first->RoadSpeedMultiplier());
    SlugStatsUI* stats = slugStatsUI_;
    stamina_ = first->OnStaminaUpdate.Subscribe(
        [stats](float stamina, StaminaConsumptionLevel level) { stats->SetStamina(static_cast<int>(stamina), level); });
    // Read once per watched slug; a later change of the setting counts from the next one.
    const float cap = settings_.slugTraceSpeedCapRuntime;
    speed_ = first->OnSpeedUpdate.Subscribe([stats, cap](float speed, float) { stats->SetSpeed(speed, 0.0f, cap); });
  }
  if (settings_.DEBUG_showSimulation && !shown_) ShowSimUI();
  if (!settings_.DEBUG_showSimulation && shown_) HideSimUI();
}

}  // namespace slugrace
