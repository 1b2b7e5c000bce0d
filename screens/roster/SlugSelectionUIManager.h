#pragma once
// The slug collection over the world map: three panels that slide in from the sides (the
// roster of the player's slugs, the selected slug's details with the upgrade, and the egg
// shop), the small roster button that always shows the selected slug, and the player's name
// with its edit. It lives as long as its additive scene, which the hub loads while it is on.
//
// The shop panel is an empty frame with a title and a close button: whoever sells in it fills
// `shopPanelContent` through the process-wide `fillShopPanel`, called once per overlay.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"
#include "model/SlugData.h"
#include "screens/roster/NameFilters.h"

namespace engine {
class Button;
class Canvas;
class InputField;
class ScrollView;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class FontAnimationBounceLocalized;
class ScrollRectCenterOnTargetUtil;
class SlugSelectionDetailPanel;
class SlugSelectionRoasterButtonUI;
class SlugSelectorButtonUI;

class SlugSelectionUIManager : public engine::Component {
 public:
  static constexpr const char* kScene = "SlugSelectionCanvasAdditive";

  enum class SlugSelectionUIState : std::int32_t {
    CanvasOff = 0,
    OutOfView = 1,
    RoasterPanelInView = 2,
    SlugDetailPanelInView = 3,
    Transitioning = 4,
    ShopPanelInView = 5,
  };

  // Fills the shop panel's content when the overlay is made (none: the panel stays empty).
  static inline std::function<void(engine::Widget& shopPanelContent)> fillShopPanel;

  // ---- presses ----
  void Ui_Event_ShowSlugRoasterPanel();
  void Ui_Event_HideSlugRoasterPanel();
  void Ui_Event_HideSlugDetailsPanel(std::function<void()> OnComplete = {});
  void Ui_Event_ShowShopPanel();
  void Ui_Event_HideShopPanel();
  void UI_Event_ChangingName();
  void UI_Event_UsernameChanged();
  void UIEvent_ShowSlugStatsInfo();

  void ShowSlugSelector();
  void HideSlugSelector();
  void UpdateRoaster();
  void OnSlugSelectedInSlugSelector(SlugDataRef slugData);

  SlugSelectionUIState currentState = SlugSelectionUIState::CanvasOff;
  engine::Canvas* canvas = nullptr;

  // ---- panels: horizontal anchored positions, slide times and tweens ----
  engine::Widget* roasterPanel = nullptr;
  float roasterPanelOutOfViewXPos = -760.0f;
  float roasterPanelInViewXPos = 10.0f;
  SlugSelectionDetailPanel* slugDetailsPanel = nullptr;
  float slugDetailPanelOutOfViewXPos = 760.0f;
  float slugDetailPanelInViewXPos = -10.0f;
  engine::Widget* shopPanel = nullptr;
  float shopPanelOutOfViewXPos = 1680.0f;
  float shopPanelInViewXPos = -10.0f;
  float roasterPanelTweenTime = 0.5f;
  float slugDeatilPanelTweenTime = 0.4f;
  float shopPanelTweenTime = 0.5f;
  std::shared_ptr<engine::Tween> roasterTween, slugDetailTween, shopTween;

  engine::Widget* openRoasterButton = nullptr;
  engine::Widget* closeRoasterButton = nullptr;

  // ---- roster ----
  engine::ScrollView* scrollView = nullptr;
  engine::Widget* scrollviewContent = nullptr;
  engine::Widget* emptyRosterHint = nullptr;
  ScrollRectCenterOnTargetUtil* rosterCentering = nullptr;  // brings the selected slug into view
  // Makes one slug button in the list (the template).
  std::function<SlugSelectorButtonUI*(engine::Widget& container)> slugSelectorButtonUI;
  SlugSelectionRoasterButtonUI* slugSelectionRoasterButtonUI = nullptr;
  SlugSelectionDetailPanel* slugSelectionDetailPanel = nullptr;
  float buttonSpacing = 16.0f;

  // ---- shop ----
  engine::Widget* shopPanelContent = nullptr;

  // ---- name ----
  engine::InputField* nameInputField = nullptr;
  FontAnimationBounceLocalized* nameText = nullptr;
  engine::Text* animatedText = nullptr;
  engine::Widget* startEdiNameButtonObj = nullptr;
  engine::Widget* nameInputFieldValidationContainer = nullptr;
  engine::Text* nameInputFieldValidationError = nullptr;
  NameFilterList nameProfanityFilters = DefaultNameFilters();
  std::string lastValidPlayerName;
  engine::Color nameColor = engine::Color::white();
  std::shared_ptr<engine::Tween> nameColorTween;
  engine::RoutineHandle invalidNameRoutine;
  float invalidNameSeconds = 2.0f;

  // ---- stats information ----
  std::function<void(engine::Widget& container)> slugstatsInfoPanelTemplate;
  engine::Widget* statInfoContainerContainerRectTrans = nullptr;

  // The slug buttons of the list as they are now.
  std::vector<SlugSelectorButtonUI*> RosterButtons() const;
  bool ShopRoutineRunning() const { return shopRoutineRunning_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  engine::Routine ShowShopPanelRoutine();
  engine::Routine InvalidNameRoutine();
  void ShowValidation(const std::string& message);
  void SlideIn(engine::Widget* panel, float to, float time, std::shared_ptr<engine::Tween>& handle,
               std::function<void()> onEnd, float delay = 0.0f, bool outBackEase = true, bool out = false);
  void SlideOut(engine::Widget* panel, float to, float time, std::shared_ptr<engine::Tween>& handle,
                std::function<void()> onEnd, bool outBackEase = false);
  void OnProfileUpdated(const std::string& sent);
  void OnProfileUpdateFailed();

  std::vector<engine::EventSubscription> listeners_;
  std::vector<engine::EventSubscription> nameListeners_;
  bool shopRoutineRunning_ = false;
  bool shopFilled_ = false;
};

// Registers the overlay's scene; the hub loads it through the game-flow object.
void RegisterSlugSelectionScene();

}  // namespace slugrace
