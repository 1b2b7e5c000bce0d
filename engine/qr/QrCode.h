#pragma once
// QR codes for invitation links: the module grid of a text and a picture of it at any size.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

// The square grid of a QR code, without the quiet zone.
struct QrMatrix {
  int size = 0;                     // modules per side
  std::vector<std::uint8_t> dark;   // size * size, row by row from the top; 1 = dark
  bool Dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * size + x] != 0; }
};

// Quiet zone around the code in a picture, in modules (the standard's minimum).
inline constexpr int kQrQuietZone = 4;

// Encodes the bytes of `text` (byte mode, medium error correction, smallest version that
// fits). None for an empty text or one too long for any version.
std::optional<QrMatrix> EncodeQr(std::string_view text);

// The pixel colours of a width x height picture of the QR code of `text`, quiet zone
// included, row by row from the top: black modules on white. Empty when the text cannot be
// encoded or a side is not positive.
std::vector<Color> EncodeQrPixels(std::string_view text, int width, int height);

}  // namespace engine
