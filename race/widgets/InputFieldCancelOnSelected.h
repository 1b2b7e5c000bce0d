#pragma once
// A text field that remembers itself as the last one selected, so a screen can tell which
// field a typed character or a cancel belongs to.
#include "engine/ui/Widgets.h"

namespace slugrace {

class InputFieldCancelOnSelected : public engine::InputField {
 public:
  using engine::InputField::InputField;
  ~InputFieldCancelOnSelected() override {
    if (Selected == this) Selected = nullptr;
  }

  // The last field that was selected (none once it is gone).
  static inline InputFieldCancelOnSelected* Selected = nullptr;

  void OnPointerClick(const engine::PointerEvent& e) override {
    engine::InputField::OnPointerClick(e);
    Selected = this;
  }
};

}  // namespace slugrace
