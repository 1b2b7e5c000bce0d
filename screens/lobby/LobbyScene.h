#pragma once
// The scene "Lobby": where the players of an online match gather before the first round. It
// lists them as they join and leave, shows the join code with a share button and the QR code
// of the invitation link, lets the host start once two players are in, and on the start every
// device numbers the final player list and goes to "Race".
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "model/RaceMatch.h"
#include "model/ServiceRecords.h"
#include "race/widgets/PlayerRows.h"

namespace engine {
class Button;
class Canvas;
class Image;
class Renderer;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class LobbyScene : public engine::Component {
 public:
  // The pictures come from the screens' art (ScreenArt); the renderer makes the QR picture.
  explicit LobbyScene(engine::Renderer* renderer);
  ~LobbyScene() override;

  void UI_Event_OwnerStartMatch();
  void UI_Event_Back();
  void UI_Event_ShareMatch();
  void UI_ShowQRCode();
  // A 256 x 256 picture of the QR code of `text` on `QRCodeRawImage`; false when it cannot be made.
  bool generateQR(const std::string& text);
  void ShowGetPlayerListError();

  void OnPlayerJoinMatch(const BUser& user);
  void OnPlayerLeaveMatch(const BUser& user);
  void OnMatchStatusChange(const MMatchState& state);
  void OnMatchAbortByAdmin(const std::string& data);

  // ---- what the screen shows ----
  engine::Canvas* canvas() const { return canvas_.get(); }
  const std::vector<LobbyUserUI*>& usersTab() const { return usersTab_; }
  const std::vector<PlayerDataRef>& PlayersInRoom() const { return playersInRoom; }
  bool StartButtonShown() const;
  bool WaitingForPlayersShown() const;
  bool WaitMatchStartShown() const;
  bool ShowingQrCode() const { return showingQrCode; }
  const std::string& JoinCodeText() const;
  int qrPicturesMade = 0;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void AddRow(const PlayerData& player);
  void LayoutRows();
  void UpdateHostObjects();
  // The final list from a start answer, numbered from `firstClientID` in the answer's order.
  std::vector<PlayerDataRef> BuildPlayers(const BUserList& users, int firstClientID, bool advanceAssigner);

  engine::Renderer* renderer_;
  std::unique_ptr<engine::Canvas> canvas_;
  engine::Widget* userPanelContent = nullptr;
  engine::Text* waitMatchStartTextObj = nullptr;
  engine::Button* startMatchButton = nullptr;
  engine::Widget* waitingForPlayersObj = nullptr;
  engine::Button* shareButtonObj = nullptr;
  engine::Button* showQRCodeButtonObj = nullptr;
  engine::Text* joinCodeText = nullptr;
  engine::Widget* spiderAnimation = nullptr;
  engine::Image* QRCodeRawImage = nullptr;

  std::vector<LobbyUserUI*> usersTab_;
  std::vector<PlayerDataRef> playersInRoom;
  bool hostingMatch = false;
  int slugClientIDAssigner = 1;
  bool showingQrCode = false;
  bool startingRound = false;
  float bob_ = 0;
  std::vector<engine::EventSubscription> subscriptions_;
};

// Registers the scene "Lobby".
void RegisterLobbyScene(engine::Renderer* renderer);

}  // namespace slugrace
