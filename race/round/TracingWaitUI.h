#pragma once
// The panel an online round shows once the local player has drawn: one row per participant
// that turns ready (with the slug's head), not qualified or gone as the match events arrive,
// "WAITING CHALLENGERS" meanwhile and, on the host after a while, the button that goes on
// without the latecomers; "WARM UP" once every trace is in, until the race is played.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "model/ServiceRecords.h"

namespace engine {
class Button;
class Canvas;
class Image;
class SpriteAtlas;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class TraceWaitingUserUI;

class TracingWaitUI : public engine::Component {
 public:
  explicit TracingWaitUI(const engine::SpriteAtlas* atlas = nullptr);
  ~TracingWaitUI() override;

  // The host's force button; the online round takes the press.
  std::function<void()> onForceSimulation;
  // Seconds before the host may go on without the latecomers.
  float forceButtonDelay = 10.0f;

  void ShowWaitingUI();
  void SimulatorProcessingStart();
  void HideWaitingUI();
  void OnNewTraceAdded(const BCurrentStateInfo& traceInfo);
  void OnPlayerLeaveMatch(const BUser& user);

  // ---- what the screen shows ----
  engine::Canvas* canvas() const { return canvas_.get(); }
  bool Shown() const;
  bool ForceButtonShown() const;
  const std::vector<TraceWaitingUserUI*>& usersTabs() const { return usersTabs_; }
  const std::string& StateText() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Routine WaitAndActiveForceSimulationRoutine();
  TraceWaitingUserUI* TabOf(int racePlayerID) const;

  const engine::SpriteAtlas* atlas_;
  std::unique_ptr<engine::Canvas> canvas_;
  engine::Widget* waitingTraceWrapper = nullptr;
  engine::Widget* simulationRunningPanel = nullptr;
  engine::Text* lobbyStateText = nullptr;
  engine::Button* forceSimulationStartButtonObject = nullptr;
  engine::Widget* userPanelContent = nullptr;
  engine::Image* board_ = nullptr;
  std::vector<TraceWaitingUserUI*> usersTabs_;
  bool warmingUp = false;
  bool host_ = false;
  engine::RoutineHandle ForceSimulationButtonRoutine;
  std::vector<engine::EventSubscription> subscriptions_;
};

}  // namespace slugrace
