#pragma once
// The trace text: a drawn trace (points already simplified, timing values and the slug's
// looks, no stats) as the Base64 form of one TraceInfoSerializationPack.
#include <string>
#include <string_view>
#include <vector>

#include "model/PlayerTraceInput.h"
#include "model/SlugData.h"
#include "model/codec/Packs.h"

namespace slugrace {

class PackTraceHelper {
 public:
  // Throws codec::CodecError for values the text cannot hold: a point outside the signed 16-bit
  // range once scaled by the precision, a skin id outside 0-255, a tick time or fraction that
  // is negative, not finite or too large.
  static codec::TraceInfoSerializationPack GetSerializedData(float tickTime, int nearFinishLineIndex,
                                                             float lastInputPointArriveNormalizedTime,
                                                             const SlugData& slugData,
                                                             const std::vector<PlayerInputPoint>& inputPoints,
                                                             bool serializeSlugStatsUpdates);
  // Throws codec::CodecError when the slug record, the point list or a point is null.
  static void GetDeserializedData(const codec::TraceInfoSerializationPack& pack, int& nearFinishLineIndex,
                                  float& lastInputPointArriveNormalizedTime, float& tickTime,
                                  SlugDataRef& slugData, std::vector<PlayerInputPoint>& inputPoints);
};

class TraceSerializerHelper {
 public:
  // serializeSlugStatsUpdates changes nothing: the text carries no stats. Throws
  // codec::CodecError for values the text cannot hold (see PackTraceHelper).
  static std::string SerializeTrace(float tickTime, int nearFinishLineIndex, float lastInputPointArriveNormalizedTime,
                                    const SlugData& slugData, const std::vector<PlayerInputPoint>& inputPoints,
                                    bool serializeSlugStatsUpdates);

  // True when the text held a trace. An empty text or a null root logs
  // "ERROR DESERIALIZING TRACE DATA" and gives false with the outputs at their presets; a text
  // that is not Base64 or not a trace pack throws codec::CodecError. Reads the text up to the
  // first ":&:".
  static bool DeserializeTrace(std::string_view text, int& nearFinishLineIndex,
                               float& lastInputPointArriveNormalizedTime, float& tickTime, SlugDataRef& slugData,
                               std::vector<PlayerInputPoint>& inputPoints);
  static bool DeserializeTrace(std::string_view text, DecodedTrace& decoded);

  // Never throws: false for any text that is not a trace (what a PlayerTraceInput built from a
  // text needs); the failure is logged.
  static bool TryDeserializeTrace(std::string_view text, DecodedTrace& decoded);
};

// The 1-based position in the palette of the first entry with the colour; 1 when none has it.
int PalettePositionOf(const engine::Color& color);

}  // namespace slugrace
