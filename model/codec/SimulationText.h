#pragma once
// The simulation text: the host's computed race, its facts grouped by tick into packed byte
// strings of 7 bytes per fact, as the Base64 form of one SimulationRecordSerializationPack.
#include <string>
#include <string_view>

#include "model/SimulationData.h"
#include "model/codec/Packs.h"

namespace slugrace {

class SimulatorSerializerHelper {
 public:
  // The text of a record, or the empty text (logged "ERROR SERIALIZING SIMULATION DATA") when
  // it holds no facts. The caller's record is left as it is: a stable-sorted copy of its facts
  // is written, so facts of one tick keep the order in which they were recorded. Throws
  // codec::CodecError for a value the format cannot hold (a point beyond +-32.767, an id,
  // event or reference above 255, a converter that is not a positive number of 0.1 ms).
  static std::string SerializeSimulation(const SimulationData& simData);

  // The decoded record, or an empty one (logged "ERROR DESERIALIZING SIMULATION DATA") when the
  // text is empty, its root is null or it has no tick groups. Throws codec::CodecError when the
  // text is not Base64, does not decode, holds a null list or element, a short group, or a
  // converter that is not positive. Reads the text up to the first ":&:". Logs the record as
  // indented JSON.
  static SimulationData DeserializeSimulation(std::string_view text);

  // The same, without the JSON log line (playback tools and benchmarks).
  static SimulationData DecodeSimulationText(std::string_view text);

  class SimulationDataToSimulationDataSerializablePack {
   public:
    // Throws as SerializeSimulation; the record must hold at least one fact.
    explicit SimulationDataToSimulationDataSerializablePack(const SimulationData& simData);
    codec::SimulationRecordSerializationPack serializationPack;
  };

  class SimulationRecordSerializationPackToSimulationData {
   public:
    // Throws as DeserializeSimulation; the pack's tick list must be present.
    explicit SimulationRecordSerializationPackToSimulationData(const codec::SimulationRecordSerializationPack& pack);
    SimulationData simulationData;
  };
};

// The record as indented JSON (what the reader logs).
std::string SimulationDataToJsonText(const SimulationData& data);

}  // namespace slugrace
