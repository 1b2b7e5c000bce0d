#pragma once
// The race screen's own overlays on widgets, driven through UIManager: the warm-up spinner, the
// waiting panel while the race is computed, and the track-result banner (a win by forfeit with
// the winner's bouncing name, a cancelled race, "try faster"). The scene tells it what the round
// shows; it shows each change once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "race/RaceScreen.h"
#include "race/widgets/BeatWidgets.h"

namespace slugrace {

class RaceScreenOverlay : public engine::Component {
 public:
  explicit RaceScreenOverlay(const engine::SpriteAtlas* atlas = nullptr);
  ~RaceScreenOverlay() override;

  // What the round shows now.
  struct Shown {
    bool waiting = false;
    bool simulation = true;  // waiting for the race to be computed, else for the other players
    std::optional<TrackResultType> result;
    std::string resultName;
    engine::Color resultColor = engine::Color::white();
  };
  std::function<Shown()> roundState;

  UIManager* uiManager() const { return uiManager_; }
  engine::Canvas* canvas() const { return canvas_.get(); }
  engine::Widget* waitingPanel() const { return waiting_; }
  engine::Text* bannerTitle() const { return bannerTitle_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  const engine::SpriteAtlas* atlas_;
  std::unique_ptr<engine::Canvas> canvas_;
  UIManager* uiManager_ = nullptr;
  engine::Widget* waiting_ = nullptr;
  engine::Text* bannerTitle_ = nullptr;
  FontAnimationBounceLocalized* bannerName_ = nullptr;
  Shown last_;
};

}  // namespace slugrace
