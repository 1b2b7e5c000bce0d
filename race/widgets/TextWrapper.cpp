/*
 * Passes show, hide, tint, fade and text calls on to the widgets set from outside, skipping a
 * widget that is null.
 */
#include "race/widgets/TextWrapper.h"

#include "engine/tween/TweenManager.h"

namespace slugrace {

void BaseWrapper::Show() {
  if (wrapper) wrapper->SetActive(true);
}

void BaseWrapper::Hide() {
  if (wrapper) wrapper->SetActive(false);
}

void BaseWrapper::SetWrapperColor(engine::Color wrapperColor) {
  if (wrapperImage) wrapperImage->color = wrapperColor;
}

void BaseWrapper::Fade(float alpha, float time) {
  engine::Image* image = wrapperImage;
  if (!image) return;
  // The lambdas hold the image, not the wrapper, so the image must stay alive while the tween
  // runs.
  engine::TweenManager::Default()
      .Fade([image] { return image->color; }, [image](engine::Color c) { image->color = c; }, alpha, time)
      ->SetTarget(image);
}

void TextWrapper::Show(const std::string& text, engine::Color color) {
  // Calls the virtual Show without arguments, so a subclass's own way of showing runs here too.
  Show();
  if (textAnimationField) textAnimationField->SetText(text, color);
}

void TextWrapper::ChangeText(const std::string& text) {
  if (textAnimationField) textAnimationField->SetText(text);
}

}  // namespace slugrace
