/*
 * Turns the facts of one tick into group bytes and back. The bytes do not say whether the tick
 * takes 2 or 4 of them, so both directions must be given the same flag.
 */
#include "model/codec/Packs.h"

#include <string>

namespace slugrace::codec {

SimulationTickSerializablePack::SimulationTickSerializablePack(std::span<const std::uint8_t> simRecordBytes,
                                                               bool use16BitForSimTick) {
  // The tick comes from the return value, so a group with no facts still gets it.
  simTick = ForEachFact(simRecordBytes, use16BitForSimTick,
                        [this](int, std::uint8_t id, std::uint8_t ev, std::uint8_t ref, std::int16_t x, std::int16_t y) {
                          SimulationTickEventSerializablePack fact{id, ev, ref, std::nullopt};
                          // A point of (0, 0) is the mark of a fact without a point.
                          if (x != 0 || y != 0) fact.point = NullableSerializablePoint{x, y};
                          tickEvents.push_back(fact);
                        });
}

std::vector<std::uint8_t> SimulationTickSerializablePack::ConvertToByteArray(bool use16BitForSimTick) const {
  // Checked before the count is narrowed to one byte: 256 facts would otherwise be written as a
  // count of 0.
  if (tickEvents.size() > kMaxFacts) {
    throw CodecError("Tick " + std::to_string(simTick) + " holds " + std::to_string(tickEvents.size()) +
                     " facts; a group holds at most 255");
  }
  BinaryWriter w;
  // Sized for the 4-byte tick: 3 facts reserve 26 bytes, of which the 16-bit form uses 24.
  w.Reserve(5 + 7 * tickEvents.size());  // the tick, the count, and 7 bytes a fact
  if (use16BitForSimTick) {
    if (simTick < 0 || simTick > 0xFFFF) throw CodecError("Tick " + std::to_string(simTick) + " does not fit 16 bits");
    w.WriteUInt16(static_cast<std::uint16_t>(simTick));
  } else {
    w.WriteInt32(simTick);
  }
  w.WriteUInt8(static_cast<std::uint8_t>(tickEvents.size()));
  for (const auto& fact : tickEvents) {
    w.WriteUInt8(fact.playerIDByte);
    w.WriteUInt8(fact.raceEvent);
    w.WriteUInt8(fact.refID);
    // A missing point still takes its four bytes, as zeros, because ForEachFact steps through the
    // facts by a fixed size.
    w.WriteInt16(fact.point ? fact.point->pointX : std::int16_t{0});
    w.WriteInt16(fact.point ? fact.point->pointY : std::int16_t{0});
  }
  return w.Take();
}

}  // namespace slugrace::codec
