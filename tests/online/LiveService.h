#pragma once
// The game's REST client against the stand-in service on 127.0.0.1, for fixtures that talk to
// the real thing: the service started, the client pointed at it, frames run on real time so its
// answers arrive. A fixture takes it as a base and keeps the names `service`, `shell`, `server`.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "online/Server.h"
#include "tests/online/OnlineTestKit.h"
#include "tests/service/StandInService.h"

namespace slugrace::testing {

class LiveService {
 public:
  LiveService() = default;
  LiveService(const LiveService&) = delete;
  LiveService& operator=(const LiveService&) = delete;
  ~LiveService() {
    runtime.reset();
    unsetenv(Server::kBasePathEnvironment);
  }

  // Empty once the service runs and `server` (on `online`) talks to it; else why not. A missing
  // node is a failure of the test, never a skip: scripts/setup installs it.
  std::string StartService(std::vector<std::string> extraArgs = {}) {
    std::string why = service.Start(std::move(extraArgs));
    if (why == "node is not installed") return why + " (scripts/setup installs it): the stand-in service cannot run";
    if (!why.empty()) return why;
    setenv(Server::kBasePathEnvironment, service.api().c_str(), 1);
    runtime = std::make_unique<engine::Runtime>();
    online = engine::GameObject::Create("Online");
    server = online->AddComponent<Server>();
    server->SetShell(&shell);
    return {};
  }

  // Frames of 20 ms of real time until `done`, at most 10 s; `afterFrame` runs after each one.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& afterFrame = {}) {
    for (int i = 0; i < 500; ++i) {
      runtime->Frame(0.02f);
      if (afterFrame) afterFrame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  StandInService service;
  RecordingShell shell;
  std::unique_ptr<engine::Runtime> runtime;
  engine::GameObject* online = nullptr;
  Server* server = nullptr;
};

}  // namespace slugrace::testing
