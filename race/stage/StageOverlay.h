#pragma once
// The stage's overlay as players see it, on widgets with the game's art: the intro, the
// winner's banner, the arrival list, the watched slug's gauges, the replay panel with its skip
// button, the back button, the flash and the photo-finish board, and under them the slugs'
// bouncing name tags, kept apart and inside the screen.
#include <memory>
#include <vector>

#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "race/StageManager.h"
#include "race/stage/PartialResultView.h"
#include "race/widgets/BeatWidgets.h"
#include "race/widgets/TextWrapper.h"

namespace slugrace {

class TimeBar;

class StageOverlay : public StageUI {
 public:
  // The pictures come from `atlas` (none: plain colours).
  explicit StageOverlay(const engine::SpriteAtlas* atlas = nullptr);
  ~StageOverlay() override;

  const engine::SpriteAtlas* atlas = nullptr;
  engine::Canvas* canvas() const { return canvas_.get(); }
  PartialResultView& partialResultView() { return partialResultView_; }
  TextWrapper& winScreen() { return winScreen_; }
  AnimatedUI* escargotScreen() const { return escargotScreen_; }
  engine::Button* skipButton() const { return skip_; }
  engine::Button* backButton() const { return back_; }
  TimeBar* photoTimeBar() const { return photoTime_; }
  // The name tag widget of a marker, while it is shown.
  engine::Text* TagOf(const SlugMarker* marker) const;

 protected:
  void BuildHud() override;
  void Refresh() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Tag {
    SlugMarker* marker = nullptr;
    engine::Widget* holder = nullptr;
    engine::Text* text = nullptr;
    engine::Text* shadow = nullptr;
    engine::Ref<engine::GameObject> object;
  };
  // A bouncing text with its shadow, filling `parent`.
  FontAnimationBounceLocalized* AddBouncingText(engine::Widget& parent, const std::string& name, float size,
                                                engine::Text** textOut = nullptr);
  engine::Image* AddImage(engine::Widget& parent, const std::string& name, const std::string& picture);
  void UpdateTags();

  std::unique_ptr<engine::Canvas> canvas_;
  engine::Widget* tags_ = nullptr;
  std::vector<Tag> tagList_;
  AnimatedUI* escargotScreen_ = nullptr;
  TextWrapper winScreen_;
  PartialResultView partialResultView_;
  engine::Widget* arrivalList_ = nullptr;
  engine::Widget* replayPanel_ = nullptr;
  engine::Widget* replayTitle_ = nullptr;
  engine::Button* skip_ = nullptr;
  engine::Button* back_ = nullptr;
  engine::Image* flash_ = nullptr;
  engine::Widget* photoBoard_ = nullptr;
  engine::Widget* gauges_ = nullptr;
  TimeBar* photoTime_ = nullptr;
  bool photoTimeShown_ = false;
  float photoTimeLeft_ = 0.0f;
  std::size_t arrivalsShown_ = 0;
};

}  // namespace slugrace
