#pragma once
// A close button that removes what it belongs to: the widget it closes and its own object.
#include "engine/core/Component.h"
#include "engine/events/Event.h"

namespace engine {
class Button;
class Widget;
}  // namespace engine

namespace slugrace {

class DestroyMeButton : public engine::Component {
 public:
  engine::Widget* target = nullptr;
  // Presses of `button` close `closes`.
  void Bind(engine::Button& button, engine::Widget& closes);
  void UI_ButtonDestroyMe();

 private:
  engine::EventSubscription press_;
};

}  // namespace slugrace
