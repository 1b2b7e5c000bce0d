#pragma once
// The panel below the world map. In home mode the world tabs and the stadium tab show each
// world's current tournament; in match mode a world's tracks are chosen into a row of slots
// for a custom match. Each tab keeps its world by the service's world id, and the stadium is
// a flag of its tab, so a service that sends its worlds in another order still shows and sells
// the world the tab stands for.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/math/Vector.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "model/MData.h"
#include "model/ServiceRecords.h"

namespace engine {
class GridLayoutGroup;
}

namespace slugrace {

class EventInfoUI;
class FourFramesAnimations;

struct WorldTabUI {
  engine::Button* button = nullptr;
  FourFramesAnimations* animator = nullptr;
  std::string sobstituteName;
  engine::Widget* mapTargetRectPosition = nullptr;
  int serverWorldID = 0;
  engine::Widget* lockObject = nullptr;
  bool isStadium = false;
  // Index of the tab's world in the panel's world list (-1: the stadium, or not found yet).
  int worldIndex = -1;
};

// One track to choose: its preview picture.
class TrackUI : public engine::Button {
 public:
  using engine::Button::Button;
  engine::Image* trackImage = nullptr;
  GameMap map;
  void Init(const GameMap& map, std::function<void(const GameMap&)> onPress);

 private:
  engine::EventSubscription press_;
};

// One slot of the chosen tracks: a track's preview, or empty.
class SelectedUI : public engine::Button {
 public:
  using engine::Button::Button;
  engine::Widget* trackImageObject = nullptr;
  engine::Image* selectedImage = nullptr;
  int index = -1;
  void Init(const GameMap& map, int currentIndex, std::function<void(int)> onPress);
  void Init();

 private:
  engine::EventSubscription press_;
};

// Whether a tournament's worlds text belongs to a world tab (one part equal to the world's
// id) or to the stadium (several parts, or the single part "0").
bool EventMatchesTab(const std::string& worlds, bool stadium, int worldId);

class LevelsSelectionUI : public engine::Component {
 public:
  engine::Event<int, bool> OnWorldSelected;  // index, isDeselection
  engine::Event<int> OnTrackSelectedOrRemoved;

  std::vector<WorldTabUI> worldsTabUI;
  WorldTabUI stadiumTabUI;
  std::array<engine::Sprite, 4> selectedSprites, unselectedSprites;

  engine::Widget* trackSelectorPanelObject = nullptr;
  engine::Widget* eventsParentPanelObject = nullptr;
  engine::Widget* eventsEventPanelObject = nullptr;
  engine::Widget* eventsNoEventPanelObject = nullptr;
  engine::Widget* lockedWorldPanelObject = nullptr;
  EventInfoUI* eventsEventPanelInfoUI = nullptr;
  engine::Text* worldNameText = nullptr;
  engine::Widget* joinEventButtonObj = nullptr;
  std::vector<engine::Image*> eventMapsPreviewImages;

  // Makes one track button or slot under a container.
  std::function<TrackUI*(engine::Widget& content)> trackTemplate;
  engine::GridLayoutGroup* trackContent = nullptr;
  std::vector<TrackUI*> currentTrackUIList;
  engine::Vector2 threeSelectionTrackUISize{300, 180}, fourSelectionTrackUISize{260, 130},
      fiveSelectionTrackUISize{200, 100};
  std::function<SelectedUI*(engine::Widget& content)> selectedTemplate;
  engine::Widget* selectedContent = nullptr;

  std::vector<GameMap> levelsToLoad;
  std::optional<int> currentWorldIndex;
  std::optional<int> nextWorldIndex = 0;
  std::vector<GameWorldData> worldsList;
  bool selectingEvents = true;

  // The hub's pieces: its tournament list, centring the map, a new tournament list, the
  // world purchase (the scene's WorldsShopManager).
  std::function<const std::vector<BEventInstance>&()> events;
  std::function<void(int tabIndex)> centerMapOnTarget;
  std::function<void(std::function<void()> onComplete)> forceEventsUpdate;
  std::function<void(const GameWorldData&)> showBuyWorldPanel;

  // Builds the tabs from the game data (the first frame does it).
  void Init();
  void ChangeMode(bool home);
  void WorldSelection(int newIndex, bool resetfooterUI);
  void DeselectWorld();
  int TracksSelectedCount() const { return static_cast<int>(levelsToLoad.size()); }
  std::vector<MRound> GetRoundsToPlay() const;
  std::optional<int> GetSelectedEventInstanceID() const;
  engine::Widget* GetWorldMapTargetPosition(int index) const;
  std::optional<int> GetWorldTabUIIndex(int serverWorldID, bool unlock);
  void SelectArenaEvent();
  void UpdateEventInfo();
  void EventInfoUI_Event_EventRequireUpdate(std::function<void()> OnEventsUpdated);
  void UI_Event_GoToNextWorld();
  void UI_Event_ShowBuyWorldPanel();
  void PressTab(int index);
  void SetTrack(const GameMap& map);
  void RemoveTrack(int index);
  int MaxTracks() const;
  // The world a tab stands for (none for the stadium or an index outside the list).
  const GameWorldData* WorldOfTab(int index) const;
  bool IsStadiumTab(int index) const;

 protected:
  void Start() override {
    if (!initialized_) Init();
  }

 private:
  void ShowTab(int index, bool selected);
  void OnEventSelected(const BEventInstance& eventInstance);
  void CreateTrackButtons(const GameWorldData& world);
  void ClearTrackButtons();
  void RebuildSlots();

  bool initialized_ = false;
  std::vector<engine::EventSubscription> tabPresses_;
};

}  // namespace slugrace
