/*
 * Slides the roster, the slug details and the shop in and out of view, fills the roster and
 * handles the player's name. currentState tells which panel is in view; during a slide it is
 * Transitioning, and the show and hide events turn calls down until the slide's end sets the next
 * state. The details come in only beside the roster, and the shop only after both have left. A
 * chosen roster button reaches this class as an event, which stores the choice and refills the
 * details. An edited name goes through the filters and then to the server, with the last accepted
 * name kept to fall back on.
 */
#include "screens/roster/SlugSelectionUIManager.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/render/Screen.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "online/Server.h"
#include "race/widgets/BeatWidgets.h"
#include "race/widgets/ScrollRectCenterOnTargetUtil.h"
#include "screens/SlugSelectorButtonUI.h"
#include "screens/roster/SlugSelectionDetailPanel.h"
#include "screens/roster/RosterPlayer.h"
#include "shell/GameManager.h"
#include "shell/PlayerManager.h"

namespace slugrace {

using State = SlugSelectionUIManager::SlugSelectionUIState;

namespace {

using roster::Offline;
using roster::Player;

// Takes the handle by reference and empties it as well, so killing it twice or killing an empty
// one does nothing.
void Kill(std::shared_ptr<engine::Tween>& t) {
  if (t) t->Kill();
  t.reset();
}

// Parts of the screen may be left null; checking here spares the callers a test of their own.
void Show(engine::Widget* w, bool shown) {
  if (w) w->SetActive(shown);
}

// A panel put out of view is switched off, so nothing off screen stays live.
void PlaceX(engine::Widget* w, float x, bool shown = false) {
  if (!w) return;
  w->rect.anchoredPosition.x = x;
  w->SetActive(shown);
}

}  // namespace

// ---- creation ----

void SlugSelectionUIManager::Awake() {
  // Only a default: a factory set before this point is kept.
  if (!slugSelectorButtonUI)
    slugSelectorButtonUI = [](engine::Widget& container) { return container.Add<SlugSelectorButtonUI>(); };
}

void SlugSelectionUIManager::Start() {
  PlaceX(shopPanel, shopPanelOutOfViewXPos);
  // Does its full placing only when the state is CanvasOff; in any other state it just sets
  // OutOfView.
  ShowSlugSelector();

  if (nameInputField) {
    if (Offline()) {
      if (nameText) nameText->SetText("OFFLINE");
      else if (animatedText) animatedText->text = "OFFLINE";
      nameInputField->interactable = false;
      Show(startEdiNameButtonObj, false);
    } else {
      PlayerManager* player = Player();
      const std::string name = player && player->CurrentPlayerData() ? player->CurrentPlayerData()->playerName : "";
      // Set without notice, so that filling the field doesn't count as typing and run the
      // onValueChanged handler.
      nameInputField->SetTextWithoutNotify(name);
      if (animatedText) animatedText->text = name;
      lastValidPlayerName = name;
      // The field stays locked until UI_Event_ChangingName opens it.
      nameInputField->interactable = false;
      Show(startEdiNameButtonObj, true);
    }
  }
  // The resting colour is taken here, before an edit can tint the text; both name tweens later aim
  // for it.
  if (animatedText) nameColor = animatedText->style.color;
  if (roasterPanel) roasterPanel->SetAsLastSibling();
  if (fillShopPanel && shopPanelContent && !shopFilled_) {
    // Marked before the call, so the shop's content is added at most once.
    shopFilled_ = true;
    fillShopPanel(*shopPanelContent);
  }
}

// Each enable subscribes anew and OnDisable empties both lists, so switching the object off and on
// doesn't leave two handlers for one event. Offline the name field is locked and gets no handlers.
void SlugSelectionUIManager::OnEnable() {
  listeners_.push_back(PlayerManager::OnSlugRoasterUpdate.Subscribe([this] { UpdateRoaster(); }));
  listeners_.push_back(SlugSelectorButtonUI::OnSlugSelectedInSlugSelector.Subscribe(
      [this](SlugDataRef slug) { OnSlugSelectedInSlugSelector(std::move(slug)); }));
  if (nameInputField && !Offline()) {
    nameListeners_.push_back(nameInputField->onEndEdit.Subscribe([this](const std::string&) { UI_Event_UsernameChanged(); }));
    nameListeners_.push_back(nameInputField->onValueChanged.Subscribe([this](const std::string& text) {
      const std::string upper = UpperName(text);
      // Writing the upper case text back without notice keeps this handler from setting itself off
      // again.
      if (upper != text) nameInputField->SetTextWithoutNotify(upper);
    }));
  }
}

void SlugSelectionUIManager::OnDisable() {
  listeners_.clear();
  nameListeners_.clear();
}

void SlugSelectionUIManager::OnDestroy() {
  // The list holds the addresses of the handles, so Kill empties the members themselves and not
  // copies.
  for (auto* t : {&roasterTween, &slugDetailTween, &shopTween, &nameColorTween}) Kill(*t);
}

void SlugSelectionUIManager::LateUpdate() {
  if (!canvas) return;
  // A landscape screen scales by its height and a portrait or square one by its width: 1920 by
  // 1080 gives 1, 1080 by 1920 gives 0. Doing it each frame picks up a resize or a turned device.
  canvas->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 1.0f : 0.0f;
  canvas->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  // The field's own text shows only while typing; otherwise the bouncing name is the name.
  if (nameInputField && nameInputField->textComponent)
    nameInputField->textComponent->SetActive(nameInputField->isFocused());
}

// ---- showing and hiding the overlay ----

void SlugSelectionUIManager::ShowSlugSelector() {
  // Only a return from CanvasOff puts the panels back at their starting places.
  if (currentState == State::CanvasOff) {
    if (roasterPanel) roasterPanel->SetAsLastSibling();
    if (canvas) canvas->SetActive(true);
    // The slides are stopped before the panels are placed; one still running would pull its panel
    // away again.
    for (auto* t : {&roasterTween, &slugDetailTween, &shopTween}) Kill(*t);
    PlaceX(roasterPanel, roasterPanelOutOfViewXPos);
    PlaceX(slugDetailsPanel, slugDetailPanelOutOfViewXPos);
    // A shop left open when the overlay went off must not come back in view.
    PlaceX(shopPanel, shopPanelOutOfViewXPos);
    Show(openRoasterButton, true);
    Show(closeRoasterButton, false);
    // The state has to leave CanvasOff before UpdateRoaster, which does nothing in that state.
    // This call also picks up roster changes that were skipped while the overlay was off.
    currentState = State::OutOfView;
    UpdateRoaster();
  }
  currentState = State::OutOfView;
}

void SlugSelectionUIManager::HideSlugSelector() {
  for (auto* t : {&roasterTween, &slugDetailTween, &shopTween}) Kill(*t);
  // This can cut ShowShopPanelRoutine off at one of its waits, before it clears its own flag. Left
  // set, the flag would keep the shop from opening again.
  StopAllCoroutines();
  shopRoutineRunning_ = false;
  PlaceX(shopPanel, shopPanelOutOfViewXPos);
  if (canvas) canvas->SetActive(false);
  currentState = State::CanvasOff;
  Show(openRoasterButton, false);
  Show(closeRoasterButton, true);
}

// ---- slides ----

void SlugSelectionUIManager::SlideIn(engine::Widget* panel, float to, float time, std::shared_ptr<engine::Tween>& handle,
                                     std::function<void()> onEnd, float delay, bool outBackEase, bool out) {
  // Serves both directions; `out` only decides whether the panel is switched off at the end.
  // Ending the tween in the handle first keeps two slides from pulling at one panel.
  Kill(handle);
  if (!panel) {
    // Without a panel there is no slide to wait for, but the callback still runs, because it is
    // what moves currentState out of Transitioning.
    if (onEnd) onEnd();
    return;
  }
  engine::TweenRunner::Ensure();
  engine::Ref<SlugSelectionUIManager> self(this);
  panel->SetActive(true);
  auto t = engine::tweens::To<float>([panel] { return panel->rect.anchoredPosition.x; },
                                     [panel](float v) { panel->rect.anchoredPosition.x = v; }, to, time);
  // OutBack runs a little past the target and settles; InBack draws back a little before it sets
  // off.
  t->SetEase(outBackEase ? engine::Ease::OutBack : engine::Ease::InBack).SetTarget(panel).SetDelay(delay);
  // The tween refers to the panel by a bare pointer, so it is tied to this object's life and must
  // not go on without it.
  t->SetLink([self] { return self.get() != nullptr; });
  t->OnComplete([self, panel, out, onEnd = std::move(onEnd)] {
    if (!self.get()) return;
    // Comes before the callback, which may slide the same panel back in, as a change of slug does
    // with the details. The other way round would switch off a panel that has just started to
    // return.
    if (out) panel->SetActive(false);
    if (onEnd) onEnd();
  });
  handle = t;
}

void SlugSelectionUIManager::SlideOut(engine::Widget* panel, float to, float time, std::shared_ptr<engine::Tween>& handle,
                                      std::function<void()> onEnd, bool outBackEase) {
  SlideIn(panel, to, time, handle, std::move(onEnd), 0.0f, outBackEase, true);
}

void SlugSelectionUIManager::Ui_Event_ShowSlugRoasterPanel() {
  // The roster is already in view with the details too.
  if (currentState == State::RoasterPanelInView || currentState == State::Transitioning ||
      currentState == State::SlugDetailPanelInView || currentState == State::CanvasOff)
    return;
  if (currentState == State::ShopPanelInView) {
    // Out of the shop first, then the roster.
    currentState = State::Transitioning;
    SlideOut(shopPanel, shopPanelOutOfViewXPos, shopPanelTweenTime, shopTween, [this] {
      // With the state at OutOfView, the second call passes the checks at the top and goes on to
      // the roster's own slide.
      currentState = State::OutOfView;
      Ui_Event_ShowSlugRoasterPanel();
    });
    return;
  }
  if (roasterPanel) roasterPanel->SetAsLastSibling();
  currentState = State::Transitioning;
  Show(closeRoasterButton, true);
  SlideIn(roasterPanel, roasterPanelInViewXPos, roasterPanelTweenTime, roasterTween, [this] {
    currentState = State::RoasterPanelInView;
    if (SlugSelectorButtonUI* b = SlugSelectorButtonUI::SelectedButton(); b && rosterCentering && canvas) {
      // The canvas is laid out first, so the centring works from up-to-date positions.
      canvas->Layout();
      rosterCentering->CenterOnItem(*b);
    }
    // The state is already RoasterPanelInView, which OnSlugSelectedInSlugSelector needs before it
    // slides the details in. Opening the roster with a slug selected therefore brings its details
    // along.
    if (SlugSelectorButtonUI* b = SlugSelectorButtonUI::SelectedButton()) OnSlugSelectedInSlugSelector(b->AssignedSlugData());
  });
}

// Closes what lies in front first. Details in view slide out and the roster follows; an open shop
// slides out alone, as the roster has left by then.
void SlugSelectionUIManager::Ui_Event_HideSlugRoasterPanel() {
  if (currentState == State::OutOfView || currentState == State::Transitioning || currentState == State::CanvasOff) return;
  if (currentState == State::SlugDetailPanelInView) {
    // The callback runs after the state has gone back to RoasterPanelInView, so the second call
    // goes straight to the roster's slide.
    Ui_Event_HideSlugDetailsPanel([this] { Ui_Event_HideSlugRoasterPanel(); });
    return;
  }
  if (currentState == State::ShopPanelInView) {
    Ui_Event_HideShopPanel();
    return;
  }
  currentState = State::Transitioning;
  SlideOut(roasterPanel, roasterPanelOutOfViewXPos, roasterPanelTweenTime, roasterTween,
           [this] { currentState = State::OutOfView; });
}

void SlugSelectionUIManager::Ui_Event_HideSlugDetailsPanel(std::function<void()> OnComplete) {
  // Only the details' own state hides them: elsewhere they are out of view already.
  if (currentState != State::SlugDetailPanelInView && currentState != State::RoasterPanelInView) return;
  currentState = State::Transitioning;
  SlideOut(slugDetailsPanel, slugDetailPanelOutOfViewXPos, slugDeatilPanelTweenTime, slugDetailTween,
           [this, OnComplete = std::move(OnComplete)] {
             currentState = State::RoasterPanelInView;
             if (OnComplete) OnComplete();
           });
}

void SlugSelectionUIManager::Ui_Event_ShowShopPanel() {
  // The flag keeps a second routine from starting beside the first, where both would move the same
  // panels.
  if (currentState == State::Transitioning || currentState == State::ShopPanelInView || shopRoutineRunning_) return;
  StartCoroutine(ShowShopPanelRoutine());
}

// Clears the view one panel at a time and then brings the shop in. It waits out each slide by its
// length instead of using end callbacks, so it sets the states in between itself.
engine::Routine SlugSelectionUIManager::ShowShopPanelRoutine() {
  shopRoutineRunning_ = true;
  if (currentState == State::SlugDetailPanelInView) {
    currentState = State::Transitioning;
    SlideOut(slugDetailsPanel, slugDetailPanelOutOfViewXPos, slugDeatilPanelTweenTime, slugDetailTween, nullptr);
    co_await engine::WaitForSeconds(slugDeatilPanelTweenTime);
    // Makes the next condition true: a start from the details goes on to take the roster out as
    // well, while a start from the roster enters there directly.
    currentState = State::RoasterPanelInView;
  }
  if (currentState == State::RoasterPanelInView) {
    currentState = State::Transitioning;
    SlideOut(roasterPanel, roasterPanelOutOfViewXPos, roasterPanelTweenTime, roasterTween, nullptr);
    co_await engine::WaitForSeconds(roasterPanelTweenTime);
    currentState = State::OutOfView;
  }
  if (shopPanel) shopPanel->SetAsLastSibling();
  currentState = State::Transitioning;
  // The routine is done here; from now until the slide ends, the Transitioning state turns further
  // calls down.
  shopRoutineRunning_ = false;
  SlideIn(shopPanel, shopPanelInViewXPos, shopPanelTweenTime, shopTween, [this] { currentState = State::ShopPanelInView; });
}

void SlugSelectionUIManager::Ui_Event_HideShopPanel() {
  // Only an open shop slides out; from the roster states it is out of view already.
  if (currentState != State::ShopPanelInView) return;
  currentState = State::Transitioning;
  SlideOut(shopPanel, shopPanelOutOfViewXPos, shopPanelTweenTime, shopTween, [this] { currentState = State::OutOfView; });
}

// ---- roster ----

std::vector<SlugSelectorButtonUI*> SlugSelectionUIManager::RosterButtons() const {
  // A destroyed child can still be in the list, so each one is checked; children that are not
  // roster buttons are left out.
  std::vector<SlugSelectorButtonUI*> out;
  if (!scrollviewContent) return out;
  for (const auto& c : scrollviewContent->children())
    if (!c->destroyed())
      if (auto* b = dynamic_cast<SlugSelectorButtonUI*>(c.get())) out.push_back(b);
  return out;
}

// Throws away the old buttons and builds the list anew. With the canvas off it does nothing, and
// ShowSlugSelector calls it again when the overlay returns.
void SlugSelectionUIManager::UpdateRoaster() {
  if (currentState == State::CanvasOff || !scrollviewContent || !slugSelectorButtonUI) return;
  scrollviewContent->DestroyChildren();
  PlayerManager* player = Player();
  // A copy of the list, so a change to the player's roster during the loop can't disturb it.
  const std::vector<SlugDataRef> roster = player ? player->SlugsRoaster() : std::vector<SlugDataRef>{};
  const SlugDataRef selected = player ? player->SelectedSlug() : nullptr;
  // With a spacing of 10 and buttons 100 wide, say, three of them start at 10, 120 and 230, and x
  // ends at 340, one margin past the last. Only what exceeds the view becomes extra width below:
  // 40 in a view of 300, and 0 in a wider one.
  float x = buttonSpacing;
  int shown = 0;
  for (const SlugDataRef& slug : roster) {
    if (!slug) continue;
    SlugSelectorButtonUI* b = slugSelectorButtonUI(*scrollviewContent);
    if (!b) continue;
    b->rect.AnchorAt({0, 0.5f}, {x, 0}, {SlugSelectorButtonUI::kWidth, SlugSelectorButtonUI::kHeight});
    b->rect.pivot = {0, 0.5f};
    x += SlugSelectorButtonUI::kWidth + buttonSpacing;
    // Compared by server id and not by pointer, so two objects that stand for the same slug still
    // match.
    const bool isSelected = selected && selected->serverID == slug->serverID;
    b->Init(slug, isSelected, false);
    if (isSelected && slugSelectionRoasterButtonUI) slugSelectionRoasterButtonUI->ForceUpdate(slug);
    ++shown;
  }
  // The list scrolls sideways once it is wider than its view.
  scrollviewContent->rect.sizeDelta.x = std::max(0.0f, x - (scrollView ? scrollView->size().x : 0.0f));
  Show(emptyRosterHint, shown == 0);
}

// The choice is stored in every state, even without a details panel. The panel slides only from
// the roster or details state; in any other state it is just refilled where it is.
void SlugSelectionUIManager::OnSlugSelectedInSlugSelector(SlugDataRef slugData) {
  if (!slugData) return;
  if (PlayerManager* player = Player()) player->SetSelectedSlugServerId(slugData->serverID);
  const std::optional<int> cost = SlugSelectionDetailPanel::UpgradeCostAt(slugData->slugLevel);
  if (!slugDetailsPanel) return;
  const auto slideIn = [this] {
    SlideIn(slugDetailsPanel, slugDetailPanelInViewXPos, slugDeatilPanelTweenTime, slugDetailTween,
            [this] { currentState = State::SlugDetailPanelInView; });
  };
  // The visible panel has to leave before its content changes, so the new slug and its price
  // travel in the callback.
  if (currentState == State::SlugDetailPanelInView) {
    // Out, refilled while hidden, and back in.
    currentState = State::Transitioning;
    SlideOut(slugDetailsPanel, slugDetailPanelOutOfViewXPos, slugDeatilPanelTweenTime, slugDetailTween,
             [this, slugData, cost, slideIn] {
               slugDetailsPanel->SetSkin(slugData, cost);
               slideIn();
             },
             true);
    return;
  }
  slugDetailsPanel->SetSkin(slugData, cost);
  if (currentState != State::RoasterPanelInView) return;
  currentState = State::Transitioning;
  slideIn();
}

// ---- name ----

void SlugSelectionUIManager::UI_Event_ChangingName() {
  if (!nameInputField || Offline()) return;
  Show(startEdiNameButtonObj, false);
  // The old name survives in lastValidPlayerName, which brings it back if the edit ends empty.
  nameInputField->SetTextWithoutNotify("");
  if (animatedText) animatedText->text.clear();
  // Start leaves the field locked, so it is unlocked before it is given the focus.
  nameInputField->interactable = true;
  nameInputField->ActivateInputField();
  if (nameColorTween) nameColorTween->Complete();
  Kill(nameColorTween);
  if (animatedText) {
    // Starting at white makes the text pulse between white and nameColor. The loop has no end of
    // its own; UI_Event_UsernameChanged kills it.
    animatedText->style.color = engine::Color::white();
    engine::TweenRunner::Ensure();
    engine::Text* text = animatedText;
    engine::Ref<SlugSelectionUIManager> self(this);
    nameColorTween = engine::tweens::To<engine::Color>([text] { return text->style.color; },
                                                       [text](engine::Color c) { text->style.color = c; }, nameColor, 0.4f);
    nameColorTween->SetDelay(0.2f).SetLoops(-1, engine::LoopType::Yoyo).SetLink([self] { return self.get() != nullptr; });
  }
  // The handle holds the routine weakly, so locking it shows whether there is still one to stop.
  if (invalidNameRoutine.state().lock()) StopCoroutine(invalidNameRoutine);
  invalidNameRoutine = {};
  Show(nameInputFieldValidationContainer, false);
}

void SlugSelectionUIManager::UI_Event_UsernameChanged() {
  if (!nameInputField) return;
  // A '*' in the result marks a refused name, as does an empty one. A star that the player typed
  // and the filters left in place is refused the same way.
  const std::string result = ApplyNameFilters(nameProfanityFilters, UpperName(nameInputField->text()));
  if (result.empty() || result.find('*') != std::string::npos) {
    // The fallback name goes through the filters too, since it may have come straight from the
    // player's data. One that doesn't pass is replaced for good, so it isn't shown again.
    if (ApplyNameFilters(nameProfanityFilters, UpperName(lastValidPlayerName)).find('*') != std::string::npos)
      lastValidPlayerName = "INVALID";
    nameInputField->SetTextWithoutNotify(lastValidPlayerName);
    if (animatedText) animatedText->text = lastValidPlayerName;
    ShowValidation("INVALID NAME");
  } else {
    nameInputField->interactable = false;
    nameInputField->SetTextWithoutNotify(result);
    // Shown before the server has answered. lastValidPlayerName still holds the former name, and
    // OnProfileUpdateFailed puts that one back if the change is refused.
    if (animatedText) animatedText->text = result;
    PlayerManager* player = Player();
    const std::string current = player && player->CurrentPlayerData() ? player->CurrentPlayerData()->playerName : "";
    // Ending the edit with the same name sends nothing.
    if (result != current) {
      if (Server* server = Server::Instance()) {
        const std::string sent = UpperName(result);
        // Both callbacks are bound to this object's life, because the answer can come after the
        // screen has closed.
        server->POST_ModifyProfile(
            sent, false, Server::WhileAlive<const Server::Json&>(this, [this, sent](const Server::Json&) { OnProfileUpdated(sent); }),
            Server::WhileAlive<const HandledError<>&>(this, [this](const HandledError<>&) { OnProfileUpdateFailed(); }));
      } else {
        OnProfileUpdateFailed();
      }
    }
  }
  Show(startEdiNameButtonObj, true);
  // Ends the endless pulse of the edit; the new tween then runs once, from whatever tint the text
  // has now to nameColor.
  Kill(nameColorTween);
  if (animatedText) {
    engine::TweenRunner::Ensure();
    engine::Text* text = animatedText;
    engine::Ref<SlugSelectionUIManager> self(this);
    nameColorTween = engine::tweens::To<engine::Color>([text] { return text->style.color; },
                                                       [text](engine::Color c) { text->style.color = c; }, nameColor, 0.5f);
    nameColorTween->SetLink([self] { return self.get() != nullptr; });
  }
}

void SlugSelectionUIManager::OnProfileUpdated(const std::string& sent) {
  Show(nameInputFieldValidationContainer, false);
  lastValidPlayerName = UpperName(nameInputField ? nameInputField->text() : sent);
  // The field is empty if the player has begun another edit while the request ran; the name that
  // was sent is used then.
  if (lastValidPlayerName.empty()) lastValidPlayerName = sent;
  if (animatedText) animatedText->text = lastValidPlayerName;
  if (nameInputField) nameInputField->interactable = true;
  // The local player data takes the new name only here, after the server has accepted it.
  if (PlayerManager* player = Player())
    if (PlayerDataRef data = player->CurrentPlayerData()) data->SetName(lastValidPlayerName);
}

void SlugSelectionUIManager::OnProfileUpdateFailed() {
  if (nameInputField) nameInputField->SetTextWithoutNotify(lastValidPlayerName);
  if (animatedText) animatedText->text = lastValidPlayerName;
  ShowValidation("NAME ALREADY TAKEN");
}

void SlugSelectionUIManager::ShowValidation(const std::string& message) {
  if (nameInputFieldValidationError) nameInputFieldValidationError->text = message;
  Show(nameInputFieldValidationContainer, true);
  // The earlier message's timer has to go first. With a time of 3 seconds, say, and a new message
  // after 2, it would hide the new one after only 1.
  if (invalidNameRoutine.state().lock()) StopCoroutine(invalidNameRoutine);
  invalidNameRoutine = StartCoroutine(InvalidNameRoutine());
}

engine::Routine SlugSelectionUIManager::InvalidNameRoutine() {
  // Hides the message once the time is up. ShowValidation starts this afresh for each message, and
  // a new edit stops it and hides the message at once.
  co_await engine::WaitForSeconds(invalidNameSeconds);
  Show(nameInputFieldValidationContainer, false);
}

// ---- stats information ----

void SlugSelectionUIManager::UIEvent_ShowSlugStatsInfo() {
  // Does nothing unless both the template and its container are set. Each call runs the template
  // again on the same container.
  if (slugstatsInfoPanelTemplate && statInfoContainerContainerRectTrans)
    slugstatsInfoPanelTemplate(*statInfoContainerContainerRectTrans);
}

}  // namespace slugrace
