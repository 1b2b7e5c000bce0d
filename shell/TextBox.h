#pragma once
// The global message box: an upper-case title, a message and a row of buttons. Every open box
// is listed in one process-wide queue in the order it was filled; a priority box closes every
// other open box when it is filled.
//
// The priority flag means "a priority box is open": it ends when that box is answered, closed
// by its owner or closed by anything else, so a box replaced or dropped by code can never
// leave the flag behind and silence later failures.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/events/Event.h"

namespace engine {
class Widget;
class MessageBoxPanel;
class SpriteAtlas;
}  // namespace engine

namespace slugrace {

struct TextBoxButton {
  std::string buttonName;
  std::function<void()> callback;  // may be empty

  TextBoxButton() = default;
  TextBoxButton(std::string buttonName_, std::function<void()> callback_ = {})
      : buttonName(std::move(buttonName_)), callback(std::move(callback_)) {}
};

class TextBox : public engine::Component {
 public:
  // Raised from the box's destruction with the number of boxes still open.
  engine::Event<int> OnTextBoxResolved;

  // Where the box shows itself; none keeps it headless (tests press through PressButton).
  void SetView(engine::Widget* container) { viewContainer_ = container; }

  void InitTextBox(std::string_view title, std::string_view message, const std::vector<TextBoxButton>& textBoxButtons,
                   bool priorityTextBox);

  // A press of button `index`: the box stops counting as open, the action runs, the box goes.
  void PressButton(std::size_t index);
  // Closed by its owner or by a priority box: it stops holding the priority at once and goes
  // at the end of the frame.
  void Close();
  bool closing() const { return closing_; }

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  const std::vector<std::string>& currentButtons() const { return currentButtons_; }
  bool isPriority() const { return priority_; }
  engine::MessageBoxPanel* panel() const { return panel_; }

  static bool IsShowingPriorityTextBox();
  // The game's art for every box's panel and buttons (none: plain colours). Outlives the boxes.
  static const engine::SpriteAtlas*& Skin();
  static const std::vector<TextBox*>& errorQueue() { return errorQueue_; }
  // Finds the open box with this title (the newest one), for tests and tools.
  static TextBox* FindOpen(std::string_view title);

 protected:
  void OnDestroy() override;

 private:
  void RemoveFromQueue();
  static void ApplySkin(engine::MessageBoxPanel& panel);

  std::string title_;
  std::string message_;
  std::vector<std::string> currentButtons_;
  std::vector<std::function<void()>> callbacks_;
  bool priority_ = false;
  bool closing_ = false;  // answered or closed: it no longer holds the priority
  engine::Widget* viewContainer_ = nullptr;
  engine::MessageBoxPanel* panel_ = nullptr;

  static std::vector<TextBox*> errorQueue_;
};

// A new object carrying an empty box, under `parent` when given.
TextBox* CreateTextBox(engine::Transform* parent, engine::Widget* view);

}  // namespace slugrace
