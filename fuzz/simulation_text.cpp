// Simulation text reader against hostile input; what it accepts must write and read back the same.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "model/codec/SimulationText.h"

using namespace slugrace;

namespace {

// A member read as m / scale and written as round(value * scale) comes back exactly while the
// two single-precision roundings stay under half a unit: |m| < 2^22.
bool Exact(std::int32_t v) { return v > -(1 << 22) && v < (1 << 22); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InitContent();
  const std::string text = fuzz_support::InputText(data, size);

  SimulationData first;
  try {
    first = SimulatorSerializerHelper::DecodeSimulationText(text);
  } catch (const codec::CodecError&) {
    return 0;
  }
  if (first.recordedPoints.empty()) return 0;

  const auto bytes = codec::DecodeBase64OrThrow(codec::PackPartOfText(text));
  const auto pack = codec::DecodePack<codec::SimulationRecordSerializationPack>(bytes);
  FUZZ_CHECK(pack.has_value());
  const auto encoded = codec::EncodePack(*pack);
  const auto again = codec::DecodePack<codec::SimulationRecordSerializationPack>(encoded);
  FUZZ_CHECK(again == pack);
  FUZZ_CHECK(codec::EncodePack(*again) == encoded);

  bool exact = Exact(pack->unscaledtimeToTicksConverter) && Exact(pack->simulationUnscaledTime);
  for (const auto& row : *pack->metadata) exact = exact && Exact(row->time);

  std::string rewritten;
  try {
    rewritten = SimulatorSerializerHelper::SerializeSimulation(first);
  } catch (const codec::CodecError&) {
    // Only a float-carried member too large to come back exactly may fail to fit again.
    FUZZ_CHECK(!exact);
    return 0;
  }
  const SimulationData second = SimulatorSerializerHelper::DecodeSimulationText(rewritten);

  // Facts come back sorted by tick, in their recorded order within a tick.
  auto sorted = first.recordedPoints;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SimulationRecord& a, const SimulationRecord& b) { return a.simTick < b.simTick; });
  FUZZ_CHECK(second.recordedPoints == sorted);
  FUZZ_CHECK(second.enemiesRandSeed == first.enemiesRandSeed);
  if (exact) {
    FUZZ_CHECK(second.unscaledtimeToTicksConverter == first.unscaledtimeToTicksConverter);
    FUZZ_CHECK(second.simulationUnscaledTime == first.simulationUnscaledTime);
  }
  FUZZ_CHECK(second.metadata.size() == first.metadata.size());
  for (std::size_t i = 0; i < first.metadata.size(); ++i) {
    FUZZ_CHECK(second.metadata[i].player_id == first.metadata[i].player_id);
    FUZZ_CHECK(second.metadata[i].score == first.metadata[i].score);
    FUZZ_CHECK(second.metadata[i].score_total == first.metadata[i].score_total);
    if (exact) FUZZ_CHECK(second.metadata[i].time == first.metadata[i].time);
  }
  FUZZ_CHECK(second.selectedSlugsDataWithIDs.size() == first.selectedSlugsDataWithIDs.size());
  for (std::size_t i = 0; i < first.selectedSlugsDataWithIDs.size(); ++i) {
    const auto& a = first.selectedSlugsDataWithIDs[i];
    const auto& b = second.selectedSlugsDataWithIDs[i];
    FUZZ_CHECK(a.playerRaceID == b.playerRaceID && a.playerClientID == b.playerClientID);
    FUZZ_CHECK(a.slugData->HeadId() == b.slugData->HeadId() && a.slugData->BodyId() == b.slugData->BodyId() &&
               a.slugData->ScreamId() == b.slugData->ScreamId());
    // A colour outside the palette is written as id 1.
    FUZZ_CHECK(b.slugData->slugColor == GameData::GetColor(GameData::GetColorID(a.slugData->slugColor)));
  }
  return 0;
}
