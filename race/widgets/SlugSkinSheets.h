#pragma once
// A slug's head and body frames cut from its picture sheets, found by skin id under the content
// paths "/Slugs/Heads/<id>.png" and "/Slugs/Bodies/<id>.png". Our art keeps those sheets as
// art/slug/head_<id>.png and art/slug/body_<id>.png; this is where the two names meet. Screens
// fall back on it when a skin's record names no picture of its own.
#include <string>
#include <string_view>

#include "race/FourFrameAnimations.h"

namespace engine {
class SpriteAtlas;
}

namespace slugrace {

std::string HeadSheetPath(int headId);  // "/Slugs/Heads/<id>.png"
std::string BodySheetPath(int bodyId);  // "/Slugs/Bodies/<id>.png"
// The picture of the art's manifest behind a sheet path ("slug/head_3.png"); empty for a path
// that names no sheet (another folder, an id that is not a positive number, a path that climbs).
std::string SheetPicture(std::string_view sheetPath);

// Cuts the head (running and screaming rows) or body (torso, hip, tail) frames into `skin`.
// False, with the reason, when the sheet is missing or not of the sheet's size.
bool LoadHeadSheet(const engine::SpriteAtlas& atlas, int headId, SlugSkinSprites& skin, std::string* error = nullptr);
bool LoadBodySheet(const engine::SpriteAtlas& atlas, int bodyId, SlugSkinSprites& skin, std::string* error = nullptr);

}  // namespace slugrace
