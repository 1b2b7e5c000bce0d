/*
 * Fetches public matches, turns the fitting ones into pressable rows and joins the picked one. A
 * refresh empties the view and sends a request, and its answer goes to ShowRooms, which builds the
 * rows. A row's press calls OnRoomSelected, which fills the enlarged preview and reveals the join
 * button. The join itself reads the pick from PublicRoomUI's shared selection, not from a field
 * here. Make builds the widgets but requests nothing, so the list stays empty until
 * RefereshPublicRooms is called.
 */
#include "screens/PublicRoomsUI.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "model/MLevel.h"
#include "online/Server.h"
#include "race/RhythmManager.h"
#include "screens/HubPlayer.h"
#include "screens/RoomRequests.h"
#include "screens/ScreenArt.h"
#include "shell/GameManager.h"

namespace slugrace {

// Fills in just the service calls that are still empty, so ones supplied before Awake are kept.
void PublicRoomsUI::Awake() {
  if (!services.getPublicRooms)
    services.getPublicRooms = [](const std::string& order, int limit, int offset,
                                 std::function<void(const MMatchsContainer*)> onComplete,
                                 std::function<void(const std::string&)> onFail) {
      Server* server = Server::Instance();
      if (!server) {
        // Without a server the failure is reported inside the call itself, so callers must be
        // ready for onFail before getPublicRooms returns.
        if (onFail) onFail("no connection to the game service");
        return;
      }
      server->POST_GetPublicRooms(
          order, limit, offset,
          [onComplete](const MMatchsContainer& c) {
            // The server hands over a reference, while the service interface takes a pointer so
            // that it can also express an answer without a container.
            if (onComplete) onComplete(&c);
          },
          [onFail](const HandledError<>& e) {
            if (onFail) onFail(e.message);
          });
    };
  if (!services.joinRoom)
    services.joinRoom = JoinRoomOnServer;
  if (!services.clientVersion)
    services.clientVersion = [] {
      auto player = GameHubPlayer();
      // The player is looked up on each call, so a profile that appears later is picked up.
      // Without one the version is 0, and ShowRooms then lists just rooms of version 0.
      return player ? player->ClientVersion() : 0;
    };
  if (!services.subscribeMatch)
    services.subscribeMatch = [](const BMatch& match) {
      if (RhythmManager* r = RhythmManager::Instance()) r->PlayMenuMusic(false, 0.0f);
      if (GameManager* gm = GameManager::Instance()) gm->Event_SuscribeMatch(match);
    };
  if (selectedRoomUI && selectedRoomUI->root) selectedRoomUI->root->SetActive(false);
  if (joinGoButtonObj) joinGoButtonObj->SetActive(false);
}

void PublicRoomsUI::ClearRoomScrollView() {
  // Destroying the rows also ends a selection that pointed at one of them, because GetSelectedRoom
  // ignores destroyed rows. The join button is hidden below to match.
  for (auto& row : publicRooms)
    if (row) row->Destroy();
  publicRooms.clear();
  if (selectedRoomUI && selectedRoomUI->root) selectedRoomUI->root->SetActive(false);
  if (joinGoButtonObj) joinGoButtonObj->SetActive(false);
  if (emptyListHint) emptyListHint->SetActive(true);
  if (pickHint) pickHint->SetActive(true);
}

void PublicRoomsUI::RefereshPublicRooms() {
  ClearRoomScrollView();
  if (!services.getPublicRooms) return;
  engine::Ref<PublicRoomsUI> self(this);
  services.getPublicRooms(
      "desc", 10, 0,
      [self](const MMatchsContainer* container) {
        PublicRoomsUI* list = self.get();
        // An answer without a container leaves the list as the clearing above left it, with the
        // empty hint showing.
        if (list && container) list->ShowRooms(*container);
      },
      [](const std::string& message) { engine::Log::Error("Cannot automatically login: " + message); });
}

std::optional<engine::Sprite> PublicRoomsUI::PreviewOf(const MLevel* level) {
  // No level means no picture, and the row then hides that image slot.
  if (!level) return std::nullopt;
  return ScreenArt::FromRef(level->bgPreview);
}

void PublicRoomsUI::ShowRooms(const MMatchsContainer& container) {
  if (!publicRoomsScrollviewContent || !publicRoomTemplate) return;
  // Read once for the whole answer, so its rooms are all compared with the same version.
  const int version = services.clientVersion ? services.clientVersion() : 0;
  try {
    for (const BMatch& source : container.public_matches) {
      if (source.client_version != version) continue;
      BMatch match = source;
      PublicRoomUI::MapSprites maps;
      for (int i = 0; i < PublicRoomUI::kMapImages; ++i)
        maps[static_cast<std::size_t>(i)] = PreviewOf(match.GetLevelByIndexFromMapIDs(i));
      // The slot is the number of rows made so far, not the room's place in the answer, so skipped
      // rooms leave no gap. With versions 7, 6, 7 and client version 7, the rows take slots 0 and
      // 1.
      auto row = publicRoomTemplate(*publicRoomsScrollviewContent, static_cast<int>(publicRooms.size()));
      if (!row) continue;
      // The row stores this callback itself, so a shared pointer in it would form a cycle and the
      // row would never be freed.
      std::weak_ptr<PublicRoomUI> weakRow = row;
      engine::Ref<PublicRoomsUI> self(this);
      row->Init(match.invite_code, match.name, match.is_competitive ? "COMPETITIVE" : "FRIENDLY", match.players_num,
                match.max_players, maps, [self, weakRow] {
                  auto r = weakRow.lock();
                  if (PublicRoomsUI* list = self.get(); list && r) list->OnRoomSelected(*r);
                });
      publicRooms.push_back(std::move(row));
      // Hidden once a row really exists, so an answer with no fitting room keeps the hint.
      if (emptyListHint) emptyListHint->SetActive(false);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Error in parsing public Rooms: ") + e.what());
  }
  // The content grows with the rows so the view scrolls over all of them.
  if (publicRoomsScrollviewContent)
    publicRoomsScrollviewContent->rect.sizeDelta.y =
        static_cast<float>(publicRooms.size()) * (PublicRoomUI::kRowHeight + 10.0f) + 10.0f;
}

void PublicRoomsUI::OnRoomSelected(PublicRoomUI& publicRoom) {
  if (selectedRoomUI) {
    // The preview is made visible and then takes its texts and pictures from the pressed row. Its
    // join code is not copied, which is why joining asks for the selected row.
    if (selectedRoomUI->root) selectedRoomUI->root->SetActive(true);
    selectedRoomUI->Init(publicRoom);
  }
  if (joinGoButtonObj) joinGoButtonObj->SetActive(true);
  if (pickHint) pickHint->SetActive(false);
}

void PublicRoomsUI::UI_Event_JoinRoom() {
  // The shared pointer keeps the row alive while its code is read. A row destroyed by a refresh
  // comes back as null and ends in the error below.
  auto room = PublicRoomUI::GetSelectedRoom();
  if (!room || room->MatchJoinCode().empty()) {
    engine::Log::Error("matchCode is not valid!");
    return;
  }
  if (!services.joinRoom) return;
  // The function is copied out of the component, so the joined match can still be entered if this
  // list is destroyed before the answer arrives.
  auto subscribe = services.subscribeMatch;
  services.joinRoom(
      room->MatchJoinCode(),
      [subscribe](const MMatchContainer& container) {
        try {
          if (subscribe) subscribe(container.match);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Error in parsing join room data: ") + e.what());
        }
      },
      [](const std::string& message) { engine::Log::Error("Cannot join room: " + message); });
}

PublicRoomsUI* PublicRoomsUI::Make(engine::GameObject& owner, engine::Widget& area) {
  namespace kit = screenkit;
  auto* list = engine::GameObject::Create("PublicRooms", owner.transform())->AddComponent<PublicRoomsUI>();
  constexpr float kRowWidth = 640;
  auto* title = kit::AddLabel(area, "RoomsTitle", "PUBLIC ROOMS", {0, 1}, {40, -30}, {440, 60}, 38, kit::kInk);
  title->style.shadow = false;
  title->style.alignment = engine::TextAlignment::MiddleLeft;
  auto* refresh = kit::AddIconButton(area, "RefreshRooms", "refresh", {1, 1}, {-40, -22}, 80);
  engine::Ref<PublicRoomsUI> self(list);
  // The subscriptions are stored in the component and so last as long as it does, while the
  // handlers check through the Ref that it is still there.
  list->presses_.push_back(refresh->onClick.Subscribe([self] {
    if (PublicRoomsUI* l = self.get()) l->UI_Event_RefereshPublicRooms();
  }));

  // The picked room, enlarged above the list, and the button that joins it.
  auto* pick = kit::AddLabel(area, "PickHint", "TAP A ROOM BELOW TO PICK IT", {0.5f, 1}, {0, -130}, {600, 60}, 28,
                             kit::kInk);
  pick->style.shadow = false;
  list->pickHint = pick;
  list->selectedRoomUI = PublicRoomUI::Make(area, "SelectedRoom", {0, -112}, kRowWidth);
  // Made as an ordinary row and then stripped of its button, so pressing the preview picks
  // nothing. It stays hidden until OnRoomSelected shows it.
  list->selectedRoomUI->TurnIntoPreviewSelection();
  list->selectedRoomUI->root->SetActive(false);
  auto* go = kit::AddButton(area, "JoinRoom", "JOIN ROOM", {0.5f, 1}, {0, -232}, {320, 92}, 34, "join");
  list->presses_.push_back(go->onClick.Subscribe([self] {
    if (PublicRoomsUI* l = self.get()) l->UI_Event_JoinRoom();
  }));
  go->SetActive(false);
  list->joinGoButtonObj = go;

  auto* well = kit::AddPanel(area, "RoomsWell", {0.5f, 0}, {0, 86}, {672, 440}, {0.86f, 0.8f, 0.72f, 1});
  auto* view = well->Add<engine::ScrollView>("RoomsView");
  view->rect.Stretch(6);
  view->horizontal = false;
  view->vertical = true;
  view->color = engine::Color::clear();
  // The height starts at zero and is set by ShowRooms from the number of rows.
  view->content->rect.sizeDelta = {0, 0};
  list->publicRoomsScrollviewContent = view->content;
  list->publicRoomTemplate = [](engine::Widget& container, int index) {
    // Rows hang downwards from the top: slots 0, 1 and 2 start at -10, -132 and -254. The step and
    // the margin match the content height in ShowRooms, so change them together.
    const float top = -10.0f - static_cast<float>(index) * (PublicRoomUI::kRowHeight + 10.0f);
    return PublicRoomUI::Make(container, "PublicRoom", {0, top}, kRowWidth);
  };
  // The hint belongs to the well rather than to the scrolled content, so it does not move with the
  // rows or depend on the content's height.
  auto* empty = kit::AddLabel(*well, "NoRooms", "NO PUBLIC ROOMS RIGHT NOW.\nCREATE ONE, OR ASK A FRIEND\nFOR THEIR CODE!",
                              {0.5f, 0.5f}, {0, 0}, {600, 140}, 28, kit::kInk);
  empty->style.shadow = false;
  list->emptyListHint = empty;

  auto* code = kit::AddLabel(area, "CodeHint", "OR TYPE YOUR FRIEND'S CODE BELOW", {0.5f, 0}, {0, 40}, {640, 44}, 26,
                             kit::kInk);
  code->style.shadow = false;
  return list;
}

}  // namespace slugrace
