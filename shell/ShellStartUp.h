#pragma once
// Puts the long-lived pieces of a signed-in game on the game-flow object's persistent object:
// the message box canvas, the drawn login panel and loading overlay, the REST client, the match
// event channel, the player's profile, the login with the platform's sign-in, and the joins
// between them. The service address and key come from ServiceConfig; without them the game says
// why once and plays offline.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace engine {
class SpriteAtlas;
class IAuthService;
class IPlatformSignIn;
}

namespace slugrace {

class GameManager;
class LoadingCanvas;
class LoginManager;
class PlayerManager;
class Server;
class SocketServer;
class OverlayPanel;

struct ShellParts {
  GameManager* game = nullptr;
  Server* server = nullptr;
  SocketServer* socket = nullptr;
  LoadingCanvas* loading = nullptr;
  LoginManager* login = nullptr;
  PlayerManager* player = nullptr;
  OverlayPanel* loginPanel = nullptr;
  OverlayPanel* loadingPanel = nullptr;
};

struct ShellOptions {
  const engine::SpriteAtlas* atlas = nullptr;
  // Run before an invitation join (the menu music stops).
  std::function<void()> stopMenuMusic;
  // Test doubles in place of the desktop sign-in (owned by the caller, outliving the object).
  engine::IAuthService* auth = nullptr;
  engine::IPlatformSignIn* platform = nullptr;
};

// Adds the pieces to `flow`, which already carries (or gets here) the GameManager.
ShellParts BuildShell(engine::GameObject& flow, ShellOptions options = {});

}  // namespace slugrace
