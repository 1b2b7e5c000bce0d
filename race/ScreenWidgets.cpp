/*
 * Builds labels and buttons as children of a given widget, with a shared text style, and returns
 * them so the caller can adjust them further.
 */
#include "race/ScreenWidgets.h"

namespace slugrace {

engine::Text* AddScreenLabel(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                             engine::Vector2 size, float fontSize) {
  auto* t = parent.Add<engine::Text>(name);
  t->rect.AnchorAt(anchor, pos, size);
  t->style.fontSize = fontSize;
  t->style.bold = true;
  t->style.shadow = true;
  return t;
}

engine::Button* AddScreenButton(engine::Widget& parent, const char* name, const char* caption, engine::Vector2 anchor,
                                engine::Vector2 pos, engine::Vector2 size) {
  auto* b = parent.Add<engine::Button>(name);
  b->rect.AnchorAt(anchor, pos, size);
  b->color = {0.93f, 0.55f, 0.2f, 1};
  // The caption is a child stretched over the button, so it follows the button's size without a
  // placement of its own.
  auto* c = b->Add<engine::Text>("Caption");
  c->rect.Stretch(6);
  c->text = caption;
  c->style.fontSize = 36;
  c->style.bold = true;
  return b;
}

}  // namespace slugrace
