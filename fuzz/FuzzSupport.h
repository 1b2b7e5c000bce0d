#pragma once
// Shared set-up of the codec fuzz targets. Each input starts with a mode byte:
//   even: the rest is the binary pack, sent through the text reader as its Base64 text, with a
//         ":&:" tail when the mode byte's bit 1 is set (reaches deep into the binary decoder);
//   odd:  the rest is the received text itself (Base64 strictness, the ":&:" cut).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"
#include "model/GameData.h"
#include "model/MData.h"

namespace fuzz_support {

// Content where every byte is a known skin id, so slugs survive a round trip.
inline void InitContent() {
  static const bool done = [] {
    engine::Log::SetDefaultSinkEnabled(false);
    auto data = std::make_shared<slugrace::MData>();
    const engine::Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int id = 1; id <= 4; ++id) {
      slugrace::GameColor c;
      c.id = id;
      c.color = colors[id - 1];
      data->gameColors.push_back(c);
    }
    for (int id = 0; id <= 255; ++id) {
      auto head = std::make_shared<slugrace::SlugHeadData>();
      head->headId = id;
      data->headsDatabase.push_back(head);
      auto body = std::make_shared<slugrace::SlugBodyData>();
      body->bodyId = id;
      data->bodiesDatabase.push_back(body);
      auto scream = std::make_shared<slugrace::SlugScreamData>();
      scream->screamId = id;
      data->screamsDatabase.push_back(scream);
    }
    slugrace::GameData::SetData(data);
    return true;
  }();
  (void)done;
}

inline std::string InputText(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::string();
  const std::uint8_t mode = data[0];
  if (mode & 1) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text = engine::Base64Encode(std::span(data + 1, size - 1));
  if (mode & 2) text += ":&:tail";
  return text;
}

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}
#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) ::fuzz_support::Fail(#cond); \
  } while (0)

}  // namespace fuzz_support
