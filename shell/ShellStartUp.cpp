/*
 * Assembles the online shell on one game object and connects its parts. The order follows the
 * dependencies: first the GameManager and its views, then the clients and the player, then sign-in
 * and login, and last the adapter that both clients call into. A holder component owns what is not
 * a component itself, so those pieces live as long as the object.
 */
#include "shell/ShellStartUp.h"

#include "shell/MessageBoxCanvas.h"

#include "engine/log/Log.h"
#include "engine/platform/DesktopAuth.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "online/Server.h"
#include "online/ServiceConfig.h"
#include "online/SocketServer.h"
#include "shell/GPManager.h"
#include "shell/GameManager.h"
#include "shell/GameOnlineShell.h"
#include "shell/LoadingCanvas.h"
#include "shell/LoginManager.h"
#include "shell/OverlayPanel.h"
#include "shell/PlayerManager.h"
#include "shell/TextBox.h"

namespace slugrace {

namespace {

// Owns what lives as long as the object: the desktop sign-in and the shell adapter.
class ShellHolder : public engine::Component {
 public:
  // Held by value, so the pointers BuildShell hands to the login parts stay valid for the holder's
  // lifetime.
  engine::DesktopAuthService desktopAuth;
  engine::DesktopPlatformSignIn desktopPlatform;
  std::unique_ptr<GameOnlineShell> shell;
  GPManager* gp = nullptr;
  Server* server = nullptr;
  SocketServer* socket = nullptr;

 protected:
  void OnDestroy() override {
    // The clients must not call into the adapter once it is gone.
    if (server) server->SetShell(nullptr);
    if (socket) socket->SetShell(nullptr);
  }
};

}  // namespace

ShellParts BuildShell(engine::GameObject& flow, ShellOptions options) {
  ShellParts parts;
  parts.game = flow.GetComponent<GameManager>();
  // An existing GameManager is reused, so the object doesn't end up with two.
  if (!parts.game) parts.game = flow.AddComponent<GameManager>();
  GameManager& gm = *parts.game;
  // A flow object that already has a box canvas keeps it.
  if (!gm.textBoxContent) gm.textBoxContent = flow.AddComponent<MessageBoxCanvas>()->canvas.get();
  if (options.atlas) TextBox::Skin() = options.atlas;

  parts.loginPanel = flow.AddComponent<OverlayPanel>(90);
  parts.loginPanel->Build(options.atlas);
  // The higher sorting order, 95 against 90, puts loading above the login panel when both are
  // shown.
  parts.loadingPanel = flow.AddComponent<OverlayPanel>(95);
  parts.loadingPanel->Build(options.atlas, 360.0f);
  parts.loading = flow.AddComponent<LoadingCanvas>();
  parts.loading->SetView(gm.textBoxContent);
  parts.loading->SetOverlay(parts.loadingPanel);

  parts.server = flow.AddComponent<Server>();
  parts.socket = flow.AddComponent<SocketServer>();
  parts.player = flow.AddComponent<PlayerManager>();

  // Created before the sign-in choice, because the desktop defaults below are its members.
  auto* holder = flow.AddComponent<ShellHolder>();
  holder->server = parts.server;
  holder->socket = parts.socket;
  // A service passed in the options wins and stays owned by the caller; otherwise the holder's
  // desktop one is used. The same `auth` goes to both GPManager and LoginManager, so they work on
  // one sign-in.
  engine::IAuthService* auth = options.auth ? options.auth : &holder->desktopAuth;
  engine::IPlatformSignIn* platform = options.platform ? options.platform : &holder->desktopPlatform;
  auto* gp = flow.AddComponent<GPManager>();
  gp->platform = platform;
  gp->auth = auth;
  platform->Activate();

  parts.login = flow.AddComponent<LoginManager>();
  parts.login->socketServer = parts.socket;
  parts.login->googlePlayManager = gp;
  parts.login->auth = auth;
  parts.login->applicationKey = ServiceConfig::ApplicationKey();
  parts.login->unavailableReason = ServiceConfig::WhyOffline();
  parts.login->loginCanvas = parts.loginPanel;

  // Needs the manager, the loading view and the player, so it comes after all three. Both clients
  // get the adapter before Connect joins them.
  holder->shell = std::make_unique<GameOnlineShell>(gm, parts.loading, parts.player);
  parts.server->SetShell(holder->shell.get());
  parts.socket->SetShell(holder->shell.get());
  holder->shell->Connect(*parts.server, *parts.socket, options.stopMenuMusic);

  // Filled last, so the GameManager gets these parts only once they are connected.
  gm.playerManager = parts.player;
  gm.loginManager = parts.login;
  gm.socket = parts.socket;
  return parts;
}

}  // namespace slugrace
