#pragma once
// The multiplayer setup screen: a local face that builds a match of several players on one
// device, and an online face with the public rooms of this client version and a create form.
// The menu's two multiplayer buttons choose the face before the world map opens; the world
// map offers the same jobs with its own settings, so no scene of the game holds this screen.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "screens/DefaultLevel.h"

namespace engine {
class Text;
class InputField;
class Widget;
}  // namespace engine

namespace slugrace {

class LevelsSelectionUI;

class MultiplayerManager : public DefaultLevel {
 public:
  static inline bool isLocalGame = false;

  struct Services {
    std::function<void(std::function<void(const MMatchsContainer&)> onComplete,
                       std::function<void(const std::string&)> onFail)>
        getPublicRooms;
    std::function<void(const std::string& code, std::function<void(const MMatchContainer&)> onComplete,
                       std::function<void(const std::string&)> onFail)>
        joinRoom;
    std::function<void(const std::string& name, int clientVersion, int slugs, int tries, int laps,
                       const std::vector<MRound>& rounds, std::function<void(const MMatchContainer&)> onComplete,
                       std::function<void(const std::string&)> onFail)>
        createRoom;
  };
  Services services;
  // The player: none without a profile; its name and client version.
  std::optional<std::string> playerName;
  int clientVersion = 0;

  LevelsSelectionUI* levelSelectionUI = nullptr;
  engine::Widget* panelJoin = nullptr;
  engine::Widget* panelCreate = nullptr;
  engine::Widget* joinGoButtonObj = nullptr;
  engine::Text* playersNumText = nullptr;
  engine::Text* triesNumText = nullptr;
  engine::Text* lapsNumText = nullptr;
  engine::Text* modeTitle = nullptr;
  engine::Text* footerRoomName = nullptr;
  engine::InputField* roomNameInputField = nullptr;
  std::vector<engine::Widget*> onlineOnlyTabs;

  int numPlayers = 2;
  int numLaps = 1;
  int numTries = 3;
  // The rooms listed (this client version only) and the one last chosen.
  std::vector<BMatch> publicRooms;
  std::optional<BMatch> selectedRoom;

  void UIEvent_NumPlayersPlus();
  void UIEvent_NumPlayersLess();
  void UIEvent_LapsPlus();
  void UIEvent_LapsLess();
  void UIEvent_NumTriesPlus();
  void UIEvent_NumTriesLess();
  void UI_Event_RefereshPublicRooms();
  void OnRoomSelected(const BMatch& room);
  void UI_Event_JoinRoom();
  void UI_Event_CreateRoom();
  void Event_PlayLocalGame();
  void ClearRoomScrollView();
  void UIEvent_Back();

  // The local match the screen starts: players named from the shuffled list (or "5P" when the
  // list runs out), palette colours 1, 2, 3, 4, 1, ...
  static std::shared_ptr<RaceMatch> BuildLocalGame(int players, int tries, const std::vector<MRound>& rounds,
                                                   const std::vector<std::string>& names);
  // The matches of a public list that this client version can join, in order.
  static std::vector<BMatch> RoomsOfVersion(const MMatchsContainer& container, int clientVersion);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ShowNumbers();
};

}  // namespace slugrace
