#pragma once
// The title screen's controller, scene "Menu": on the first visit of a run the zipper waits
// for the login and brings the buttons in once it is closed; on later visits the buttons come
// a few seconds after the menu opens. The buttons lead to the single-player map, to the world
// map and to the credits, which load on top of the menu.
#include <vector>

#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "screens/DefaultLevel.h"

namespace engine {
class Button;
class GameObject;
class Widget;
}  // namespace engine

namespace slugrace {

class MenuManager : public DefaultLevel {
 public:
  engine::Widget* menuButtonsObject = nullptr;
  engine::GameObject* zipIntroObject = nullptr;
  // The single-player button, hidden while the game has no "Map" scene.
  engine::Widget* singlePlayButton = nullptr;
  // The buttons' entrances play when they appear.
  std::vector<class MenuButtonsEase*> menuButtonEases;
  std::vector<engine::EventSubscription> bindings;
  float menuEnterTime = 4.0f;
  bool loadingCredits = false;
  // True until the first menu of the run.
  static inline bool ShowZipIntro = true;

  static constexpr const char* kCreditsScene = "CreditsCanvasAdditive";

  void UI_Event_SinglePlay();
  void UI_Event_LocalMultiPlayer();
  void UI_Event_MultiPlayer();
  void UI_Event_ShowCredits();
  void UI_Event_Tutorial() {}
  // The menu buttons appear menuEnterTime seconds of game time from now.
  void ShowMenuButtons();
  bool MenuButtonsShown() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ShowMenuButtonsRoutine();
  void TransitionTo(const char* scene, int localGame);

  engine::RoutineHandle showButtons_;
  bool showButtonsAtStart_ = false;
  engine::EventSubscription creditsLoaded_;
};

}  // namespace slugrace
