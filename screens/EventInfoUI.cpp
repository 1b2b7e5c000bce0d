/*
 * Keeps one tournament's card up to date. SetInfos stores its ids and end time and fills the
 * texts, UpdateDisplayedInfos finds the same tournament in a newer list, and Update counts down
 * and asks for a new list at zero. While that request is open, eventUpdateNeededNotify holds
 * Update back, so the card does not ask again on each frame.
 */
#include "screens/EventInfoUI.h"

#include <cstdio>
#include <ctime>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "screens/LevelsSelectionUI.h"

namespace slugrace {

std::optional<EventInfoUI::Clock::time_point> EventInfoUI::ParseStart(const std::string& start) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The length check demands zero-padded fields, since %2d alone would take one digit. A seventh
  // conversion would mean text after the seconds.
  if (start.size() != 19 ||
      std::sscanf(start.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  // The lower bounds matter because %2d also reads a sign, as in "-5".
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Catches days the month lacks: 30 February passes the range check above but not this one.
  if (!date.ok()) return std::nullopt;
  return sys_days{date} + hours{h} + minutes{mi} + seconds{s};
}

std::string EventInfoUI::FormatRemaining(std::chrono::seconds remaining) {
  long long total = remaining.count();
  if (total < 0) total = 0;
  char buf[48];
  // Hours are not split into days: 108307 seconds gives "30:05:07".
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
  return buf;
}

int EventInfoUI::Prize(int playersNum, int mapCount, float curveAtOne) {
  // Dividing as floats keeps small events from dropping to zero: 50 players, 5 maps and a curve of
  // 5 give 2.5, which rounds to the even 2.
  const float v = static_cast<float>(playersNum) / 100.0f * (static_cast<float>(mapCount) / 5.0f) * curveAtOne;
  const float r = engine::Mathf::RoundHalfEven(v);
  return r > 0.0f ? static_cast<int>(r) : 0;
}

void EventInfoUI::SetInfos(const BEventInstance& eventInst) {
  active = true;
  const auto start = ParseStart(eventInst.start);
  if (!start) {
    // An end we cannot read shows no countdown rather than a wrong one.
    engine::Log::Error("Cannot read the tournament start: " + eventInst.start);
    // With no time left, the next Update asks for a new list.
    eventEndTime = now();
  } else {
    eventEndTime = *start + std::chrono::hours(eventInst.game_event.duration_hours);
  }
  if (playerNumText) playerNumText->text = std::to_string(eventInst.game_event.players_num);
  const float curve = GameData::IsLoaded() ? GameData::Settings().matchCoinsCurve.Evaluate(1.0f) : 0.0f;
  if (prizeText)
    prizeText->text = std::to_string(Prize(eventInst.game_event.players_num, static_cast<int>(eventInst.maps.size()), curve));
  currentEventID = eventInst.game_event.id;
  currentEventWorlds = eventInst.game_event.worlds;
  currentEventInstanceID = eventInst.id;
  if (endTimeText) endTimeText->text = FormatRemaining(std::chrono::duration_cast<std::chrono::seconds>(eventEndTime - now()));
}

std::optional<BEventInstance> EventInfoUI::UpdateDisplayedInfos(const std::vector<BEventInstance>& instances) {
  if (instances.empty()) {
    Deactivate();
    return std::nullopt;
  }
  const BEventInstance* found = nullptr;
  for (const auto& i : instances)
    if (i.game_event.id == currentEventID) {
      found = &i;
      break;
    }
  // Worlds are compared only after the whole list was searched by id, so an earlier entry with the
  // same worlds cannot win over the exact event.
  if (!found)
    for (const auto& i : instances)
      if (i.game_event.worlds == currentEventWorlds) {
        found = &i;
        break;
      }
  if (!found) {
    Deactivate();
    return std::nullopt;
  }
  SetInfos(*found);
  return *found;
}

void EventInfoUI::Deactivate() {
  // The event id and worlds are kept, so a later list can still match and bring the card back.
  active = false;
  currentEventInstanceID.reset();
}

void EventInfoUI::Update() {
  if (!active || eventUpdateNeededNotify) return;
  const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(eventEndTime - now());
  if (endTimeText) endTimeText->text = FormatRemaining(remaining);
  // The cast drops fractions, so the last part of a second already counts as ended.
  if (remaining.count() <= 0) {
    engine::Log::Info("Event ended, requiring new event list...");
    // Set before the request, because its callback clears the flag and might run at once.
    eventUpdateNeededNotify = true;
    engine::Ref<EventInfoUI> self(this);
    if (levelSelectionUI)
      levelSelectionUI->EventInfoUI_Event_EventRequireUpdate([self] {
        if (EventInfoUI* e = self.get()) e->eventUpdateNeededNotify = false;
      });
  }
}

}  // namespace slugrace
