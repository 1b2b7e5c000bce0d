#include "engine/qr/QrCode.h"

#include <qrencode.h>

#include <memory>

namespace engine {

std::optional<QrMatrix> EncodeQr(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Byte mode on the raw data, so a text with any bytes (or a NUL) encodes whole.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  QrMatrix m;
  m.size = code->width;
  m.dark.resize(static_cast<std::size_t>(m.size) * m.size);
  for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = (code->data[i] & 1u) ? 1 : 0;
  return m;
}

std::vector<Color> EncodeQrPixels(std::string_view text, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  auto m = EncodeQr(text);
  if (!m) return {};
  const int total = m->size + 2 * kQrQuietZone;
  const Color black{0.0f, 0.0f, 0.0f, 1.0f};
  const Color white{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<Color> pixels(static_cast<std::size_t>(width) * height, white);
  for (int py = 0; py < height; ++py) {
    // Integer mapping keeps every module a whole block of pixels, spread over the picture.
    const int my = static_cast<int>(static_cast<long long>(py) * total / height) - kQrQuietZone;
    if (my < 0 || my >= m->size) continue;
    for (int px = 0; px < width; ++px) {
      const int mx = static_cast<int>(static_cast<long long>(px) * total / width) - kQrQuietZone;
      if (mx < 0 || mx >= m->size) continue;
      if (m->Dark(mx, my)) pixels[static_cast<std::size_t>(py) * width + px] = black;
    }
  }
  return pixels;
}

}  // namespace engine
