#pragma once
// The tournament card of the world map: time left, players and prize of one tournament, with a
// countdown that asks for a new tournament list when it runs out.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "model/ServiceRecords.h"

namespace engine {
class Text;
}

namespace slugrace {

class LevelsSelectionUI;

class EventInfoUI : public engine::Component {
 public:
  using Clock = std::chrono::system_clock;

  engine::Text* endTimeText = nullptr;
  engine::Text* prizeText = nullptr;
  engine::Text* playerNumText = nullptr;
  LevelsSelectionUI* levelSelectionUI = nullptr;

  std::optional<int> currentEventInstanceID;
  int currentEventID = 0;
  std::string currentEventWorlds;
  bool active = false;
  Clock::time_point eventEndTime;
  bool eventUpdateNeededNotify = false;
  // The current universal time (tests set their own).
  std::function<Clock::time_point()> now = [] { return Clock::now(); };

  void SetInfos(const BEventInstance& eventInst);
  // The instance of the same tournament (by event, else by worlds) in a new list; none
  // deactivates the card.
  std::optional<BEventInstance> UpdateDisplayedInfos(const std::vector<BEventInstance>& instances);
  void Deactivate();
  std::optional<int> GetCurrentEventInstanceID() const { return currentEventInstanceID; }
  bool IsActive() const { return active; }

  // "yyyy-MM-dd HH:mm:ss" as universal time; none when it does not read.
  static std::optional<Clock::time_point> ParseStart(const std::string& start);
  // Total hours, minutes and seconds, zero-padded: "30:05:07"; "0:00:00" at or below zero.
  static std::string FormatRemaining(std::chrono::seconds remaining);
  // max(0, round-half-even(players / 100 × maps / 5 × curve at 1)) in single precision.
  static int Prize(int playersNum, int mapCount, float curveAtOne);

 protected:
  void Update() override;
};

}  // namespace slugrace
