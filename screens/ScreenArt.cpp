/*
 * Looks up sprites for the menu screens and builds their common widgets from them. The builders
 * add a child to the given parent, place it and take a picture from the shared atlas through
 * `Get`; when that picture is not valid they set a flat colour instead. `Use` has to run before
 * the widgets are built, since each takes its sprite once, at creation.
 */
#include "screens/ScreenArt.h"

#include "engine/platform/Content.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAtlas.h"

namespace slugrace {

engine::Sprite ScreenArt::Get(const std::string& file, const std::string& frame) {
  if (!atlas_) return {};
  return atlas_->Get(file, frame);
}

// "art/ui/star_on.png#frame2" becomes file "ui/star_on.png" and frame "frame2", the form the atlas
// is asked in. A file the atlas lacks is then tried on disk.
engine::Sprite ScreenArt::FromRef(const std::string& ref) {
  std::string file = ref.rfind("art/", 0) == 0 ? ref.substr(4) : ref;
  std::string frame;
  if (const auto hash = file.find('#'); hash != std::string::npos) {
    frame = file.substr(hash + 1);
    file.resize(hash);
  }
  if (atlas_ && atlas_->Has(file)) return Get(file, frame);
  // Content paths come from the game data; only plain relative paths are read.
  if (!renderer_ || !frame.empty() || !engine::IsSafeContentPath(ref)) return {};
  // The path is built from the whole `ref`, "art/" included, because it starts at the assets
  // folder. A loaded texture becomes one whole sprite, which is why a reference with a frame never
  // gets this far.
  if (engine::TexturePtr texture = renderer_->LoadTexture(engine::AssetsDir() / ref))
    return engine::Sprite::FromTexture(texture);
  return {};
}

namespace screenkit {

engine::Image* AddPanel(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                        engine::Vector2 size, engine::Color tint) {
  auto* p = parent.Add<engine::Image>(name);
  p->rect.AnchorAt(anchor, pos, size);
  p->sprite = ScreenArt::Get("ui/panel.png");
  p->type = engine::Image::Type::Sliced;
  p->color = tint;
  // Without the picture the tint is multiplied into cream, so a white tint gives plain cream; the
  // tint's alpha is kept.
  if (!p->sprite.valid()) p->color = {kCream.r * tint.r, kCream.g * tint.g, kCream.b * tint.b, tint.a};
  return p;
}

engine::Image* AddPill(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                       engine::Vector2 size) {
  auto* p = parent.Add<engine::Image>(name);
  p->rect.AnchorAt(anchor, pos, size);
  p->sprite = ScreenArt::Get("ui/pill.png");
  p->type = engine::Image::Type::Sliced;
  p->raycast = false;
  if (!p->sprite.valid()) p->color = kInk.withAlpha(0.7f);
  return p;
}

engine::Text* AddLabel(engine::Widget& parent, const char* name, const std::string& text, engine::Vector2 anchor,
                       engine::Vector2 pos, engine::Vector2 size, float fontSize, engine::Color color) {
  auto* t = parent.Add<engine::Text>(name);
  t->rect.AnchorAt(anchor, pos, size);
  t->text = text;
  t->style.fontSize = fontSize;
  t->style.bold = true;
  t->style.shadow = true;
  t->style.color = color;
  return t;
}

engine::Button* AddButton(engine::Widget& parent, const char* name, const std::string& caption,
                          engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size, float fontSize,
                          const std::string& icon) {
  auto* b = parent.Add<engine::Button>(name);
  b->rect.AnchorAt(anchor, pos, size);
  b->sprite = ScreenArt::Get("ui/button.png");
  b->type = engine::Image::Type::Sliced;
  if (!b->sprite.valid()) b->color = {0.93f, 0.55f, 0.2f, 1};
  float left = 14.0f;
  if (!icon.empty()) {
    const float s = size.y * 0.62f;
    auto* i = AddIcon(*b, "Icon", icon, {0, 0.5f}, {18, 2}, s);
    // The pivot moves to the left edge, so the 18 units are the gap between the button's edge and
    // the icon.
    i->rect.pivot = {0, 0.5f};
    // `left` is the space kept free before the caption. A button 100 high gets an icon of 62 and
    // `left` = 84.
    left = 22.0f + s;
  }
  auto* c = b->Add<engine::Text>("Caption");
  c->rect.Stretch();
  c->rect.sizeDelta = {-left - 14.0f, -12.0f};
  // The caption is narrowed by both margins and then moved by half their difference. With `left` =
  // 84 it loses 98 in width and shifts 35 to the right, which leaves 84 free on the left and 14 on
  // the right.
  c->rect.anchoredPosition = {(left - 14.0f) * 0.5f, 3.0f};
  c->text = caption;
  c->style.fontSize = fontSize;
  c->style.bold = true;
  c->style.shadow = true;
  return b;
}

engine::Button* AddIconButton(engine::Widget& parent, const char* name, const std::string& icon,
                              engine::Vector2 anchor, engine::Vector2 pos, float size) {
  auto* b = parent.Add<engine::Button>(name);
  b->rect.AnchorAt(anchor, pos, {size, size});
  b->sprite = ScreenArt::Get("ui/button_round.png");
  b->preserveAspect = true;
  if (!b->sprite.valid()) b->color = {0.93f, 0.55f, 0.2f, 1};
  AddIcon(*b, "Icon", icon, {0.5f, 0.5f}, {0, 3}, size * 0.6f);
  return b;
}

engine::Image* AddIcon(engine::Widget& parent, const char* name, const std::string& icon, engine::Vector2 anchor,
                       engine::Vector2 pos, float size) {
  auto* i = parent.Add<engine::Image>(name);
  i->rect.AnchorAt(anchor, pos, {size, size});
  i->sprite = ScreenArt::Get("ui/icons/" + icon + ".png");
  i->preserveAspect = true;
  i->raycast = false;
  if (!i->sprite.valid()) i->color = kSun;
  return i;
}

// Relies on the child name "Caption" given in AddButton, so the two must change together. A button
// from AddIconButton has no such child.
engine::Text* CaptionOf(engine::Button& button) { return button.FindAs<engine::Text>("Caption"); }

}  // namespace screenkit
}  // namespace slugrace
