/*
 * Takes the credits from opening to unloading through two transitions of the game manager. Awake
 * hides everything, and the first transition's callback swaps the music, shows the text and then
 * lets the back button appear. The button and the end of the scroll both arrive at Event_Back,
 * which runs the second transition and unloads the scene. Callbacks can outlive the component, so
 * they hold a Ref and test it before use.
 */
#include "screens/CreditsHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/ScrollView.h"
#include "race/RhythmManager.h"
#include "screens/MenuManager.h"
#include "shell/GameManager.h"

namespace slugrace {

void ScrollViewAutoscroll::Start() {
  if (!scrollRect) return;
  engine::ScrollView* view = scrollRect;
  view->SetVerticalNormalizedPosition(1.0f);
  engine::TweenRunner::Ensure();
  engine::Ref<ScrollViewAutoscroll> self(this);
  // Position 1 is the top and 0 the bottom. The view is captured as a plain pointer and the link
  // below watches only this component, so the view must live as long as the component does.
  auto t = engine::tweens::To<float>([view] { return view->verticalNormalizedPosition(); },
                                     [view](float y) { view->SetVerticalNormalizedPosition(y); }, 0.0f, scrollTime);
  // Linear easing keeps the text at one reading speed throughout.
  t->SetEase(engine::Ease::Linear).SetLink([self] { return self.get() != nullptr; }).OnComplete([self] {
    if (ScrollViewAutoscroll* s = self.get()) s->OnScrollViewAutoscrollEnd.Invoke();
  });
  scroll_ = t;
}

void ScrollViewAutoscroll::OnDestroy() {
  if (scroll_) scroll_->Kill();
  scroll_.reset();
}

bool CreditsHandler::ScrollViewShown() const {
  return scrollViewAutoscroll && scrollViewAutoscroll->gameObject()->activeSelf();
}

void CreditsHandler::ShowScrollView(bool shown) {
  if (!scrollViewAutoscroll) return;
  scrollViewAutoscroll->gameObject()->SetActive(shown);
  if (scrollViewAutoscroll->scrollRect) scrollViewAutoscroll->scrollRect->SetActive(shown);
}

void CreditsHandler::Awake() {
  ShowScrollView(false);
  if (backButtonObj) backButtonObj->SetActive(false);
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  engine::Ref<CreditsHandler> self(this);
  gm->StartTransition([self] {
    CreditsHandler* c = self.get();
    GameManager* gm = GameManager::Instance();
    if (!c || !gm) return;
    if (RhythmManager* r = RhythmManager::Instance()) {
      r->PlayMenuMusic(false, 0.0f);
      r->PlayCreditsMusic(true, 0.0f);
    }
    c->ShowScrollView(true);
    gm->EndTransition(
        [self] {
          CreditsHandler* c = self.get();
          // Closing may have begun before the transition ended; the button must then stay hidden.
          if (c && c->backButtonObj && !c->closing) c->backButtonObj->SetActive(true);
        },
        0.0f);
    if (c->scrollViewAutoscroll)
      c->scrollEnd_ = c->scrollViewAutoscroll->OnScrollViewAutoscrollEnd.Subscribe([self] {
        if (CreditsHandler* c = self.get()) c->Event_Back();
      });
  });
}

void CreditsHandler::Event_Back() {
  // A press and the end of the scroll can both come; the second would start another transition and
  // unload again.
  if (closing) return;
  closing = true;
  if (backButtonObj) backButtonObj->SetActive(false);
  GameManager* gm = GameManager::Instance();
  // Captures nothing of this component, so it can still run if the component is gone by then.
  auto unload = [] { engine::SceneManager::UnloadSceneAsync(MenuManager::kCreditsScene); };
  if (!gm) {
    unload();
    return;
  }
  engine::Ref<CreditsHandler> self(this);
  gm->StartTransition([self, unload] {
    GameManager* gm = GameManager::Instance();
    if (CreditsHandler* c = self.get()) c->ShowScrollView(false);
    if (RhythmManager* r = RhythmManager::Instance()) {
      r->PlayCreditsMusic(false, 0.0f);
      r->PlayMenuMusic(true, 0.0f);
    }
    // Unloading waits for the end of the transition, with the text already hidden.
    if (gm) gm->EndTransition(unload, 0.0f);
  });
}

}  // namespace slugrace
