/*
 * Shows a titled message with buttons and keeps a static queue of the boxes now open. InitTextBox
 * fills a box and queues it, a button press runs its action and closes the box, and OnDestroy
 * takes it out and reports how many remain. A view must be set before InitTextBox for anything to
 * be drawn, as CreateTextBox does. `closing_` covers the time between the request to close and the
 * actual destruction.
 */
#include "shell/TextBox.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/MessageBox.h"

namespace slugrace {

std::vector<TextBox*> TextBox::errorQueue_;

bool TextBox::IsShowingPriorityTextBox() {
  // A box on its way out no longer counts, though it may stay in the queue until it is destroyed.
  return std::any_of(errorQueue_.begin(), errorQueue_.end(),
                     [](const TextBox* b) { return b->priority_ && !b->closing_; });
}

// Searches from the back, so of several boxes with one title the newest is returned.
TextBox* TextBox::FindOpen(std::string_view title) {
  for (auto it = errorQueue_.rbegin(); it != errorQueue_.rend(); ++it)
    if ((*it)->title_ == title && !(*it)->closing_) return *it;
  return nullptr;
}

void TextBox::InitTextBox(std::string_view title, std::string_view message,
                          const std::vector<TextBoxButton>& textBoxButtons, bool priorityTextBox) {
  if (priorityTextBox) {
    // Closing takes effect at the end of the frame; each closed box then reports itself.
    std::vector<TextBox*> open;
    // The swap empties the shared queue at once and leaves the loop a list of its own that no
    // closing box can change.
    open.swap(errorQueue_);
    for (TextBox* box : open) {
      // This box may be in the list when it is filled again, and it is the one about to be shown.
      if (box == this) continue;
      box->Close();
    }
  }
  // Filling a queued box again moves it to the back instead of listing it twice.
  RemoveFromQueue();
  priority_ = priorityTextBox;
  closing_ = false;
  errorQueue_.push_back(this);

  title_ = std::string(title);
  message_ = std::string(message);
  currentButtons_.clear();
  callbacks_.clear();
  for (const TextBoxButton& b : textBoxButtons) {
    currentButtons_.push_back(b.buttonName);
    callbacks_.push_back(b.callback);
  }

  if (viewContainer_) {
    // The panel is made once and reused on later fills. Without a view only the title, message and
    // callbacks are kept.
    if (!panel_) panel_ = viewContainer_->Add<engine::MessageBoxPanel>("TextBox");
    std::vector<engine::MessageBoxButton> buttons;
    engine::Ref<TextBox> self(this);
    for (std::size_t i = 0; i < currentButtons_.size(); ++i) {
      // Captures the index, not the action, so a press runs whatever callback the box holds at
      // that moment.
      buttons.push_back({currentButtons_[i], [self, i] {
                           if (TextBox* box = self.get(); box && !self.IsDestroyed()) box->PressButton(i);
                         }});
    }
    panel_->Fill(title_, message_, buttons);
    ApplySkin(*panel_);
  }
}

// Returns a reference to one shared pointer, so assigning to it sets the skin for every box filled
// afterwards. Null leaves the panel's own look.
const engine::SpriteAtlas*& TextBox::Skin() {
  static const engine::SpriteAtlas* atlas = nullptr;
  return atlas;
}

void TextBox::ApplySkin(engine::MessageBoxPanel& panel) {
  const engine::SpriteAtlas* atlas = Skin();
  if (!atlas) return;
  if (atlas->Has("ui/panel.png") && panel.panel()) {
    panel.panel()->sprite = atlas->Get("ui/panel.png");
    panel.panel()->type = engine::Image::Type::Sliced;
    // White leaves the picture's own colours untinted.
    panel.panel()->color = engine::Color::white();
  }
  if (!atlas->Has("ui/button.png")) return;
  for (engine::Button* b : panel.buttons()) {
    b->sprite = atlas->Get("ui/button.png");
    b->type = engine::Image::Type::Sliced;
    b->color = engine::Color::white();
  }
}

void TextBox::PressButton(std::size_t index) {
  // Ignores a second press while closing, and an index beyond the current buttons.
  if (index >= callbacks_.size() || closing_ || engine::IsDestroyed(gameObject())) return;
  // Set before the action runs, so FindOpen and the priority check called from it no longer see
  // this box as open.
  closing_ = true;
  // Copied: the action may open another box or fill this one again.
  std::function<void()> action = callbacks_[index];
  if (action) action();
  Close();
}

// Can be called repeatedly: the check keeps an object already marked as destroyed from being
// destroyed again.
void TextBox::Close() {
  closing_ = true;
  if (!engine::IsDestroyed(gameObject())) engine::Destroy(gameObject());
}

void TextBox::RemoveFromQueue() {
  errorQueue_.erase(std::remove(errorQueue_.begin(), errorQueue_.end(), this), errorQueue_.end());
}

void TextBox::OnDestroy() {
  // Leaves the queue before reporting, so the count covers only the others: the last box reports
  // 0. One closed by a priority box was taken out earlier and reports 1 if only that box is open.
  RemoveFromQueue();
  if (panel_) {
    panel_->Destroy();
    panel_ = nullptr;
  }
  OnTextBoxResolved.Invoke(static_cast<int>(errorQueue_.size()));
}

TextBox* CreateTextBox(engine::Transform* parent, engine::Widget* view) {
  engine::GameObject* go = engine::GameObject::Create("TextBox", parent);
  TextBox* box = go->AddComponent<TextBox>();
  box->SetView(view);
  return box;
}

}  // namespace slugrace
