/*
 * Turns a JSON manifest into per-picture records and builds sprites from them on request.
 * Construction reads the text alone, and Get later fetches the picture through the renderer. The
 * renderer is held by plain pointer, so it must outlive the atlas.
 */
#include "engine/render/SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/json/JsonText.h"
#include "engine/platform/Content.h"
#include "engine/render/Renderer.h"

namespace engine {

SpriteAtlas::SpriteAtlas(Renderer& renderer, std::string_view manifestJson, std::filesystem::path pictureFolder,
                         std::string* error)
    : renderer_(&renderer), folder_(std::move(pictureFolder)) {
  auto parsed = json::Parse<nlohmann::json>(manifestJson);
  const nlohmann::json json = parsed ? std::move(*parsed) : nlohmann::json();
  // Text that failed to parse has become a null JSON value, so it takes this same exit.
  if (!json.is_object() || !json.contains("pictures") || !json["pictures"].is_array()) {
    if (error) *error = "art manifest has no \"pictures\" list";
    return;
  }
  try {
    for (const auto& p : json["pictures"]) {
      Picture pic;
      pic.pixelsPerUnit = p.value("pixelsPerUnit", 100.0f);
      // Sprite sizes divide by this value, so zero or a negative number falls back to 100.
      if (!(pic.pixelsPerUnit > 0.0f)) pic.pixelsPerUnit = 100.0f;
      if (p.contains("pivot")) pic.pivot = {p["pivot"].value("x", 0.5f), p["pivot"].value("y", 0.5f)};
      if (p.contains("slice")) {
        const auto& s = p["slice"];
        pic.border = {s.value("left", 0), s.value("right", 0), s.value("top", 0), s.value("bottom", 0)};
      }
      if (p.contains("outline")) {
        for (const auto& v : p["outline"]) pic.outline.push_back({v.value("x", 0.0f), v.value("y", 0.0f)});
      }
      if (p.contains("frames")) {
        for (const auto& f : p["frames"]) {
          pic.frames[f.value("name", "")] = {f.value("x", 0), f.value("y", 0), f.value("w", 0), f.value("h", 0)};
        }
      }
      // Stored once the whole entry is read: a field that throws loses this picture and those
      // after it, but not the earlier ones. A repeated file name replaces the earlier record.
      pictures_[p.value("file", "")] = std::move(pic);
    }
  } catch (const nlohmann::json::exception& e) {
    // A field of the wrong kind: keep what was read, say where it went wrong.
    if (error) *error = std::string("art manifest: ") + e.what();
  }
}

std::optional<SpriteAtlas> SpriteAtlas::LoadContent(Renderer& renderer, std::string* error) {
  auto text = LoadContentText("art/manifest.json", error);
  if (!text) return std::nullopt;
  return SpriteAtlas(renderer, *text, AssetsDir() / "art", error);
}

Sprite SpriteAtlas::Get(const std::string& file, const std::string& frame, std::string* error) const {
  auto it = pictures_.find(file);
  if (it == pictures_.end()) {
    if (error) *error = "no picture " + file + " in the art manifest";
    return {};
  }
  const Picture& pic = it->second;
  RectInt rect;
  bool framed = !frame.empty();
  if (framed) {
    auto f = pic.frames.find(frame);
    if (f == pic.frames.end()) {
      if (error) *error = "no frame " + frame + " in " + file;
      return {};
    }
    rect = f->second;
  }
  TexturePtr texture = renderer_->LoadTexture(folder_ / file, error);
  if (!texture) return {};
  Sprite s = Sprite::FromTexture(texture, pic.pixelsPerUnit);
  // Must come before the outline step, whose size() call depends on the rect.
  if (framed) s.rect = rect;
  s.pivot = pic.pivot;
  s.border = pic.border;
  // A 200 by 100 frame at 100 pixels per unit measures 2 by 1. With pivot (0.5, 0) the shift is
  // (0, 0.5), so an outline point at the centre ends half a unit above the pivot.
  if (!pic.outline.empty()) {
    // From the frame centre to the pivot.
    Vector2 shift{(0.5f - s.pivot.x) * s.size().x, (0.5f - s.pivot.y) * s.size().y};
    auto outline = std::make_shared<std::vector<Vector2>>();
    outline->reserve(pic.outline.size());
    for (Vector2 v : pic.outline) outline->push_back(v + shift);
    s.outline = std::move(outline);
  }
  return s;
}

}  // namespace engine
