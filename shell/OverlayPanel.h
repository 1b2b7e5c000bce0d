#pragma once
// A drawn full-screen overlay of the shell on its own canvas: a dimmed backdrop, a panel with a
// turning spinner and up to four text lines. The login panel and the loading overlay use it.
// Pictures come from the game's art when an atlas is given, plain colours otherwise (tests).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

class OverlayPanel : public engine::Component {
 public:
  explicit OverlayPanel(int sortingOrder = 90);
  ~OverlayPanel() override;

  // Builds the widgets; call once, before the first Show. `panelHeight` in canvas units.
  void Build(const engine::SpriteAtlas* atlas, float panelHeight = 420.0f);
  void Show(bool shown);
  bool shown() const { return shown_; }
  void ShowSpinner(bool shown);
  bool spinnerShown() const;

  engine::Canvas& canvas() { return *canvas_; }
  engine::Text* title = nullptr;
  engine::Text* line1 = nullptr;   // under the spinner
  engine::Text* line2 = nullptr;   // small diagnostic lines
  engine::Text* line3 = nullptr;
  engine::Image* spinner = nullptr;
  engine::Image* panel = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  std::unique_ptr<engine::Canvas> canvas_;
  std::vector<engine::Sprite> spinnerFrames_;  // the spinner's eight pictures, when art is there
  float spinnerClock_ = 0.0f;
  engine::CanvasGroup* root_ = nullptr;
  bool shown_ = false;
  bool inSystem_ = false;
};

}  // namespace slugrace
