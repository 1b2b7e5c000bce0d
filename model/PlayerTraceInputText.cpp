// The text forms of a trace, through the trace text codec.
#include "engine/log/Log.h"
#include "model/PlayerTraceInput.h"
#include "model/codec/BinaryCodec.h"
#include "model/codec/TraceText.h"

namespace slugrace {

// The decoded trace is built as a separate object and assigned over this one, so a failed decode
// leaves default values here.
PlayerTraceInput::PlayerTraceInput(std::string_view text, SlugDataRef& slugDataOut) {
  DecodedTrace decoded;
  const bool ok = TraceSerializerHelper::TryDeserializeTrace(text, decoded);
  *this = FromDecoded(ok, std::move(decoded));
  // Must follow the assignment above. After a failure it is null, even if the decoder had already
  // filled in a slug.
  slugDataOut = slugData;
}

std::string PlayerTraceInput::SerializePlayerInput(bool serializeSlugStatsUpdates) const {
  // Stands in for a missing slug, because the serializer is handed a slug value rather than a
  // pointer.
  const SlugData noSlug;
  try {
    std::string text = TraceSerializerHelper::SerializeTrace(tickTime, nearFinishLineIndex,
                                                             lastInputPointArriveNormalizedTime,
                                                             slugData ? *slugData : noSlug, inputPoints,
                                                             serializeSlugStatsUpdates);
    engine::Log::Info(text);
    return text;
  } catch (const codec::CodecError& e) {
    engine::Log::Error(std::string("ERROR SERIALIZING TRACE: ") + e.what());
    // A codec failure does not reach the caller as an exception; it shows as an empty string.
    return {};
  }
}

}  // namespace slugrace
