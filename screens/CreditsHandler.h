#pragma once
// The credits, loaded on top of the menu: behind the sliding panel the menu music gives way to
// the credits music, the text scrolls by itself, and the back button or the end of the scroll
// closes them once, bringing the menu music back.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/tween/Tween.h"

namespace engine {
class ScrollView;
class Widget;
}  // namespace engine

namespace slugrace {

// Scrolls its view from the top to the bottom once, over scrollTime seconds of game time.
class ScrollViewAutoscroll : public engine::Component {
 public:
  using OnScrollViewAutoscrollEndDelegate = engine::Event<>;
  engine::ScrollView* scrollRect = nullptr;
  float scrollTime = 5.0f;
  OnScrollViewAutoscrollEndDelegate OnScrollViewAutoscrollEnd;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Tween> scroll_;
};

class CreditsHandler : public engine::Component {
 public:
  ScrollViewAutoscroll* scrollViewAutoscroll = nullptr;
  engine::Widget* backButtonObj = nullptr;
  bool closing = false;
  std::vector<engine::EventSubscription> bindings;

  void UI_Event_Back() { Event_Back(); }
  void Event_Back();
  bool ScrollViewShown() const;

 protected:
  void Awake() override;

 private:
  void ShowScrollView(bool shown);

  engine::EventSubscription scrollEnd_;
};

}  // namespace slugrace
