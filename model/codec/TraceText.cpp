/*
 * Converts a drawn trace to text and back in two stages. PackTraceHelper maps the trace values to
 * the integer fields of a TraceInfoSerializationPack and back, checking ranges before each
 * narrowing cast, and TraceSerializerHelper adds the pack encoding and the Base64 around it.
 * Positions are scaled by a precision read from GameData's settings, which is not among the fields
 * written, so writer and reader must run with the same setting. Values that do not fit raise
 * CodecError, which TryDeserializeTrace turns into a logged false.
 */
#include "model/codec/TraceText.h"

#include <cmath>
#include <limits>

#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "model/GameData.h"

namespace slugrace {
namespace {

using codec::CodecError;

constexpr const char* kDeserializeError = "ERROR DESERIALIZING TRACE DATA";

// The check has to come before the cast, which would wrap silently: 256 would become id 0.
std::uint8_t SkinIdByte(int id, const char* what) {
  if (id < 0 || id > 255) {
    throw CodecError(std::string("Slug ") + what + " id " + std::to_string(id) + " does not fit a trace text (0-255)");
  }
  return static_cast<std::uint8_t>(id);
}

// Truncation toward zero of a product that must fit an int32.
std::int32_t TruncatedMember(float product, const char* what) {
  // The upper bound is 2^31 with >= because a float cannot hold 2147483647 exactly; -2^31 is exact
  // and still fits. NaN and infinity are refused first, since casting them is undefined.
  if (!std::isfinite(product) || product >= 2147483648.0f || product < -2147483648.0f) {
    throw CodecError(std::string("Trace ") + what + " does not fit a trace text");
  }
  return static_cast<std::int32_t>(product);
}

// Scales and rounds one axis, ties going to the even number: at a precision of 1000, 0.0625 gives
// 62.5 and is stored as 62. The whole point is passed only for the error message.
std::int16_t Coordinate(float value, float precision, const PlayerInputPoint& point) {
  const float scaled = engine::Mathf::RoundHalfEven(value * precision);
  // Written as a negated "in range" test so that NaN, which fails every comparison, is refused
  // too.
  if (!(scaled >= -32768.0f && scaled <= 32767.0f)) {
    throw CodecError("Trace point (" + std::to_string(point.targetPosition.x) + ", " +
                     std::to_string(point.targetPosition.y) + ") is outside what a trace text can hold");
  }
  return static_cast<std::int16_t>(scaled);
}

// Both directions use this value, to multiply and to divide, so zero or less is refused here.
float Precision() {
  const int precision = GameData::Settings().posFloatToIntConvertPrecision;
  if (precision <= 0) throw CodecError("Position precision must be positive");
  return static_cast<float>(precision);
}

}  // namespace

int PalettePositionOf(const engine::Color& color) {
  const auto& palette = GameData::GetColors();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const engine::Color& c = palette[i].color;
    const float dr = c.r - color.r, dg = c.g - color.g, db = c.b - color.b, da = c.a - color.a;
    // Compares the squared RGBA distance, so colours match when they are less than about 0.00001
    // apart. One step of an 8-bit channel (1/255) is far beyond that.
    if (dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f) return static_cast<int>(i) + 1;
  }
  return 1;
}

codec::TraceInfoSerializationPack PackTraceHelper::GetSerializedData(float tickTime, int nearFinishLineIndex,
                                                                     float lastInputPointArriveNormalizedTime,
                                                                     const SlugData& slugData,
                                                                     const std::vector<PlayerInputPoint>& inputPoints,
                                                                     bool /*serializeSlugStatsUpdates*/) {
  codec::TraceInfoSerializationPack pack;
  if (tickTime < 0.0f) throw CodecError("Trace tick time is negative");
  // Stored in ten-thousandths: 0.5 becomes 5000. A NaN passes the sign test above but is refused
  // by TruncatedMember.
  pack.tickTime = TruncatedMember(tickTime * 10000.0f, "tick time");
  // Stored in thousandths, so 0.25 becomes 250. A fraction of exactly 0 is accepted and ends up as
  // 1 as well.
  if (lastInputPointArriveNormalizedTime < 0.0f) throw CodecError("Trace last-point fraction is negative");
  pack.lastInputPointArriveNormalizedTime =
      TruncatedMember(lastInputPointArriveNormalizedTime * 1000.0f, "last-point fraction");
  // Under a thousandth would truncate to 0, which reads back as a whole step.
  if (pack.lastInputPointArriveNormalizedTime == 0) pack.lastInputPointArriveNormalizedTime = 1;

  codec::SlugDataSerializationPack slug;
  slug.slugHeadID = SkinIdByte(slugData.HeadId(), "head");
  slug.slugBodyID = SkinIdByte(slugData.BodyId(), "body");
  slug.slugScreamID = SkinIdByte(slugData.ScreamId(), "scream");
  slug.slugColorID = static_cast<std::uint8_t>(PalettePositionOf(slugData.slugColor));
  pack.slugDataPack = slug;

  const float precision = Precision();
  auto& points = pack.tracePoints.emplace();
  points.reserve(inputPoints.size());
  for (const auto& point : inputPoints) {
    points.emplace_back(codec::TracePathSerializationPack{point.ticksSkipped,
                                                          Coordinate(point.targetPosition.x, precision, point),
                                                          Coordinate(point.targetPosition.y, precision, point)});
  }
  pack.nearFinishLineIndex = nearFinishLineIndex;
  return pack;
}

