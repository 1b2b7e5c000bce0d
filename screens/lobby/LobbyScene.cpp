/*
 * Builds the widgets in Awake, fills them from the subscribed match in Start, then keeps rows and
 * player list in step with the socket events. The host moves on when the server answers the start
 * request, a guest when a status report says the round is being traced. Player lists fetched from
 * the server go through BuildPlayers to Event_StartMatch, and startingRound turns away a second
 * start while one is under way. Answers can arrive after the scene is gone, so the server
 * callbacks hold an engine::Ref and test it before use.
 */
#include "screens/lobby/LobbyScene.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/qr/QrCode.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "model/GameData.h"
#include "online/Server.h"
#include "online/SocketServer.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameManager.h"
#include "screens/ScreenArt.h"
#include "shell/PlayerManager.h"

namespace slugrace {

namespace {

using namespace screenkit;
constexpr float kRowGap = 10.0f;
// Both the height of the list widget and the limit at which LayoutRows begins to shrink the rows.
constexpr float kListHeight = 520.0f;
// The encoder and the texture both take this side, so the pixel count fits the texture size.
constexpr int kQrSide = 256;

// Asked for again inside each callback rather than captured, because the manager may be gone by
// the time an answer arrives.
GameManager* Flow() { return GameManager::Instance(); }

// The game manager's current player comes first, the local profile's participant is the fallback.
// The result can be null, so callers test it.
PlayerDataRef LocalParticipant() {
  GameManager* gm = Flow();
  if (gm && gm->CurrentPlayer()) return gm->CurrentPlayer()->CurrentPlayerData();
  return CurrentLocalProfile().participant;
}

}  // namespace

LobbyScene::LobbyScene(engine::Renderer* renderer)
    : renderer_(renderer), canvas_(std::make_unique<engine::Canvas>("Lobby")) {}

// Defined here because the header only forward-declares Canvas, and unique_ptr needs the complete
// type to delete it.
LobbyScene::~LobbyScene() = default;

void LobbyScene::Awake() {
  auto* back = canvas_->Add<engine::Image>("Background");
  back->sprite = ScreenArt::Get("ui/results_back.png");
  if (!back->sprite.valid()) back->color = {0.16f, 0.3f, 0.22f, 1};
  back->raycast = false;
  back->rect.Stretch();

  AddLabel(*canvas_, "Title", "LOBBY", {0.5f, 1}, {0, -50}, {600, 90}, 64);
  auto* backButton = AddIconButton(*canvas_, "Back", "back", {0, 1}, {24, -38}, 96);
  backButton->onClick.Add([this] { UI_Event_Back(); });

  // The join code, its share and QR buttons.
  auto* codeBoard = AddPanel(*canvas_, "CodeBoard", {0.5f, 1}, {0, -160}, {640, 300});
  codeBoard->raycast = false;
  auto* caption = AddLabel(*codeBoard, "CodeCaption", "JOIN CODE", {0, 1}, {30, -16}, {330, 44}, 28, kInk);
  caption->style.shadow = false;
  caption->style.alignment = engine::TextAlignment::MiddleLeft;
  joinCodeText = AddLabel(*codeBoard, "JoinCode", "", {0, 1}, {30, -64}, {330, 80}, 50, kInk);
  joinCodeText->style.shadow = false;
  joinCodeText->style.alignment = engine::TextAlignment::MiddleLeft;
  shareButtonObj = AddIconButton(*codeBoard, "Share", "share", {0, 0}, {40, 24}, 110);
  shareButtonObj->onClick.Add([this] { UI_Event_ShareMatch(); });
  showQRCodeButtonObj = AddIconButton(*codeBoard, "ShowQR", "qr", {0, 0}, {170, 24}, 110);
  showQRCodeButtonObj->onClick.Add([this] { UI_ShowQRCode(); });
  // Where the QR code shows: a slug waits there until it does.
  auto* qrFrame = codeBoard->Add<engine::Image>("QRFrame");
  qrFrame->sprite = ScreenArt::Get("ui/photo_frame.png");
  qrFrame->type = engine::Image::Type::Sliced;
  qrFrame->raycast = false;
  qrFrame->rect.AnchorAt({1, 0.5f}, {-20, 0}, {260, 260});
  spiderAnimation = qrFrame->Add<HeadPicture>(ScreenArt::atlas(), "WaitingSlug");
  spiderAnimation->rect.Stretch(50);
  const SlugHeadRef head = GameData::GetHeadSkinWithServerId(1);
  // The field is a plain Widget pointer, so the cast gets back the HeadPicture added just above.
  static_cast<HeadPicture*>(spiderAnimation)->Show(head.get(), GameData::GetColor(1));
  QRCodeRawImage = qrFrame->Add<engine::Image>("QRCode");
  QRCodeRawImage->rect.Stretch(12);
  QRCodeRawImage->raycast = false;
  QRCodeRawImage->SetActive(false);

  // The players.
  auto* listBoard = AddPanel(*canvas_, "PlayersBoard", {0.5f, 1}, {0, -480}, {640, kListHeight + 90});
  listBoard->raycast = false;
  AddLabel(*listBoard, "PlayersCaption", "PLAYERS", {0.5f, 1}, {0, -14}, {600, 50}, 32, kInk)->style.shadow = false;
  userPanelContent = listBoard->Add<engine::Widget>("Players");
  userPanelContent->rect.AnchorAt({0.5f, 1}, {0, -72}, {LobbyUserUI::kWidth, kListHeight});

  waitingForPlayersObj = canvas_->Add<engine::Widget>("WaitingForPlayers");
  waitingForPlayersObj->rect.AnchorAt({0.5f, 0}, {0, 70}, {640, 110});
  AddLabel(*waitingForPlayersObj, "Text", "WAITING FOR PLAYERS", {0.5f, 0.5f}, {0, 0}, {640, 90}, 38);
  waitMatchStartTextObj =
      AddLabel(*canvas_, "WaitMatchStart", "THE HOST STARTS THE MATCH", {0.5f, 0}, {0, 80}, {640, 80}, 34);
  startMatchButton = AddButton(*canvas_, "StartMatch", "START", {0.5f, 0}, {0, 60}, {420, 120}, 40);
  startMatchButton->onClick.Add([this] { UI_Event_OwnerStartMatch(); });
  // What these show depends on the match, which is not read until Start. If Start finds no match,
  // they stay hidden while the scene changes.
  for (engine::Widget* w : {static_cast<engine::Widget*>(waitMatchStartTextObj), static_cast<engine::Widget*>(startMatchButton),
                            waitingForPlayersObj, static_cast<engine::Widget*>(shareButtonObj),
                            static_cast<engine::Widget*>(showQRCodeButtonObj)})
    w->SetActive(false);
}

void LobbyScene::Start() {
  GameManager* gm = Flow();
  const std::shared_ptr<RaceMatch> match = gm ? gm->GetSubscribedMatch() : nullptr;
  if (!match) {
    engine::Log::Error("CANNT LOAD MATCH TO PLAY");
    if (gm) gm->ChangeSceneNoTransition("Menu");
    return;
  }
  // Players who joined while this screen was loading were heard before the match's own list:
  // they go after it, numbered after it.
  std::vector<PlayerDataRef> early = std::move(playersInRoom);
  // The early rows go too, because the match's own players must come first in the list. Early
  // players who are still needed get a new row below.
  for (LobbyUserUI* row : usersTab_) row->Destroy();
  usersTab_.clear();
  // A separate list of shared records: later joins and leaves change this list, not the match's.
  // Null entries are kept but get no row, so list positions and row positions can differ.
  playersInRoom = match->players;
  hostingMatch = match->isPlayerHost;
  startMatchButton->SetActive(hostingMatch);
  waitMatchStartTextObj->SetActive(!hostingMatch);
  joinCodeText->text = match->matchJoinCode;
  int highest = 0;
  for (const PlayerDataRef& p : match->players) {
    if (!p) continue;
    highest = std::max(highest, p->id_client);
    AddRow(*p);
  }
  // New numbers start above the highest one in use: with clients 1, 2 and 3 listed, the first
  // early player becomes 4. An empty list gives 1.
  slugClientIDAssigner = highest + 1;
  for (const PlayerDataRef& p : early) {
    // A player can be both in the match's list and in an early join event. Comparing race ids
    // keeps that player from getting a second row and number.
    const bool listed = std::any_of(playersInRoom.begin(), playersInRoom.end(),
                                    [&](const PlayerDataRef& q) { return q && q->racePlayerID == p->racePlayerID; });
    if (listed) continue;
    p->SetClientId(slugClientIDAssigner++);
    playersInRoom.push_back(p);
    AddRow(*p);
  }
  // This refines the start button set above: a host who is alone gets the waiting text instead of
  // the button.
  if (hostingMatch) UpdateHostObjects();
  else waitingForPlayersObj->SetActive(false);
  shareButtonObj->SetActive(true);
  showQRCodeButtonObj->SetActive(true);
  if (PlayerDataRef local = LocalParticipant()) local->SetConnected();
  if (gm) gm->EndTransition(nullptr, 0.0f);
  // The host may have started while this screen was loading: the report is not sent again.
  if (const std::optional<MMatchState> reported = match->ReportedBackendState(); reported && !hostingMatch)
    OnMatchStatusChange(*reported);
}

void LobbyScene::OnEnable() {
  // The event system gets a raw pointer to the canvas, so OnDisable has to take it out again
  // before the canvas is destroyed.
  engine::UIEventSystem::Main().Add(canvas_.get());
  subscriptions_.push_back(SocketServer::OnPlayerJoinMatch.Subscribe([this](const BUser& u) { OnPlayerJoinMatch(u); }));
  subscriptions_.push_back(SocketServer::OnPlayerLeaveMatch.Subscribe([this](const BUser& u) { OnPlayerLeaveMatch(u); }));
  subscriptions_.push_back(
      SocketServer::OnMatchStatusChange.Subscribe([this](const MMatchState& s) { OnMatchStatusChange(s); }));
  subscriptions_.push_back(
      SocketServer::OnMatchAbortByAdmin.Subscribe([this](const std::string& d) { OnMatchAbortByAdmin(d); }));
}

void LobbyScene::OnDisable() {
  // Dropping the handles ends the subscriptions, whose handlers capture this object.
  subscriptions_.clear();
  engine::UIEventSystem::Main().Remove(canvas_.get());
}

void LobbyScene::LateUpdate() {
  // 1 for a landscape screen, 0 for a portrait or square one. It is worked out each frame, so a
  // rotated or resized screen is followed.
  canvas_->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 1.0f : 0.0f;
  canvas_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  // The waiting slug bobs while there is no code to show.
  bob_ += engine::Time::unscaledDeltaTime();
  // Swings 8 units either way about every 2.1 seconds (2 pi / 3). Unscaled time keeps it moving
  // when the game's time scale changes.
  spiderAnimation->rect.anchoredPosition.y = 8.0f * std::sin(bob_ * 3.0f);
}

void LobbyScene::AddRow(const PlayerData& player) {
  auto* row = userPanelContent->Add<LobbyUserUI>(ScreenArt::atlas());
  row->rect.localScale = {1, 1};
  // The level is rounded down, so 3.8 shows as 3.
  row->Init(player.racePlayerID, ToUpperName(player.playerName), static_cast<int>(std::floor(player.PlayerLevel())));
  // The widget tree owns the row and usersTab_ only borrows it, so a row must leave this list when
  // it is destroyed.
  usersTab_.push_back(row);
  LayoutRows();
}

// Places the rows from the top by index, so it has to run after each change to usersTab_. For
// example, with a step of 100, eight rows need 800 units, the scale becomes 520 / 800 = 0.65, and
// the rows start 65 units apart.
void LobbyScene::LayoutRows() {
  const float step = LobbyUserUI::kHeight + kRowGap;
  const float total = step * static_cast<float>(usersTab_.size());
  // A full room shrinks its rows rather than running off the board.
  const float scale = total > kListHeight ? kListHeight / total : 1.0f;
  for (std::size_t i = 0; i < usersTab_.size(); ++i) {
    LobbyUserUI* row = usersTab_[i];
    row->rect.AnchorAt({0.5f, 1}, {0, -step * scale * static_cast<float>(i)}, {LobbyUserUI::kWidth, LobbyUserUI::kHeight});
    row->rect.localScale = {scale, scale};
    // Shrunk rows still span the list, so their names are not cut shorter than they must.
    row->SetWidth(LobbyUserUI::kWidth / scale);
  }
}

// The two tests are opposites, so exactly one of the two widgets shows. Callers check hostingMatch
// first, because a guest must see neither.
void LobbyScene::UpdateHostObjects() {
  startMatchButton->SetActive(playersInRoom.size() > 1);
  waitingForPlayersObj->SetActive(playersInRoom.size() < 2);
}

void LobbyScene::OnPlayerJoinMatch(const BUser& user) {
  // Numbers are handed out in order of arrival. A player who joins before Start has run is
  // numbered from 1 here and renumbered there.
  auto player = std::make_shared<PlayerData>(user, slugClientIDAssigner++);
  AddRow(*player);
  playersInRoom.push_back(player);
  if (hostingMatch) UpdateHostObjects();
}

// Row and player are searched for separately because their positions need not agree, and an
// unknown id removes nothing. The leaver's number is not reused: when 2 leaves a room of 1, 2 and
// 3, the next to join becomes 4.
void LobbyScene::OnPlayerLeaveMatch(const BUser& user) {
  auto row = std::find_if(usersTab_.begin(), usersTab_.end(),
                          [&](const LobbyUserUI* r) { return r->RacePlayerID() == user.id; });
  if (row != usersTab_.end()) {
    (*row)->Destroy();
    usersTab_.erase(row);
    LayoutRows();
  }
  auto player = std::find_if(playersInRoom.begin(), playersInRoom.end(),
                             [&](const PlayerDataRef& p) { return p && p->racePlayerID == user.id; });
  if (player != playersInRoom.end()) playersInRoom.erase(player);
  if (hostingMatch) UpdateHostObjects();
}

// Numbers the users in the order of the answer. Without advanceAssigner, three users and
// firstClientID 1 give 1, 2 and 3. With it, firstClientID is ignored and the room's counter goes
// on: from 4 it gives 4, 5 and 6 and is left at 7.
std::vector<PlayerDataRef> LobbyScene::BuildPlayers(const BUserList& users, int firstClientID, bool advanceAssigner) {
  const PlayerDataRef local = LocalParticipant();
  std::vector<PlayerDataRef> list;
  int number = firstClientID;
  for (const BUser& user : users.players) {
    const int id = advanceAssigner ? slugClientIDAssigner++ : number++;
    // The local player keeps the existing record instead of getting a new one, so whatever else
    // holds that record sees the new race id and number. Either of its two ids may match the
    // profile.
    if (local && (user.profile.id == local->id_server || user.profile.id == local->profileID)) {
      local->SetRaceID(user.id);
      local->SetClientId(id);
      list.push_back(local);
    } else {
      list.push_back(std::make_shared<PlayerData>(user, id));
    }
  }
  return list;
}

void LobbyScene::UI_Event_OwnerStartMatch() {
  // A second press while the request is out does nothing. The flag is cleared on failure only,
  // since success leaves this scene.
  if (startingRound) return;
  startingRound = true;
  GameManager* gm = Flow();
  Server* server = Server::Instance();
  if (!gm || !server || !gm->GetSubscribedMatch()) {
    startingRound = false;
    return;
  }
  engine::Ref<LobbyScene> self(this);
  // Shared by a refused request and an exception while starting. It logs even when the lobby is
  // gone, but the box and the flag need the lobby.
  auto failed = [self](const std::string& log, const std::string& message) {
    engine::Log::Error("Cannot start round: " + log);
    LobbyScene* lobby = self.get();
    if (!lobby) return;
    lobby->startingRound = false;
    if (GameManager* g = Flow())
      g->ShowGlobalErrorBox("ERROR IN STARTING MATCH", message, {TextBoxButton("BACK TO WORLDMAP", [self] {
                              if (LobbyScene* l = self.get()) l->UI_Event_Back();
                            })},
                            true);
  };
  server->POST_StartRound(
      gm->GetSubscribedMatch()->ID, std::nullopt,
      [self, failed](const BUserList& users) {
        LobbyScene* lobby = self.get();
        if (!lobby) return;
        try {
          std::vector<PlayerDataRef> list = lobby->BuildPlayers(users, 1, false);
          // The list is local to this callback, so the pointer is good only for the length of the
          // call.
          if (GameManager* g = Flow()) g->Event_StartMatch(&list);
        } catch (const std::exception& e) {
          failed(e.what(), std::string("Cannot start match: ") + e.what());
        }
      },
      [failed](const HandledError<>& e) { failed(e.message, "Cannot start match"); });
}

void LobbyScene::OnMatchStatusChange(const MMatchState& state) {
  GameManager* gm = Flow();
  const std::shared_ptr<RaceMatch> match = gm ? gm->GetSubscribedMatch() : nullptr;
  if (!match) return;
  // Stored for the host as well, before the checks below that let only a guest start from a
  // report.
  match->currentMatchBackendStatus = state.status;
  match->currentMatchBackendRoundStatus = state.roundStatus;
  if (hostingMatch || state.status != "playing" || state.roundStatus != "tracing" || startingRound) return;
  startingRound = true;  // a report read at loading and the same one heard again start once
  // A round other than 0 starts directly with the reported index. Round 0 first needs the final
  // player list from the server, so it goes on below. gm cannot be null here, since the match came
  // from it.
  if (state.roundNum != 0) {
    match->currentRoundIndex = state.roundNum;
    gm->Event_StartRound();
    return;
  }
  Server* server = Server::Instance();
  if (!server) {
    ShowGetPlayerListError();
    return;
  }
  engine::Ref<LobbyScene> self(this);
  server->POST_GetMatchPlayers(
      match->ID, true,
      [self](const BUserList& users) {
        LobbyScene* lobby = self.get();
        if (!lobby) return;
        try {
          // The 0 has no effect because the room's counter supplies the numbers.
          std::vector<PlayerDataRef> list = lobby->BuildPlayers(users, 0, true);
          if (GameManager* g = Flow()) g->Event_StartMatch(&list);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Cannot start round: ") + e.what());
          lobby->ShowGetPlayerListError();
        }
      },
      [self](const HandledError<>& e) {
        engine::Log::Error("Cannot start round: " + e.message);
        if (LobbyScene* lobby = self.get()) lobby->ShowGetPlayerListError();
      });
}

void LobbyScene::ShowGetPlayerListError() {
  // Cleared first, so that a later status report can try the start again while the box is open.
  startingRound = false;
  GameManager* gm = Flow();
  if (!gm) return;
  engine::Ref<LobbyScene> self(this);
  gm->ShowGlobalErrorBox("ERROR IN STARTING MATCH", "Cannot get definitive match players list ",
                         {TextBoxButton("TRY PlAYING ANYWAY",
                                        [self] {
                                          LobbyScene* lobby = self.get();
                                          GameManager* g = Flow();
                                          if (!lobby || !g) return;
                                          // The fallback is the room as this device knows it, with
                                          // the numbers already given. A copy is passed, so the
                                          // lobby's own list stays as it is.
                                          std::vector<PlayerDataRef> players = lobby->playersInRoom;
                                          g->Event_StartMatch(&players);
                                        }),
                          TextBoxButton("BACK TO WORLDMAP",
                                        [self] {
                                          if (LobbyScene* l = self.get()) l->UI_Event_Back();
                                        })},
                         true);
}

void LobbyScene::OnMatchAbortByAdmin(const std::string&) {
  // Only guests react to the event.
  if (hostingMatch) return;
  if (GameManager* gm = Flow()) gm->HandleRaceMatchAborted();
}

void LobbyScene::UI_Event_Back() {
  GameManager* gm = Flow();
  if (!gm) return;
  // Passed for both outcomes, so the player reaches the map even if leaving the match fails. It
  // captures nothing and therefore still works once this scene is gone.
  auto toMap = [] {
    if (GameManager* g = Flow()) g->ChangeSceneToMainMode();
  };
  gm->Event_UnsuscribeMatch(toMap, toMap);
}

void LobbyScene::UI_Event_ShareMatch() {
  GameManager* gm = Flow();
  if (gm && gm->GetSubscribedMatch()) gm->Event_ShareDeepLink(gm->GetSubscribedMatch()->matchJoinCode);
}

// Turns each colour into four bytes, 256 * 256 * 4 = 262144 in all, and uploads them as one
// texture. Each early return leaves the picture shown before in place and the counter unchanged.
bool LobbyScene::generateQR(const std::string& text) {
  const std::vector<engine::Color> pixels = engine::EncodeQrPixels(text, kQrSide, kQrSide);
  if (pixels.empty() || !renderer_) return false;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(pixels.size() * 4);
  for (const engine::Color& c : pixels)
    for (float v : {c.r, c.g, c.b, c.a}) rgba.push_back(static_cast<std::uint8_t>(std::lround(v * 255.0f)));
  engine::Sprite sprite;
  sprite.texture = renderer_->CreateTexture(kQrSide, kQrSide, rgba.data(), "InvitationQR");
  if (!sprite.texture) return false;
  sprite.rect = {0, 0, kQrSide, kQrSide};
  QRCodeRawImage->sprite = sprite;
  ++qrPicturesMade;
  return true;
}

// Works as a switch: one press shows the code in place of the slug, the next brings the slug back.
// The picture is made anew at each showing, from the join code the match has then.
void LobbyScene::UI_ShowQRCode() {
  if (showingQrCode) {
    QRCodeRawImage->SetActive(false);
    spiderAnimation->SetActive(true);
    showingQrCode = false;
    return;
  }
  GameManager* gm = Flow();
  if (gm && gm->GetSubscribedMatch()) generateQR(DeepLinkManager::InvitationLink(gm->GetSubscribedMatch()->matchJoinCode));
  QRCodeRawImage->SetActive(true);
  spiderAnimation->SetActive(false);
  showingQrCode = true;
}

// These read the widget's own active flag, not whether its parents are active.
bool LobbyScene::StartButtonShown() const { return startMatchButton->activeSelf(); }
bool LobbyScene::WaitingForPlayersShown() const { return waitingForPlayersObj->activeSelf(); }
bool LobbyScene::WaitMatchStartShown() const { return waitMatchStartTextObj->activeSelf(); }
const std::string& LobbyScene::JoinCodeText() const { return joinCodeText->text; }

void RegisterLobbyScene(engine::Renderer* renderer) {
  // The factory keeps the renderer pointer and runs at each load of the scene, so the renderer
  // must outlive the registration.
  engine::SceneManager::Register("Lobby", [renderer](engine::Scene) {
    engine::GameObject::Create("Lobby")->AddComponent<LobbyScene>(renderer);
  });
}

}  // namespace slugrace
