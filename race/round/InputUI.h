#pragma once
// The drawing overlay a player sees while drawing: whose turn it is on a dark band (any slug
// colour reads on it, whatever the ground below), the time bar, the attempts left as icons, the
// info button, the reason a stroke failed, the grade ribbon with its pop animation, and the
// tutorial pages. The drawing input drives it through the operations below; the fields mirror
// what is shown, for the screen's own tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/render/Rect.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class SpriteAtlas;
class Text;
class Widget;
}  // namespace engine

namespace slugrace::drawing {

enum class PlayerResultType : int { Slow = 0, WellDone = 1, Wow = 2, YoureOut = 3 };
const char* ToString(PlayerResultType type);

class InputUI {
 public:
  static constexpr int kAttemptIcons = 5;
  InputUI();
  ~InputUI();
  InputUI(const InputUI&) = delete;
  InputUI& operator=(const InputUI&) = delete;

  void ShowInputUI() { canvasEnabled = true; }
  void HideInputUI() { canvasEnabled = false; }
  void ShowAttempts(int availableAttempts, std::optional<engine::Color> colour);
  void HideAttempts() { attemptsShown = 0; }
  void ShowTraceInputBar();
  void HideTraceInputBar();
  void ShowInfoButton();
  void HideInfoButton();
  void FlashError(engine::Color& background);
  engine::Routine ShowInputResult(PlayerResultType result, engine::Color colour, float animationTime,
                                  float debugInputTime);
  void HideInputResult();
  void ShowTutorialPage(int page);

  bool canvasEnabled = false;
  int attemptsShown = 0;
  engine::Color attemptsColor{1, 1, 1, 1};
  float traceBarAlpha = 0.0f;
  bool infoButtonInteractable = false;
  float infoButtonAlpha = 0.0f;
  float errorTime = 0.15f;
  bool showDebuginputTime = false;
  bool playerResultShown = false;
  std::optional<PlayerResultType> playerResult;
  engine::Color playerResultTint{1, 1, 1, 1};
  std::string debugText;
  int tutorialPage = 0;
  // Plays the grade's clip (Slow, Wow, WellDone); the scene sets it when it has sound.
  std::function<void(PlayerResultType)> playClip;

  // ---- the widgets ----
  // Builds the tree once, with the atlas's pictures (plain colours without one).
  void Build(const engine::SpriteAtlas* atlas, int tutorialPages);
  engine::Canvas* canvas() const { return canvas_.get(); }
  // The buttons' handlers: the info button, and the tutorial's last button.
  std::function<void()> onInfoButton, onCloseTutorial;
  // The band's back button (leave the match); hidden when not set.
  std::function<void()> onBackButton;
  // What the widgets show this frame, from the drawing's state.
  struct Frame {
    bool drawing = false;  // Ready or DrawingPath: the band is up
    std::string playerName;
    engine::Color slugColor{1, 1, 1, 1};
    float timeLeft = 1.0f;  // 0..1 of the bar
    engine::Color timeBarColor{1, 1, 1, 1};
    std::string failureMessage;  // empty: none
    bool tutorialShown = false;
    float tutorialAlpha = 0.0f;
    // How red the screen flashes (0 none, 1 full), after a cancelled or blocked stroke.
    float errorFlash = 0.0f;
    // Screen rectangles the band must not cover (the finish, the start).
    std::vector<engine::Rect> keepClear;
  };
  void Sync(const Frame& frame, int screenWidth, int screenHeight, float deltaTime);
  // Where the band sits: at the top unless that covers a target.
  bool bandAtTop() const { return bandAtTop_; }
  // The band's rectangle on the screen, in pixels (empty before the first Sync).
  engine::Rect BandScreenRect() const;

 private:
  void BuildGrade(const engine::SpriteAtlas* atlas);
  void BuildTutorial(const engine::SpriteAtlas* atlas, int pages);
  void PlaceBand(bool top);

  std::unique_ptr<engine::Canvas> canvas_;
  engine::Image* flash_ = nullptr;
  engine::Widget* band_ = nullptr;
  engine::Text* turn_ = nullptr;
  engine::Image* timeBack_ = nullptr;
  engine::Image* timeFill_ = nullptr;
  std::vector<engine::Image*> attemptIcons_;
  engine::Button* info_ = nullptr;
  engine::Button* back_ = nullptr;
  engine::Image* infoIcon_ = nullptr;
  engine::Text* failure_ = nullptr;
  engine::CanvasGroup* grade_ = nullptr;
  engine::Image* gradeRibbon_ = nullptr;
  engine::Text* gradeText_ = nullptr;
  engine::Text* debugTime_ = nullptr;
  engine::CanvasGroup* tutorial_ = nullptr;
  std::vector<engine::Widget*> pages_;
  engine::Animator gradeAnimation_;
  bool bandAtTop_ = true;
  struct Pictures;
  std::unique_ptr<Pictures> pictures_;
};

}  // namespace slugrace::drawing