void PackTraceHelper::GetDeserializedData(const codec::TraceInfoSerializationPack& pack, int& nearFinishLineIndex,
                                          float& lastInputPointArriveNormalizedTime, float& tickTime,
                                          SlugDataRef& slugData, std::vector<PlayerInputPoint>& inputPoints) {
  // The null checks and the precision check run before the first output is assigned, so these
  // errors leave the caller's variables untouched.
  if (!pack.slugDataPack) throw CodecError("Trace text without a slug");
  if (!pack.tracePoints) throw CodecError("Trace text without a point list");
  const float precision = Precision();

  // Collected in a local list and moved out at the end, so a null point halfway through does not
  // leave a partial list in inputPoints.
  std::vector<PlayerInputPoint> points;
  points.reserve(pack.tracePoints->size());
  for (const auto& record : *pack.tracePoints) {
    if (!record) throw CodecError("Trace text with a null point");
    points.emplace_back(engine::Vector2{static_cast<float>(record->posX) / precision,
                                        static_cast<float>(record->posY) / precision},
                        record->skippedSamples);
  }

  tickTime = static_cast<float>(pack.tickTime) / 10000.0f;
  lastInputPointArriveNormalizedTime = static_cast<float>(pack.lastInputPointArriveNormalizedTime) / 1000.0f;
  // A stored 0 stands for a whole step; the writer never produces it, because it raises 0 to 1.
  if (lastInputPointArriveNormalizedTime == 0.0f) lastInputPointArriveNormalizedTime = 1.0f;
  // A stored 0 means no index was given, so one is derived from the point count: 10 points give 6,
  // 6 points give 2, and fewer than 6 give 0.
  if (pack.nearFinishLineIndex != 0) {
    nearFinishLineIndex = pack.nearFinishLineIndex;
  } else {
    nearFinishLineIndex = points.size() < 6 ? 0 : static_cast<int>(points.size()) - 4;
  }
  const auto& s = *pack.slugDataPack;
  slugData = std::make_shared<SlugData>(s.slugHeadID, s.slugBodyID, s.slugScreamID, "", nullptr);
  slugData->slugColor = GameData::GetColor(s.slugColorID);
  inputPoints = std::move(points);
}

std::string TraceSerializerHelper::SerializeTrace(float tickTime, int nearFinishLineIndex,
                                                  float lastInputPointArriveNormalizedTime, const SlugData& slugData,
                                                  const std::vector<PlayerInputPoint>& inputPoints,
                                                  bool serializeSlugStatsUpdates) {
  // Every range check happens while the pack is built, so a bad value throws before anything is
  // encoded.
  const auto pack = PackTraceHelper::GetSerializedData(tickTime, nearFinishLineIndex, lastInputPointArriveNormalizedTime,
                                                       slugData, inputPoints, serializeSlugStatsUpdates);
  return engine::Base64Encode(codec::EncodePack(pack));
}

bool TraceSerializerHelper::DeserializeTrace(std::string_view text, int& nearFinishLineIndex,
                                             float& lastInputPointArriveNormalizedTime, float& tickTime,
                                             SlugDataRef& slugData, std::vector<PlayerInputPoint>& inputPoints) {
  // The presets are set before the text is looked at, so that both false returns below leave the
  // outputs defined and free of values from an earlier trace.
  tickTime = 0.0f;
  slugData = nullptr;
  inputPoints.clear();
  lastInputPointArriveNormalizedTime = 1.0f;
  nearFinishLineIndex = 0;
  if (text.empty()) {
    engine::Log::Error(kDeserializeError);
    return false;
  }
  const auto bytes = codec::DecodeBase64OrThrow(codec::PackPartOfText(text));
  const auto pack = codec::DecodePack<codec::TraceInfoSerializationPack>(bytes);
  // The bytes decoded, but to a null root: this is reported by the return value, unlike malformed
  // bytes, which throw.
  if (!pack) {
    engine::Log::Error(kDeserializeError);
    return false;
  }
  PackTraceHelper::GetDeserializedData(*pack, nearFinishLineIndex, lastInputPointArriveNormalizedTime, tickTime,
                                       slugData, inputPoints);
  return true;
}

bool TraceSerializerHelper::DeserializeTrace(std::string_view text, DecodedTrace& decoded) {
  return DeserializeTrace(text, decoded.nearFinishLineIndex, decoded.lastInputPointArriveNormalizedTime,
                          decoded.tickTime, decoded.slugData, decoded.inputPoints);
}

bool TraceSerializerHelper::TryDeserializeTrace(std::string_view text, DecodedTrace& decoded) {
  try {
    return DeserializeTrace(text, decoded);
  } catch (const CodecError& e) {
    engine::Log::Error(std::string(kDeserializeError) + ": " + e.what());
    // A throw can come after the presets were written, so the whole struct is put back to its
    // default state.
    decoded = DecodedTrace{};
    return false;
  }
}

}  // namespace slugrace
