#pragma once
// A slug drawn for the menus: head over torso, hip and tail with its trail below, cut from the
// slug's head and body skins and tinted with its colour. The head runs its four frames, or its
// screaming ones. Slug buttons, the roster button and the details panel all draw slugs this way.
#include <string>

#include "engine/ui/Widgets.h"
#include "model/SlugData.h"
#include "screens/FourFrameImage.h"

namespace slugrace {

class SlugFigureUI : public engine::Widget {
 public:
  // Laid out for a rect of this shape; any size scales the parts with it.
  static constexpr float kWidth = 160.0f;
  static constexpr float kHeight = 240.0f;

  explicit SlugFigureUI(std::string name = "Slug");

  // Running head frames 1..4, frame 1 of torso, hip and tail, everything in the slug's colour.
  void Show(const SlugData& slug);
  // The head's screaming frames, or back to running.
  void SetScreaming(bool screaming);
  bool screaming() const { return screaming_; }
  // A slug with no skin records (a default slug) shows nothing rather than white boxes.
  bool showsSlug() const { return headAnimator->sprite.valid(); }

  FourFrameImage* headAnimator = nullptr;
  FourFrameImage* eyesAnimator = nullptr;  // untinted over the head, frame for frame
  engine::Image* torsoImage = nullptr;
  engine::Image* hipImage = nullptr;
  engine::Image* tailImage = nullptr;
  engine::Image* trailImage = nullptr;

  void ArrangeChildren() override;

 private:
  void ShowHead();
  SlugHeadRef head_;
  bool screaming_ = false;
};

}  // namespace slugrace
