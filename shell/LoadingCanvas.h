#pragma once
// The REST client's loading overlay: a spinner with an optional text line, and its own box for
// unhandled server errors (which never stacks over an open priority box).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {
class Widget;
}

namespace slugrace {

class TextBox;
class OverlayPanel;

class LoadingCanvas : public engine::Component {
 public:
  // Where its error box shows itself (none: headless).
  void SetView(engine::Widget* errorTextBoxContainers) { errorTextBoxContainers_ = errorTextBoxContainers; }
  // The drawn overlay that shows the spinner and the text (none: headless).
  void SetOverlay(OverlayPanel* overlay);

  void ShowLoader(std::string_view text);
  void ShowError(std::string_view text, std::function<void()> retryAction);
  void HideLoader();
  void HideLoaderWithFailFeedback();

  void UI_Event_RetryButton() {}
  void UI_Event_BackButton() {}

  // What the overlay shows.
  bool wrapperShown() const { return wrapperShown_; }
  bool loadingShown() const { return loadingShown_; }
  bool loadingTextShown() const { return loadingTextShown_; }
  const std::string& loadingText() const { return loadingText_; }
  bool retryButtonShown() const { return retryButtonShown_; }
  bool backButtonShown() const { return backButtonShown_; }
  TextBox* errorTextBox() const;

 protected:
  void Awake() override { wrapperShown_ = false; }

 private:
  engine::Routine HideLoaderWithFailFeedbackRoutine();
  void Sync();
  OverlayPanel* overlay_ = nullptr;

  bool wrapperShown_ = false;
  bool loadingShown_ = false;
  bool loadingTextShown_ = false;
  std::string loadingText_;
  bool retryButtonShown_ = false;
  bool backButtonShown_ = false;
  engine::Ref<TextBox> errorTextBox_;
  std::function<void()> OnRetry;
  engine::Widget* errorTextBoxContainers_ = nullptr;
};

}  // namespace slugrace
