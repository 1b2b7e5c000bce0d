#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace engine {

struct MessageBoxButton {
  std::string caption;
  std::function<void()> action;  // may be empty
};

// A modal panel: a dimmed backdrop that takes every press, a box with an upper-case title, a
// message and a row of buttons in list order. Closing it is the owner's business (a button's
// action may destroy it).
class MessageBoxPanel : public CanvasGroup {
 public:
  explicit MessageBoxPanel(std::string name = "MessageBox");

  void Fill(std::string_view title, std::string_view message, const std::vector<MessageBoxButton>& buttons);

  Text* title() const { return title_; }
  Text* message() const { return message_; }
  const std::vector<Button*>& buttons() const { return buttons_; }
  Image* panel() const { return panel_; }

 private:
  Image* backdrop_ = nullptr;
  Image* panel_ = nullptr;
  Text* title_ = nullptr;
  Text* message_ = nullptr;
  HorizontalLayoutGroup* row_ = nullptr;
  std::vector<Button*> buttons_;
};

// Upper case by the Unicode rules (so "é" becomes "É").
std::string ToUpperUtf8(std::string_view text);

}  // namespace engine
