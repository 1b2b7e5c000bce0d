#pragma once
// The game's pictures and the widgets every menu screen builds from them: panels, buttons with
// a caption or an icon, labels. Scene builders take their sprites from here; without the art
// (tests that draw nothing) every sprite is empty and the widgets still work.
#include <string>

#include "engine/math/Vector.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Renderer;
class SpriteAtlas;
}  // namespace engine

namespace slugrace {

class ScreenArt {
 public:
  // The atlas the screens draw from (none: no pictures); it must outlive the screens.
  // Pictures outside the atlas (track previews) load through the renderer when one is given.
  static void Use(const engine::SpriteAtlas* atlas, engine::Renderer* renderer = nullptr) {
    atlas_ = atlas;
    renderer_ = renderer;
  }
  static const engine::SpriteAtlas* atlas() { return atlas_; }
  // A picture under assets/art ("ui/panel.png"), or one frame of a sheet.
  static engine::Sprite Get(const std::string& file, const std::string& frame = {});
  // A content reference ("art/tracks/garden_1_preview.png", "art/ui/star_on.png#frame2").
  static engine::Sprite FromRef(const std::string& ref);

 private:
  static inline const engine::SpriteAtlas* atlas_ = nullptr;
  static inline engine::Renderer* renderer_ = nullptr;
};

namespace screenkit {

// Colours of the menus, shared so every screen reads as one game.
inline constexpr engine::Color kInk{0.16f, 0.11f, 0.2f, 1.0f};
inline constexpr engine::Color kCream{1.0f, 0.97f, 0.88f, 1.0f};
inline constexpr engine::Color kSun{1.0f, 0.84f, 0.3f, 1.0f};

// A nine-slice panel.
engine::Image* AddPanel(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                        engine::Vector2 size, engine::Color tint = engine::Color::white());
// A dark pill behind a short text.
engine::Image* AddPill(engine::Widget& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pos,
                       engine::Vector2 size);
// A bold label with a shadow.
engine::Text* AddLabel(engine::Widget& parent, const char* name, const std::string& text, engine::Vector2 anchor,
                       engine::Vector2 pos, engine::Vector2 size, float fontSize,
                       engine::Color color = engine::Color::white());
// The game's orange button with a caption (and an icon on its left when given).
engine::Button* AddButton(engine::Widget& parent, const char* name, const std::string& caption,
                          engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size, float fontSize = 34.0f,
                          const std::string& icon = {});
// A round button with an icon.
engine::Button* AddIconButton(engine::Widget& parent, const char* name, const std::string& icon,
                              engine::Vector2 anchor, engine::Vector2 pos, float size);
// An icon picture.
engine::Image* AddIcon(engine::Widget& parent, const char* name, const std::string& icon, engine::Vector2 anchor,
                       engine::Vector2 pos, float size);
// The caption text of a button made by AddButton.
engine::Text* CaptionOf(engine::Button& button);

}  // namespace screenkit
}  // namespace slugrace
