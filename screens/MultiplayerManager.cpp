/*
 * Runs the match setup screen in one of two modes, picked by the static isLocalGame before Awake.
 * Local mode turns the chosen counts and rounds into a RaceMatch on the device and gives it to the
 * GameManager. Online mode keeps a filtered room list, one chosen room and a create form, and
 * talks to the game service through the callbacks in services. Service answers arrive later, so
 * their handlers either check that the screen still exists or use nothing of it.
 */
#include "screens/MultiplayerManager.h"

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "model/SlugData.h"
#include "race/RhythmManager.h"
#include "screens/LevelsSelectionUI.h"
#include "screens/MatchSettings.h"
#include "shell/GameManager.h"

namespace slugrace {

namespace {

// Joining, creating and local play call this just before the match goes to the GameManager.
// Without a RhythmManager it does nothing.
void StopMenuMusic() {
  if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
}

}  // namespace

void MultiplayerManager::Awake() {
  if (isLocalGame) {
    if (modeTitle) modeTitle->text = "LOCAL MULTIPLAYER";
    if (panelJoin) panelJoin->SetActive(false);
    if (panelCreate) panelCreate->SetActive(true);
    for (engine::Widget* w : onlineOnlyTabs)
      if (w) w->Destroy();
    // The pointers are dropped with the widgets, so nothing can reach a destroyed tab later.
    onlineOnlyTabs.clear();
  } else {
    if (modeTitle) modeTitle->text = "ONLINE MULTIPLAYER";
    if (panelJoin) panelJoin->SetActive(true);
    if (panelCreate) panelCreate->SetActive(false);
    // This runs during Awake, so services.getPublicRooms has to be set by then; otherwise the list
    // stays empty until a later refresh.
    UI_Event_RefereshPublicRooms();
  }
  // Without a profile the name field and the footer start empty, and UI_Event_CreateRoom later
  // refuses to go on.
  const std::string name = playerName ? DefaultRoomName(*playerName) : std::string();
  if (roomNameInputField) {
    roomNameInputField->SetTextWithoutNotify(name);
    roomNameInputField->onValidateInput = [](const std::string&, int, char32_t ch) { return RoomNameCharacter(ch); };
  }
  if (footerRoomName) footerRoomName->text = name;
}

// The counts are set again here, so values put into the fields before Start do not survive it.
void MultiplayerManager::Start() {
  if (GameManager* gm = GameManager::Instance()) gm->EndTransition(nullptr, 0.0f);
  numPlayers = 2;
  numLaps = 1;
  numTries = 3;
  ShowNumbers();
}

void MultiplayerManager::ShowNumbers() {
  if (playersNumText) playersNumText->text = std::to_string(numPlayers);
  if (lapsNumText) lapsNumText->text = std::to_string(numLaps);
  if (triesNumText) triesNumText->text = std::to_string(numTries);
}

void MultiplayerManager::UIEvent_NumPlayersPlus() {
  ++numPlayers;
  ShowNumbers();
}
// Two players is the floor: at 2, max(1, 2) leaves the count at 2.
void MultiplayerManager::UIEvent_NumPlayersLess() {
  numPlayers = std::max(numPlayers - 1, 2);
  ShowNumbers();
}
// Together with UIEvent_LapsLess this keeps the laps between 1 and 10: at 10, min(11, 10) stays
// 10.
void MultiplayerManager::UIEvent_LapsPlus() {
  numLaps = std::min(numLaps + 1, 10);
  ShowNumbers();
}
void MultiplayerManager::UIEvent_LapsLess() {
  numLaps = std::max(numLaps - 1, 1);
  ShowNumbers();
}
void MultiplayerManager::UIEvent_NumTriesPlus() {
  // Tries move along 1, 3, 5 and stop at the ends. From 1 this gives 3; from 3 or 5 it gives 5.
  numTries = numTries == 1 ? 3 : 5;
  ShowNumbers();
}
void MultiplayerManager::UIEvent_NumTriesLess() {
  // The same steps downwards: 5 gives 3, while 3 and 1 both give 1.
  numTries = numTries == 5 ? 3 : 1;
  ShowNumbers();
}

// The version must match exactly, newer ones are left out too. The rooms are copied, so the result
// does not depend on the container staying alive.
std::vector<BMatch> MultiplayerManager::RoomsOfVersion(const MMatchsContainer& container, int version) {
  std::vector<BMatch> rooms;
  for (const BMatch& m : container.public_matches)
    if (m.client_version == version) rooms.push_back(m);
  return rooms;
}

void MultiplayerManager::ClearRoomScrollView() {
  publicRooms.clear();
  // The choice and the join button go together with the list, so a room that is no longer listed
  // cannot be joined.
  selectedRoom.reset();
  if (joinGoButtonObj) joinGoButtonObj->SetActive(false);
}

void MultiplayerManager::UI_Event_RefereshPublicRooms() {
  // Cleared before the request, so a failed or missing service leaves an empty list rather than an
  // old one.
  ClearRoomScrollView();
  if (!services.getPublicRooms) return;
  engine::Ref<MultiplayerManager> self(this);
  services.getPublicRooms(
      [self](const MMatchsContainer& container) {
        MultiplayerManager* m = self.get();
        if (!m) return;
        try {
          // The version is read when the answer arrives, not when the request is sent. The
          // assignment replaces the list, so a repeated answer does not add rooms twice.
          m->publicRooms = RoomsOfVersion(container, m->clientVersion);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing public Rooms: ") + e.what());
        }
      },
      [](const std::string& message) { engine::Log::Error("Cannot get public rooms: " + message); });
}

void MultiplayerManager::OnRoomSelected(const BMatch& room) {
  selectedRoom = room;
  if (joinGoButtonObj) joinGoButtonObj->SetActive(true);
}

void MultiplayerManager::UI_Event_JoinRoom() {
  if (!selectedRoom || selectedRoom->invite_code.empty()) {
    engine::Log::Error("matchCode is not valid!");
    return;
  }
  if (!services.joinRoom) return;
  // The handlers capture nothing of the screen, so the join can finish after it has been
  // destroyed. An exception while entering the match is logged instead of reaching the service's
  // code.
  services.joinRoom(
      selectedRoom->invite_code,
      [](const MMatchContainer& container) {
        try {
          StopMenuMusic();
          if (GameManager* gm = GameManager::Instance()) gm->Event_SuscribeMatch(container.match);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing join room data: ") + e.what());
        }
      },
      [](const std::string& message) { engine::Log::Error("Cannot join room: " + message); });
}

void MultiplayerManager::UI_Event_CreateRoom() {
  if (isLocalGame) {
    Event_PlayLocalGame();
    return;
  }
  // Checked before the room name is built, because DefaultRoomName below reads *playerName.
  if (!playerName) {
    engine::Log::Error("ERROR: User is not logged");
    ChangeLevel("Menu");
    return;
  }
  std::vector<MRound> rounds = levelSelectionUI ? levelSelectionUI->GetRoundsToPlay() : std::vector<MRound>{};
  // The seeds are drawn before the request, so the rounds sent to the service are the ones that
  // went through this step.
  DrawOnlineSeeds(rounds);
  if (!services.createRoom) return;
  const std::string name =
      CleanRoomName(roomNameInputField ? roomNameInputField->text() : std::string(), DefaultRoomName(*playerName));
  // Version, players, tries and laps are neighbouring ints, so swapping two of them still
  // compiles. Tries come before laps here.
  services.createRoom(
      name, clientVersion, numPlayers, numTries, numLaps, rounds,
      [](const MMatchContainer& container) {
        try {
          StopMenuMusic();
          if (GameManager* gm = GameManager::Instance()) gm->Event_SuscribeMatch(container.match);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing create room data: ") + e.what());
        }
      },
      [](const std::string& message) { engine::Log::Error("Cannot create room: " + message); });
}

std::shared_ptr<RaceMatch> MultiplayerManager::BuildLocalGame(int players, int tries, const std::vector<MRound>& rounds,
                                                              const std::vector<std::string>& names) {
  std::vector<PlayerDataRef> list;
  for (int i = 0; i < players; ++i) {
    // A short or empty name list is fine: three players with no names become 1P, 2P and 3P.
    const std::string name = i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)]
                                                                : std::to_string(i + 1) + "P";
    list.push_back(std::make_shared<PlayerData>(i, i, name, i, 0, false));
  }
  auto match = std::make_shared<RaceMatch>(list, rounds, tries, false, false);
  for (int i = 0; i < players; ++i) {
    auto slug = std::make_shared<SlugData>(true);
    // The index wraps over four colours, so i = 5 gives (5 % 4) + 1 = 2. Without loaded game data
    // the slug is white.
    slug->slugColor = GameData::IsLoaded() ? GameData::GetColor((i % 4) + 1) : engine::Color::white();
    // This relies on the match keeping its players in the order of the list passed to it.
    match->players[static_cast<std::size_t>(i)]->AssignSlugData(slug);
  }
  return match;
}

void MultiplayerManager::Event_PlayLocalGame() {
  const std::vector<MRound> rounds = levelSelectionUI ? levelSelectionUI->GetRoundsToPlay() : std::vector<MRound>{};
  // Without loaded game data the names are empty, and BuildLocalGame falls back to numbered ones.
  auto match = BuildLocalGame(numPlayers, numTries, rounds,
                              GameData::IsLoaded() ? GameData::GetSlugsNamesShuffled() : std::vector<std::string>{});
  StopMenuMusic();
  if (GameManager* gm = GameManager::Instance()) gm->SetLocalMatchAndPlay(match);
}

void MultiplayerManager::UIEvent_Back() {
  engine::Ref<MultiplayerManager> self(this);
  // The transition may call this later, so it holds a Ref and does nothing if the screen is gone.
  // Without a GameManager it runs at once.
  auto go = [self] {
    if (MultiplayerManager* m = self.get()) m->ChangeLevel("Menu");
  };
  if (GameManager* gm = GameManager::Instance()) gm->StartTransition(go);
  else go();
}

}  // namespace slugrace
