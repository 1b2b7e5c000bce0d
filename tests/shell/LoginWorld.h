#pragma once
// A signed-in game against the stand-in service on 127.0.0.1: a fresh data folder, the
// service started with a test key, the game-flow object with every shell piece, and the
// scripted sign-in doubles. Frames run on real time so the network can answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"
#include "engine/platform/StoredSettings.h"
#include "model/SavesDataManager.h"
#include "online/ServiceConfig.h"
#include "shell/GameManager.h"
#include "shell/LoginManager.h"
#include "shell/PlayerManager.h"
#include "shell/ShellStartUp.h"
#include "shell/TextBox.h"
#include "tests/service/StandInService.h"
#include "tests/shell/ScriptedSignIn.h"

namespace slugrace::testing {

inline constexpr const char* kTestAppKey = "0123456789abcdef0123456789ABCDEF";

class LoginWorld {
 public:
  // Starts the service unless `serviceDown`; empty on success, else why not.
  std::string Start(bool serviceDown = false, std::vector<std::string> serviceArgs = {}) {
    if (data.path().empty()) return "no temporary folder";
    setenv("SLUGRACE_DATA_DIR", data.path().c_str(), 1);
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
    std::string api = "http://127.0.0.1:1/api/1.0/";  // nothing listens there
    if (!serviceDown) {
      serviceArgs.insert(serviceArgs.begin(), {"--app-key", kTestAppKey});
      if (auto why = service.Start(serviceArgs); !why.empty()) return why;
      api = service.api();
    }
    setenv(ServiceConfig::kBaseEnvironment, api.c_str(), 1);
    setenv(ServiceConfig::kKeyEnvironment, kTestAppKey, 1);
    return {};
  }

  // The game-flow object with the shell; call after Start and any stored settings.
  void Build() {
    runtime = std::make_unique<engine::Runtime>();
    flow = engine::GameObject::Create("GameManager");
    game = flow->AddComponent<GameManager>();
    ShellOptions options;
    options.auth = &auth;
    options.platform = &platform;
    parts = BuildShell(*flow, options);
    completedSub = GameManager::OnLoginCompleted.Subscribe([this](LoginState s) { completed = s; });
  }

  ~LoginWorld() {
    completedSub = {};
    runtime.reset();
    unsetenv(ServiceConfig::kBaseEnvironment);
    unsetenv(ServiceConfig::kKeyEnvironment);
    unsetenv("SLUGRACE_DATA_DIR");
    engine::StoredSettings::Reload();
    SavesDataManager::Unload();
  }

  // Frames of 20 ms on real time until `done`, at most `seconds`.
  bool RunUntil(const std::function<bool()>& done, double seconds = 15.0) {
    const int frames = static_cast<int>(seconds / 0.02);
    for (int i = 0; i < frames; ++i) {
      runtime->Frame(0.02f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return false;
  }
  // The login ended: completed, or its failure or update box is up.
  bool LoginEnded() const {
    return completed.has_value() || TextBox::FindOpen("LOGIN FAILED") || TextBox::FindOpen("MAJOR UPDATE");
  }
  void PressOn(const char* title, const std::string& caption) {
    TextBox* box = TextBox::FindOpen(title);
    ASSERT_NE(box, nullptr) << title;
    const auto& buttons = box->currentButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] == caption) return box->PressButton(i);
    FAIL() << "no button " << caption << " on " << title;
  }

  TempDir data;
  StandInService service;
  ScriptedAuthService auth;
  ScriptedPlatformSignIn platform;
  std::unique_ptr<engine::Runtime> runtime;
  engine::GameObject* flow = nullptr;
  GameManager* game = nullptr;
  ShellParts parts;
  std::optional<LoginState> completed;
  engine::EventSubscription completedSub;
  engine::LogCapture log;
};

}  // namespace slugrace::testing
