#pragma once
// Takes the links that later launches of the game hand over (engine::LinkInbox), once per
// frame, for the whole run: they reach the invitation piece like any link opening the game.
#include "engine/core/GameObject.h"
#include "engine/platform/LinkForwarding.h"

namespace slugrace {

class LinkListener : public engine::Component {
 public:
  bool listening() const { return inbox_.listening(); }

 protected:
  void Awake() override;
  void Update() override { inbox_.Poll(); }

 private:
  engine::LinkInbox inbox_;
};

}  // namespace slugrace
