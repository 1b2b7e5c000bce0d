#pragma once
// The developer's view of a race being computed: the stamina and speed gauges of the first
// participant's simulation slug, shown while the simulation runs when GameSettings'
// DEBUG_showSimulation is on.
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "model/GameSettings.h"
#include "race/SlugVisuals.h"
#include "simulation/SimulationManager.h"

namespace slugrace {

class SimUI : public engine::Component {
 public:
  SimUI(const GameSettings& settings, const engine::SpriteAtlas* atlas);
  ~SimUI() override;

  // The round's simulation, when there is one.
  std::function<SimulationManager*()> simulator;

  SlugStatsUI* SlugStats() const { return slugStatsUI_; }
  bool Shown() const { return shown_; }
  void ShowSimUI();
  void HideSimUI();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  const GameSettings& settings_;
  const engine::SpriteAtlas* atlas_;
  std::unique_ptr<engine::Canvas> canvas_;
  SlugStatsUI* slugStatsUI_ = nullptr;
  const SlugControllerSim* watched_ = nullptr;
  engine::EventSubscription stamina_, speed_;
  bool shown_ = false;
};

}  // namespace slugrace
