/*
 * Holds the loader's state in flags and copies it to an optional overlay through Sync, so the
 * state can be read even when nothing is drawn. A method that changes the flags must call Sync
 * afterwards. HideLoader clears only the wrapper flag, and the other flags keep their values until
 * the next change. Errors go to a separate text box, whose buttons and resolve event call back
 * into this component.
 */
#include "shell/LoadingCanvas.h"

#include "shell/GameManager.h"
#include "shell/OverlayPanel.h"
#include "shell/TextBox.h"

namespace slugrace {

TextBox* LoadingCanvas::errorTextBox() const { return errorTextBox_.get(); }

// Syncing at once lets an overlay attached in the middle of a load show the current state.
void LoadingCanvas::SetOverlay(OverlayPanel* overlay) {
  overlay_ = overlay;
  Sync();
}

void LoadingCanvas::Sync() {
  if (!overlay_) return;
  overlay_->Show(wrapperShown_);
  overlay_->ShowSpinner(loadingShown_);
  if (overlay_->title) overlay_->title->text = "PLEASE WAIT";
  if (overlay_->line1) {
    overlay_->line1->text = loadingText_;
    overlay_->line1->SetActive(loadingTextShown_);
  }
}

void LoadingCanvas::ShowLoader(std::string_view text) {
  loadingShown_ = true;
  if (!text.empty()) {
    loadingText_ = std::string(text);
    loadingTextShown_ = true;
  } else {
    loadingTextShown_ = false;  // the widget keeps its previous text
  }
  retryButtonShown_ = false;
  backButtonShown_ = false;
  wrapperShown_ = true;
  Sync();
}

void LoadingCanvas::ShowError(std::string_view text, std::function<void()> retryAction) {
  // An open priority box wins: this error is not shown, its retry action is dropped and the loader
  // is hidden.
  if (TextBox::IsShowingPriorityTextBox()) {
    HideLoader();
    return;
  }
  TextBox* box = CreateTextBox(transform(), errorTextBoxContainers_);
  errorTextBox_ = box;
  OnRetry = std::move(retryAction);
  // The buttons can be pressed after the canvas or the box is gone, so the callbacks hold Refs and
  // check them on use.
  engine::Ref<LoadingCanvas> self(this);
  engine::Ref<TextBox> boxRef(box);
  std::vector<TextBoxButton> buttons;
  buttons.emplace_back("RETRY", [self, boxRef] {
    if (TextBox* b = boxRef.get()) b->gameObject()->SetActive(false);
    if (LoadingCanvas* c = self.get(); c && c->OnRetry) {
      // Runs a copy, because the retry may fail and reach ShowError again, which would replace
      // OnRetry while it is executing.
      auto retry = c->OnRetry;
      retry();
    }
  });
  buttons.emplace_back("BACK", [self, boxRef] {
    if (TextBox* b = boxRef.get()) b->gameObject()->SetActive(false);
    if (LoadingCanvas* c = self.get()) c->HideLoader();
    if (GameManager* gm = GameManager::Instance()) gm->AbortMatchAndReturnToWorldMap(false);
  });
  box->InitTextBox("UNHANDLED SERVER ERROR", text, buttons, false);
  box->OnTextBoxResolved.Add([self](int) {
    if (LoadingCanvas* c = self.get()) c->HideLoader();
  });
  loadingShown_ = false;
  loadingText_ = std::string(text);
  loadingTextShown_ = true;
  retryButtonShown_ = true;
  backButtonShown_ = true;
  wrapperShown_ = true;
  Sync();
}

void LoadingCanvas::HideLoader() {
  wrapperShown_ = false;
  Sync();
}

// Stops the spinner first and leaves the rest of the overlay up for one more second.
void LoadingCanvas::HideLoaderWithFailFeedback() {
  loadingShown_ = false;
  Sync();
  StartCoroutine(HideLoaderWithFailFeedbackRoutine());
}

engine::Routine LoadingCanvas::HideLoaderWithFailFeedbackRoutine() {
  co_await engine::WaitForSeconds(1.0f);
  HideLoader();
}

}  // namespace slugrace
