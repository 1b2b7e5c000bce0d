/*
 * Keeps the application's settings and quit vetoes in one function-local static, and turns a quit
 * request into shutdown: vetoes are asked in the order added, then the request is flagged in the
 * World, and outside a frame the quit notices go out at once.
 */
#include "engine/core/Application.h"

#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"

#ifndef SLUGRACE_VERSION
#define SLUGRACE_VERSION "0.0.0"
#endif

namespace engine {

namespace {
struct AppState {
  std::string version = SLUGRACE_VERSION;
  int targetFrameRate = -1;
  std::vector<std::pair<int, std::function<bool()>>> vetoes;
  int nextVeto = 1;
};
AppState& A() {
  static AppState a;
  return a;
}
}  // namespace

const std::string& Application::version() { return A().version; }
void Application::SetVersion(std::string version) { A().version = std::move(version); }
int Application::targetFrameRate() { return A().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { A().targetFrameRate = fps; }

int Application::AddWantsToQuit(std::function<bool()> veto) {
  // Ids start at 1, so 0 marks a veto that was not stored.
  if (!veto) return 0;
  int id = A().nextVeto++;
  A().vetoes.emplace_back(id, std::move(veto));
  return id;
}

void Application::RemoveWantsToQuit(int id) {
  auto& v = A().vetoes;
  std::erase_if(v, [id](const auto& e) { return e.first == id; });
}

void Application::Quit() {
  detail::World& w = detail::GetWorld();
  if (w.quitRequested) return;
  auto vetoes = A().vetoes;  // a veto may remove itself
  for (auto& [id, veto] : vetoes) {
    // The first refusal ends the request with nothing flagged, so a later Quit asks again from the
    // start.
    if (!veto()) return;
  }
  w.quitRequested = true;
  if (!detail::TimeDriver::InFrame()) {
    w.quitDone = true;
    detail::Lifecycle::SendQuit();
    quitting().Invoke();
  }
}

bool Application::isQuitRequested() { return detail::GetWorld().quitRequested; }

Event<>& Application::quitting() {
  static Event<> e;
  return e;
}

bool Application::isPaused() { return detail::GetWorld().paused; }

void Application::Reset() {
  // The version outlives the reset; vetoes are dropped and ids restart at 1, so ids from before
  // must not be reused.
  std::string version = A().version;
  A() = AppState{};
  A().version = version;
}

}  // namespace engine
