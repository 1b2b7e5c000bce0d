// Trace text reader against hostile input; what it accepts must write and read back the same.
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "model/codec/TraceText.h"

using namespace slugrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InitContent();
  const std::string text = fuzz_support::InputText(data, size);

  DecodedTrace first;
  try {
    if (!TraceSerializerHelper::DeserializeTrace(text, first)) return 0;
  } catch (const codec::CodecError&) {
    FUZZ_CHECK(!TraceSerializerHelper::TryDeserializeTrace(text, first));
    return 0;
  }

  // The pack itself round-trips byte for byte.
  const auto bytes = codec::DecodeBase64OrThrow(codec::PackPartOfText(text));
  const auto pack = codec::DecodePack<codec::TraceInfoSerializationPack>(bytes);
  FUZZ_CHECK(pack.has_value());
  const auto encoded = codec::EncodePack(*pack);
  const auto again = codec::DecodePack<codec::TraceInfoSerializationPack>(encoded);
  FUZZ_CHECK(again == pack);
  FUZZ_CHECK(codec::EncodePack(*again) == encoded);

  // The decoded trace writes a text that reads back as the same trace. Negative times are
  // refused by the writer; the reader leaves them for the trace model to reject.
  if (first.tickTime < 0.0f || first.lastInputPointArriveNormalizedTime < 0.0f) return 0;
  std::string rewritten;
  try {
    rewritten = TraceSerializerHelper::SerializeTrace(first.tickTime, first.nearFinishLineIndex,
                                                      first.lastInputPointArriveNormalizedTime, *first.slugData,
                                                      first.inputPoints, false);
  } catch (const codec::CodecError&) {
    // Only a time member near the int32 limit may come back too large to fit again.
    const auto big = [](std::int32_t v) { return v > (1 << 22) || v < -(1 << 22); };
    FUZZ_CHECK(big(pack->tickTime) || big(pack->lastInputPointArriveNormalizedTime));
    return 0;
  }
  DecodedTrace second;
  FUZZ_CHECK(TraceSerializerHelper::DeserializeTrace(rewritten, second));
  FUZZ_CHECK(second.nearFinishLineIndex == first.nearFinishLineIndex);
  // Times are written truncated: a value read back may lose its last unit.
  FUZZ_CHECK(std::fabs(second.tickTime - first.tickTime) <= 0.0001f * (1.0f + std::fabs(first.tickTime) * 1e-3f));
  FUZZ_CHECK(std::fabs(second.lastInputPointArriveNormalizedTime - first.lastInputPointArriveNormalizedTime) <=
             0.001f * (1.0f + std::fabs(first.lastInputPointArriveNormalizedTime) * 1e-3f));
  FUZZ_CHECK(second.inputPoints.size() == first.inputPoints.size());
  for (std::size_t i = 0; i < first.inputPoints.size(); ++i) {
    FUZZ_CHECK(second.inputPoints[i].targetPosition == first.inputPoints[i].targetPosition);
    FUZZ_CHECK(second.inputPoints[i].ticksSkipped == first.inputPoints[i].ticksSkipped);
  }
  FUZZ_CHECK(second.slugData->HeadId() == first.slugData->HeadId());
  FUZZ_CHECK(second.slugData->BodyId() == first.slugData->BodyId());
  FUZZ_CHECK(second.slugData->ScreamId() == first.slugData->ScreamId());
  // A colour outside the palette is written as the first palette entry.
  FUZZ_CHECK(second.slugData->slugColor == GameData::GetColor(PalettePositionOf(first.slugData->slugColor)));
  return 0;
}
