/*
 * Runs the title menu: decides whether the zipper intro plays, brings the buttons in and answers
 * their presses. Awake settles the intro through the static ShowZipIntro, and Start shows the
 * buttons itself when there is no intro. Presses that leave the menu go through TransitionTo,
 * while the credits load additively and loadingCredits blocks a second request until the scene has
 * arrived.
 */
#include "screens/MenuManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/Widgets.h"
#include "race/RhythmManager.h"
#include "race/widgets/MenuButtonsEase.h"
#include "screens/MultiplayerManager.h"
#include "shell/GameManager.h"

namespace slugrace {

void MenuManager::Awake() {
  if (menuButtonsObject) menuButtonsObject->SetActive(false);
  if (singlePlayButton) singlePlayButton->SetActive(engine::SceneManager::IsRegistered("Map"));
  // The first Awake of the run skips this branch and clears the flag below it, so later menus come
  // through here, drop the zipper and let Start show the buttons.
  if (!ShowZipIntro) {
    showButtonsAtStart_ = true;
    if (zipIntroObject) engine::Destroy(zipIntroObject);
    zipIntroObject = nullptr;
  }
  ShowZipIntro = false;
  if (RhythmManager* rhythm = RhythmManager::Instance())
    if (!rhythm->IsPlayingMenuMusic()) rhythm->PlayMenuMusic(true, 0.0f);
  engine::Ref<MenuManager> self(this);
  creditsLoaded_ = engine::SceneManager::sceneLoaded().Subscribe([self](engine::Scene scene, engine::LoadSceneMode) {
    MenuManager* m = self.get();
    // The event reports other scenes too, so only the awaited credits scene may clear the flag.
    if (!m || !m->loadingCredits || scene.name() != kCreditsScene) return;
    m->loadingCredits = false;
    engine::Log::Info("CREDITS LOADED");
    if (GameManager* gm = GameManager::Instance()) gm->Log("CREDITS LOADED");
  });
}

void MenuManager::Start() {
  if (showButtonsAtStart_) ShowMenuButtons();
  if (GameManager* gm = GameManager::Instance()) gm->EndTransition(nullptr, 0.0f);
}

void MenuManager::OnDestroy() { creditsLoaded_.Reset(); }

void MenuManager::ShowMenuButtons() {
  // A second call during the delay would otherwise start another routine and play the entrances
  // twice.
  if (showButtons_.IsRunning()) return;
  // A coroutine needs an active, enabled component, so in this case the buttons appear at once,
  // without delay or entrance.
  if (!isActiveAndEnabled()) {
    if (menuButtonsObject) menuButtonsObject->SetActive(true);
    return;
  }
  showButtons_ = StartCoroutine(ShowMenuButtonsRoutine());
}

engine::Routine MenuManager::ShowMenuButtonsRoutine() {
  co_await engine::WaitForSeconds(menuEnterTime);
  if (menuButtonsObject) menuButtonsObject->SetActive(true);
  for (MenuButtonsEase* ease : menuButtonEases)
    if (ease) ease->PlayEntrance();
}

bool MenuManager::MenuButtonsShown() const { return menuButtonsObject && menuButtonsObject->activeSelf(); }

void MenuManager::TransitionTo(const char* scene, int localGame) {
  // The callback may run after this method has returned, so it holds its own copy of the name and
  // a Ref to the menu instead of a bare pointer.
  std::string name = scene;
  engine::Ref<MenuManager> self(this);
  auto go = [self, name, localGame] {
    // A localGame of 1 means local and 0 online; the -1 passed for single play leaves isLocalGame
    // untouched.
    if (localGame >= 0) MultiplayerManager::isLocalGame = localGame == 1;
    if (MenuManager* m = self.get()) m->ChangeLevel(name);
  };
  if (GameManager* gm = GameManager::Instance()) gm->StartTransition(go);
  else go();
}

void MenuManager::UI_Event_SinglePlay() {
  if (!engine::SceneManager::IsRegistered("Map")) return;
  TransitionTo("Map", -1);
}

void MenuManager::UI_Event_LocalMultiPlayer() { TransitionTo("WorldMap", 1); }

void MenuManager::UI_Event_MultiPlayer() { TransitionTo("WorldMap", 0); }

void MenuManager::UI_Event_ShowCredits() {
  if (loadingCredits) return;
  // Never two credits on top of each other.
  if (!engine::SceneManager::IsRegistered(kCreditsScene) || engine::SceneManager::GetSceneByName(kCreditsScene).isLoaded())
    return;
  // Set before the load, because the sceneLoaded handler ignores the credits scene while this flag
  // is false.
  loadingCredits = true;
  engine::SceneManager::LoadScene(kCreditsScene, engine::LoadSceneMode::Additive);
}

}  // namespace slugrace
