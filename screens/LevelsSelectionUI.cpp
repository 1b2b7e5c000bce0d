/*
 * Keeps the world tabs, the tournament panel and the row of chosen tracks in step. Init matches
 * tabs to worlds by id and drops those without one; ChangeMode then adds or removes the stadium
 * tab, which sits last so that the other indexes hold. A tab press only raises OnWorldSelected,
 * while WorldSelection does the switch, showing a tournament in home mode or track buttons in
 * match mode. Track and slot presses go through SetTrack and RemoveTrack, which edit levelsToLoad
 * and rebuild the slots from it.
 */
#include "screens/LevelsSelectionUI.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/Layout.h"
#include "model/GameData.h"
#include "race/FourFrameAnimations.h"
#include "screens/EventInfoUI.h"
#include "screens/ScreenArt.h"

namespace slugrace {

namespace {

void Show(engine::Widget* w, bool shown) {
  if (w) w->SetActive(shown);
}

engine::Sprite PreviewOf(const GameMap& map) {
  return map.map ? ScreenArt::FromRef(map.map->bgPreview) : engine::Sprite{};
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  // getline yields no part after a final separator and none at all for empty text, so both are
  // added by hand: "3," gives two parts, the second one empty.
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  if (text.empty()) parts.emplace_back();
  return parts;
}

bool ReadsAsInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The whole text must be the number: "12" reads as 12, while "12a" stops at the letter and
  // fails. out is written only on success.
  if (!end || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// With worldId 2, the text "2" matches the world's tab, while "1,2" and "0" match the stadium. A
// single part that is not a number, such as "x", matches neither.
bool EventMatchesTab(const std::string& worlds, bool stadium, int worldId) {
  const std::vector<std::string> parts = Split(worlds, ',');
  if (stadium) return parts.size() > 1 || (parts.size() == 1 && parts[0] == "0");
  int id = 0;
  return parts.size() == 1 && ReadsAsInt(parts[0], id) && id == worldId;
}

void TrackUI::Init(const GameMap& m, std::function<void(const GameMap&)> onPress) {
  map = m;
  if (trackImage) trackImage->sprite = PreviewOf(m);
  // The handler passes the member map, because the argument m is a reference that may be gone when
  // the press comes. Assigning press_ replaces the subscription of an earlier Init.
  press_ = onClick.Subscribe([this, onPress] {
    if (onPress) onPress(map);
  });
}

void SelectedUI::Init(const GameMap& map, int currentIndex, std::function<void(int)> onPress) {
  index = currentIndex;
  if (trackImageObject) trackImageObject->SetActive(true);
  if (selectedImage) selectedImage->sprite = PreviewOf(map);
  press_ = onClick.Subscribe([this, onPress] {
    if (onPress) onPress(index);
  });
}

// Turns the slot into an empty one: the picture is hidden and presses no longer reach a handler.
// index keeps its earlier value.
void SelectedUI::Init() {
  if (trackImageObject) trackImageObject->SetActive(false);
  press_.Reset();
}

// Falls back to 5 both when the game data is not loaded and when its limit is zero or negative.
int LevelsSelectionUI::MaxTracks() const {
  const int n = GameData::IsLoaded() ? GameData::Settings().maxLevelInMultiplayer : 0;
  return n > 0 ? n : 5;
}

// The pointer leads into worldsList, so do not keep it across an Init, which assigns that list
// anew.
const GameWorldData* LevelsSelectionUI::WorldOfTab(int index) const {
  if (index < 0 || index >= static_cast<int>(worldsTabUI.size())) return nullptr;
  const int w = worldsTabUI[static_cast<std::size_t>(index)].worldIndex;
  if (worldsTabUI[static_cast<std::size_t>(index)].isStadium || w < 0 || w >= static_cast<int>(worldsList.size()))
    return nullptr;
  return &worldsList[static_cast<std::size_t>(w)];
}

bool LevelsSelectionUI::IsStadiumTab(int index) const {
  return index >= 0 && index < static_cast<int>(worldsTabUI.size()) && worldsTabUI[static_cast<std::size_t>(index)].isStadium;
}

void LevelsSelectionUI::Init() {
  initialized_ = true;
  // The panel holds its own list, so when GetWorldTabUIIndex marks a world as unlocked it changes
  // this copy.
  worldsList = GameData::IsLoaded() ? GameData::GetAllWorlds() : std::vector<GameWorldData>{};
  if (trackContent) trackContent->DestroyChildren();
  // The track buttons were children of the container just emptied, so their pointers must be
  // forgotten here.
  currentTrackUIList.clear();
  tabPresses_.clear();
  stadiumTabUI.isStadium = true;
  std::vector<WorldTabUI> kept;
  for (WorldTabUI tab : worldsTabUI) {
    // Stadium entries are left out and added back by ChangeMode, so a second Init does not produce
    // two of them.
    if (tab.isStadium) continue;
    Show(tab.lockObject, true);
    tab.worldIndex = -1;
    for (std::size_t w = 0; w < worldsList.size(); ++w)
      if (worldsList[w].id == tab.serverWorldID) tab.worldIndex = static_cast<int>(w);
    if (tab.worldIndex < 0) {
      Show(tab.button, false);
      continue;
    }
    Show(tab.lockObject, !worldsList[static_cast<std::size_t>(tab.worldIndex)].isUnlocked);
    // The handler captures the tab's place among the kept tabs, not in the old list: if the first
    // of three tabs has no world, the second gets index 0.
    const int index = static_cast<int>(kept.size());
    if (tab.button) tabPresses_.push_back(tab.button->onClick.Subscribe([this, index] { PressTab(index); }));
    kept.push_back(tab);
  }
  worldsTabUI = std::move(kept);
  if (stadiumTabUI.button) {
    Show(stadiumTabUI.button, true);
    // The stadium's index is looked up at the press, since ChangeMode adds and removes its tab
    // while the button itself stays.
    tabPresses_.push_back(stadiumTabUI.button->onClick.Subscribe([this] {
      for (std::size_t i = 0; i < worldsTabUI.size(); ++i)
        if (worldsTabUI[i].isStadium) PressTab(static_cast<int>(i));
    }));
  }
  Show(joinEventButtonObj, false);
  // Has to follow the move of kept into worldsTabUI, because home mode appends the stadium tab to
  // that list.
  ChangeMode(true);
  RebuildSlots();
}

void LevelsSelectionUI::ShowTab(int index, bool selected) {
  if (index < 0 || index >= static_cast<int>(worldsTabUI.size())) return;
  const WorldTabUI& tab = worldsTabUI[static_cast<std::size_t>(index)];
  const auto& sprites = selected ? selectedSprites : unselectedSprites;
  if (tab.button) tab.button->sprite = sprites[0];
  if (tab.animator) tab.animator->frames = sprites;
}

// Reports the press without switching anything: currentWorldIndex stays as it is, and the listener
// has to call WorldSelection or DeselectWorld. The flag is true when the pressed tab is already
// the current one.
void LevelsSelectionUI::PressTab(int index) {
  if (index < 0 || index >= static_cast<int>(worldsTabUI.size())) return;
  if (currentWorldIndex) ShowTab(*currentWorldIndex, false);
  OnWorldSelected.Invoke(index, currentWorldIndex && *currentWorldIndex == index);
}

void LevelsSelectionUI::ChangeMode(bool home) {
  const auto stadium = std::find_if(worldsTabUI.begin(), worldsTabUI.end(), [](const WorldTabUI& t) { return t.isStadium; });
  if (home) {
    selectingEvents = true;
    Show(stadiumTabUI.button, true);
    if (stadiumTabUI.animator) stadiumTabUI.animator->colorRhythmOffset = 2;
    if (stadium == worldsTabUI.end()) worldsTabUI.push_back(stadiumTabUI);
  } else {
    selectingEvents = false;
    Show(stadiumTabUI.button, false);
    if (stadiumTabUI.animator) stadiumTabUI.animator->colorRhythmOffset = 0;
    if (stadium != worldsTabUI.end()) worldsTabUI.erase(stadium);
  }
  // Removing the stadium can leave the index past the end. With four tabs left, index 4 goes back
  // to 0 with 1 as the next world, while index 3 stays and wraps to 0 as the next.
  if (currentWorldIndex) {
    if (*currentWorldIndex >= static_cast<int>(worldsTabUI.size())) currentWorldIndex = 0;
    nextWorldIndex = *currentWorldIndex + 1 < static_cast<int>(worldsTabUI.size()) ? *currentWorldIndex + 1 : 0;
  }
}

void LevelsSelectionUI::ClearTrackButtons() {
  for (TrackUI* t : currentTrackUIList) t->Destroy();
  currentTrackUIList.clear();
}

void LevelsSelectionUI::DeselectWorld() {
  if (currentWorldIndex) ShowTab(*currentWorldIndex, false);
  ClearTrackButtons();
  currentWorldIndex.reset();
}

void LevelsSelectionUI::WorldSelection(int newIndex, bool resetfooterUI) {
  if (newIndex < 0 || newIndex >= static_cast<int>(worldsTabUI.size())) return;
  if (resetfooterUI)
    for (engine::Image* img : eventMapsPreviewImages) Show(img, false);
  const WorldTabUI& tab = worldsTabUI[static_cast<std::size_t>(newIndex)];
  const GameWorldData* world = WorldOfTab(newIndex);
  const bool locked = world && !world->isUnlocked;
  if (currentWorldIndex && *currentWorldIndex == newIndex) {
    // Choosing the current tab again does nothing, except when its world has been unlocked while
    // the locked panel still shows; then the panel is built again with the world's content.
    const bool justBought = world && world->isUnlocked && lockedWorldPanelObject && lockedWorldPanelObject->activeSelf();
    if (!justBought) return;
  }
  DeselectWorld();
  currentWorldIndex = newIndex;
  ShowTab(newIndex, true);
  nextWorldIndex = newIndex + 1 < static_cast<int>(worldsTabUI.size()) ? newIndex + 1 : 0;
  // sobstituteName wins over the world's name. The stadium has no world, so it shows no name
  // unless that field is set.
  if (worldNameText)
    worldNameText->text = !tab.sobstituteName.empty() ? tab.sobstituteName : (world ? ToUpperName(world->name) : "");
  if (selectingEvents) {
    Show(trackSelectorPanelObject, false);
    if (locked) {
      Show(eventsParentPanelObject, false);
      Show(lockedWorldPanelObject, true);
      if (eventsEventPanelInfoUI) eventsEventPanelInfoUI->Deactivate();
      return;
    }
    Show(lockedWorldPanelObject, false);
    // An empty list that outlives the call, so the reference below has something to bind to when
    // no events function is set.
    static const std::vector<BEventInstance> none;
    const std::vector<BEventInstance>& list = events ? events() : none;
    // The first match in list order is shown and later ones are passed over.
    for (const BEventInstance& e : list) {
      if (EventMatchesTab(e.game_event.worlds, tab.isStadium, world ? world->id : 0)) {
        OnEventSelected(e);
        return;
      }
    }
    Show(eventsParentPanelObject, true);
    Show(eventsEventPanelObject, false);
    Show(eventsNoEventPanelObject, true);
    if (eventsEventPanelInfoUI) eventsEventPanelInfoUI->Deactivate();
    Show(joinEventButtonObj, false);
    for (engine::Image* img : eventMapsPreviewImages) Show(img, false);
    return;
  }
  Show(eventsParentPanelObject, false);
  if (eventsEventPanelInfoUI) eventsEventPanelInfoUI->Deactivate();
  if (world && !locked) {
    Show(trackSelectorPanelObject, true);
    Show(lockedWorldPanelObject, false);
    CreateTrackButtons(*world);
  } else {
    // A tab with no world ends up here as well as a locked one.
    Show(trackSelectorPanelObject, false);
    Show(lockedWorldPanelObject, true);
  }
}

void LevelsSelectionUI::OnEventSelected(const BEventInstance& eventInstance) {
  try {
    Show(eventsParentPanelObject, true);
    Show(eventsEventPanelObject, true);
    Show(eventsNoEventPanelObject, false);
    if (eventsEventPanelInfoUI) eventsEventPanelInfoUI->SetInfos(eventInstance);
    for (std::size_t i = 0; i < eventMapsPreviewImages.size(); ++i) {
      engine::Image* img = eventMapsPreviewImages[i];
      if (!img) continue;
      // Pictures and maps are paired by position: with three pictures and two maps the third
      // picture is hidden, as is one whose map is not found.
      bool shown = false;
      if (i < eventInstance.maps.size())
        if (MLevelRef level = GameData::IsLoaded() ? GameData::GetMap(eventInstance.maps[i].id) : nullptr) {
          img->sprite = ScreenArt::FromRef(level->bgPreview);
          shown = true;
        }
      img->SetActive(shown);
    }
    // Comes last, so an exception above leaves the button as it was.
    Show(joinEventButtonObj, true);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Error in selecting event: ") + e.what());
  }
}

void LevelsSelectionUI::CreateTrackButtons(const GameWorldData& world) {
  ClearTrackButtons();
  if (!trackContent || !trackTemplate) return;
  for (const GameMap& map : world.maps) {
    TrackUI* t = trackTemplate(*trackContent);
    if (!t) continue;
    t->Init(map, [this](const GameMap& m) { SetTrack(m); });
    currentTrackUIList.push_back(t);
  }
  const std::size_t n = currentTrackUIList.size();
  // Up to three buttons take the first size, four the second and five the third. With six or more
  // this stays empty and the container keeps its previous cell size.
  std::optional<engine::Vector2> size;
  if (n <= 3) size = threeSelectionTrackUISize;
  else if (n == 4) size = fourSelectionTrackUISize;
  else if (n == 5) size = fiveSelectionTrackUISize;
  if (size) {
    trackContent->cellSize = *size;
    trackContent->rect.sizeDelta.y = size->y;
  }
}

// Nothing checks for duplicates, so one track can fill several slots; the limit is the total
// count.
void LevelsSelectionUI::SetTrack(const GameMap& map) {
  if (TracksSelectedCount() >= MaxTracks()) return;
  levelsToLoad.push_back(map);
  RebuildSlots();
}

void LevelsSelectionUI::RemoveTrack(int index) {
  if (levelsToLoad.empty() || index < 0 || index >= TracksSelectedCount()) return;
  // Later tracks move up one place, so the slots must be rebuilt to carry the right indexes:
  // removing track 0 of three leaves 0 and 1.
  levelsToLoad.erase(levelsToLoad.begin() + index);
  RebuildSlots();
}

void LevelsSelectionUI::RebuildSlots() {
  if (selectedContent && selectedTemplate) {
    selectedContent->DestroyChildren();
    int k = 0;
    for (const GameMap& map : levelsToLoad) {
      if (SelectedUI* slot = selectedTemplate(*selectedContent)) slot->Init(map, k, [this](int i) { RemoveTrack(i); });
      ++k;
    }
    // k runs on from the loop above: with two tracks and a limit of 5, slots 0 and 1 are filled
    // and 2 to 4 are made empty.
    for (; k < MaxTracks(); ++k)
      if (SelectedUI* slot = selectedTemplate(*selectedContent)) slot->Init();
  }
  // Stands outside the block so that listeners get the count even when there is no slot container.
  OnTrackSelectedOrRemoved.Invoke(TracksSelectedCount());
}

std::vector<MRound> LevelsSelectionUI::GetRoundsToPlay() const {
  std::vector<MRound> rounds;
  // The second value is drawn at random on each call, so two calls give different rounds for the
  // same tracks; keep the result if they must agree.
  for (const GameMap& map : levelsToLoad) rounds.emplace_back(map.id, engine::Random::Range(0, INT_MAX));
  return rounds;
}

std::optional<int> LevelsSelectionUI::GetSelectedEventInstanceID() const {
  return eventsEventPanelInfoUI ? eventsEventPanelInfoUI->GetCurrentEventInstanceID() : std::nullopt;
}

engine::Widget* LevelsSelectionUI::GetWorldMapTargetPosition(int index) const {
  if (index < 0 || index >= static_cast<int>(worldsTabUI.size())) return nullptr;
  return worldsTabUI[static_cast<std::size_t>(index)].mapTargetRectPosition;
}

// Finds the tab by the service's world id. Unlocking changes both the lock picture and the flag
// WorldSelection reads, but leaves the open panel alone until WorldSelection is called for that
// tab.
std::optional<int> LevelsSelectionUI::GetWorldTabUIIndex(int serverWorldID, bool unlock) {
  for (std::size_t i = 0; i < worldsTabUI.size(); ++i) {
    WorldTabUI& tab = worldsTabUI[i];
    if (tab.isStadium || tab.serverWorldID != serverWorldID) continue;
    if (unlock) {
      Show(tab.lockObject, false);
      if (tab.worldIndex >= 0 && tab.worldIndex < static_cast<int>(worldsList.size()))
        worldsList[static_cast<std::size_t>(tab.worldIndex)].isUnlocked = true;
    }
    return static_cast<int>(i);
  }
  return std::nullopt;
}

// Has an effect only in home mode, since match mode keeps no stadium tab in the list.
void LevelsSelectionUI::SelectArenaEvent() {
  for (std::size_t i = 0; i < worldsTabUI.size(); ++i)
    if (worldsTabUI[i].isStadium) WorldSelection(static_cast<int>(i), false);
}

void LevelsSelectionUI::UpdateEventInfo() {
  if (!eventsEventPanelInfoUI || !eventsEventPanelInfoUI->IsActive() || !isActiveAndEnabled()) return;
  static const std::vector<BEventInstance> none;
  // A false answer means the panel has nothing left to display, so the no-tournament panel takes
  // its place.
  if (!eventsEventPanelInfoUI->UpdateDisplayedInfos(events ? events() : none)) {
    Show(eventsEventPanelObject, false);
    Show(eventsNoEventPanelObject, true);
  }
}

void LevelsSelectionUI::EventInfoUI_Event_EventRequireUpdate(std::function<void()> OnEventsUpdated) {
  if (!forceEventsUpdate) return;
  // The answer may come after this component is gone, so the callback holds a Ref and checks it.
  // The caller's own function runs first and does not depend on that check.
  engine::Ref<LevelsSelectionUI> self(this);
  forceEventsUpdate([self, OnEventsUpdated] {
    if (OnEventsUpdated) OnEventsUpdated();
    if (LevelsSelectionUI* l = self.get()) l->UpdateEventInfo();
  });
}

void LevelsSelectionUI::UI_Event_GoToNextWorld() {
  if (!nextWorldIndex) return;
  // Copied before the calls because WorldSelection moves nextWorldIndex on: with tabs 0 to 3,
  // going to 3 leaves 0 as the next.
  const int next = *nextWorldIndex;
  if (centerMapOnTarget) centerMapOnTarget(next);
  WorldSelection(next, false);
}

void LevelsSelectionUI::UI_Event_ShowBuyWorldPanel() {
  if (!currentWorldIndex) {
    engine::Log::Error("ERROR: No world selected");
    return;
  }
  const GameWorldData* world = WorldOfTab(*currentWorldIndex);
  if (!world) {
    engine::Log::Error("ERROR: Arena is selected, Arena cannot be bought");
    return;
  }
  if (showBuyWorldPanel) showBuyWorldPanel(*world);
}

}  // namespace slugrace
