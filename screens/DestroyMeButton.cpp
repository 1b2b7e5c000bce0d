/*
 * Ties a button press to the removal of a widget and of this component's own object.
 */
#include "screens/DestroyMeButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

namespace slugrace {

void DestroyMeButton::Bind(engine::Button& button, engine::Widget& closes) {
  target = &closes;
  press_ = button.onClick.Subscribe([this] { UI_ButtonDestroyMe(); });
}

void DestroyMeButton::UI_ButtonDestroyMe() {
  if (target) target->Destroy();
  // Cleared so that a repeated call does not destroy the widget twice.
  target = nullptr;
  press_.Reset();
  engine::Destroy(gameObject());
}

}  // namespace slugrace
