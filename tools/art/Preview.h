#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/art/Canvas.h"

namespace slugrace::art {

struct PreviewItem {
  std::string file;
  std::optional<Rgba> tint;
  std::string overlay;
};
struct PreviewRequest {
  std::vector<PreviewItem> items;
  std::string out;
  int scale = 2;
  Rgba background{0.55f, 0.75f, 0.45f, 1};
};

std::optional<Image> LoadPng(const std::string& path);
bool MakePreview(const PreviewRequest& req, std::string* error);
// A whole slug put together from a head sheet, its face overlay and a body sheet, tinted.
bool MakeSlugPreview(const std::string& head, const std::string& eyes, const std::string& body, Rgba tint,
                     const std::string& out, std::string* error);

}  // namespace slugrace::art
