#pragma once
// One news item of the game service over the hub: a title and a body in rich text (the service
// writes them with markup), closed by the player.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"

namespace engine {
class GameObject;
class Text;
class Widget;
}  // namespace engine

namespace slugrace {

class NewsPanelUI : public engine::Component {
 public:
  engine::Widget* panel = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* contentText = nullptr;
  std::function<void()> OnClose;

  void InitPanel(const std::string& title, const std::string& content, std::function<void()> onClose);
  // Runs the close action and destroys the panel.
  void UI_ClosePanel();

  // A panel over `container`, owned by a new object under `owner`.
  static NewsPanelUI* Make(engine::GameObject& owner, engine::Widget& container);

 private:
  engine::EventSubscription closePress_;
};

}  // namespace slugrace
