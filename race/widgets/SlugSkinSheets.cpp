/*
 * Maps a skin id to a content path, the path to a picture name in the atlas, and the picture to
 * frames written into the caller's skin. Heads and bodies share one loading helper and differ only
 * in folder, expected size and cutting function. The skin is not touched until the picture has
 * been found and measured, so a failed load leaves its old frames in place.
 */
#include "race/widgets/SlugSkinSheets.h"

#include <charconv>

#include "engine/render/SpriteAtlas.h"

namespace slugrace {

namespace {

constexpr std::string_view kHeads = "/Slugs/Heads/";
constexpr std::string_view kBodies = "/Slugs/Bodies/";

// The id of "<folder><digits>.png", or 0.
int IdIn(std::string_view path, std::string_view folder) {
  if (path.substr(0, folder.size()) != folder) return 0;
  std::string_view rest = path.substr(folder.size());
  // At least one character must stand before the extension: "/Slugs/Heads/.png" leaves exactly
  // four and gives 0.
  if (rest.size() <= 4 || rest.substr(rest.size() - 4) != ".png") return 0;
  rest.remove_suffix(4);
  int id = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  // from_chars stops at the first character that is not a digit, so the end check refuses "3/../4"
  // and "3x". A number too big for an int comes back as an error.
  if (ec != std::errc{} || end != rest.data() + rest.size() || id <= 0) return 0;
  return id;
}

bool LoadSheet(const engine::SpriteAtlas& atlas, const std::string& path, int width, int height,
               engine::Sprite& sheet, std::string* error) {
  const std::string picture = SheetPicture(path);
  if (picture.empty()) {
    if (error) *error = "no sheet at " + path;
    return false;
  }
  sheet = atlas.Get(picture, {}, error);
  if (!sheet.valid()) return false;
  if (sheet.texture->width() != width || sheet.texture->height() != height) {
    if (error)
      *error = path + " is " + std::to_string(sheet.texture->width()) + " x " +
               std::to_string(sheet.texture->height()) + ", not " + std::to_string(width) + " x " +
               std::to_string(height);
    return false;
  }
  return true;
}

}  // namespace

std::string HeadSheetPath(int headId) { return std::string(kHeads) + std::to_string(headId) + ".png"; }
std::string BodySheetPath(int bodyId) { return std::string(kBodies) + std::to_string(bodyId) + ".png"; }

std::string SheetPicture(std::string_view sheetPath) {
  // Valid ids start at 1, so 0 can mean "not this folder". "/Slugs/Bodies/12.png" gives 0 for
  // heads, then 12 for bodies: "slug/body_12.png".
  if (int id = IdIn(sheetPath, kHeads)) return "slug/head_" + std::to_string(id) + ".png";
  if (int id = IdIn(sheetPath, kBodies)) return "slug/body_" + std::to_string(id) + ".png";
  return {};
}

bool LoadHeadSheet(const engine::SpriteAtlas& atlas, int headId, SlugSkinSprites& skin, std::string* error) {
  engine::Sprite sheet;
  if (!LoadSheet(atlas, HeadSheetPath(headId), 256, 128, sheet, error)) return false;
  LoadHeadFromTexture(sheet.texture, skin);
  return true;
}

bool LoadBodySheet(const engine::SpriteAtlas& atlas, int bodyId, SlugSkinSprites& skin, std::string* error) {
  engine::Sprite sheet;
  if (!LoadSheet(atlas, BodySheetPath(bodyId), 272, 204, sheet, error)) return false;
  LoadBodyFromTexture(sheet.texture, skin);
  return true;
}

}  // namespace slugrace
