#pragma once
// The public matches of the join tab: asks the game service for the newest public rooms, lists
// those of this client version, shows the picked one enlarged and joins it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "model/ServiceRecords.h"
#include "screens/PublicRoomUI.h"

namespace engine {
class GameObject;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

struct MLevel;

class PublicRoomsUI : public engine::Component {
 public:
  // The service calls (the game's REST client by default). A completion without a container
  // stands for an answer that held none.
  struct Services {
    std::function<void(const std::string& order, int limit, int offset,
                       std::function<void(const MMatchsContainer*)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        getPublicRooms;
    std::function<void(const std::string& code, std::function<void(const MMatchContainer&)> onComplete,
                       std::function<void(const std::string& message)> onFail)>
        joinRoom;
    std::function<int()> clientVersion;
    // What happens with the joined match (stop the menu music, go to the lobby).
    std::function<void(const BMatch&)> subscribeMatch;
  };
  Services services;

  engine::Widget* publicRoomsScrollviewContent = nullptr;
  // Makes one row in the container, at its slot in the list.
  std::function<std::shared_ptr<PublicRoomUI>(engine::Widget& container, int index)> publicRoomTemplate;
  std::vector<std::shared_ptr<PublicRoomUI>> publicRooms;
  engine::Widget* joinGoButtonObj = nullptr;
  std::shared_ptr<PublicRoomUI> selectedRoomUI;
  // Shown while the list is empty, and while no room is picked.
  engine::Widget* emptyListHint = nullptr;
  engine::Widget* pickHint = nullptr;

  void RefereshPublicRooms();
  void UI_Event_RefereshPublicRooms() { RefereshPublicRooms(); }
  void UI_Event_JoinRoom();
  void OnRoomSelected(PublicRoomUI& publicRoom);
  void ClearRoomScrollView();

  // The preview picture of a track for a row (none: no such level).
  static std::optional<engine::Sprite> PreviewOf(const MLevel* level);

  // The list, its preview and its buttons filling `area` (the join tab), owned by a new object
  // under `owner`.
  static PublicRoomsUI* Make(engine::GameObject& owner, engine::Widget& area);

 protected:
  void Awake() override;

 private:
  std::vector<engine::EventSubscription> presses_;
  void ShowRooms(const MMatchsContainer& container);
};

}  // namespace slugrace
