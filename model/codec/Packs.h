#pragma once
// The packs of the trace text, the simulation text and the match test pack, member for member
// in declaration order (which is the byte order), with their constructor defaults. A decoded
// record shorter than its type reads the missing members as zero, false or null instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/codec/BinaryCodec.h"

namespace slugrace::codec {

#define SLUGRACE_PACK(Name, Count) \
  static constexpr std::uint8_t kMemberCount = Count; \
  static constexpr std::string_view kName = #Name; \
  bool operator==(const Name&) const = default

// ---- trace text ----------------------------------------------------------------------------

struct SlugDataSerializationPack {
  SLUGRACE_PACK(SlugDataSerializationPack, 4);
  std::uint8_t slugHeadID = 1;
  std::uint8_t slugBodyID = 1;
  std::uint8_t slugScreamID = 1;
  std::uint8_t slugColorID = 1;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.slugHeadID), v(s.slugBodyID), v(s.slugScreamID), v(s.slugColorID);
  }
};

struct TracePathSerializationPack {
  SLUGRACE_PACK(TracePathSerializationPack, 3);
  std::uint16_t skippedSamples = 0;
  std::int16_t posX = 0;
  std::int16_t posY = 0;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.skippedSamples), v(s.posX), v(s.posY);
  }
};

struct TraceInfoSerializationPack {
  SLUGRACE_PACK(TraceInfoSerializationPack, 5);
  Record<SlugDataSerializationPack> slugDataPack;
  RecordList<TracePathSerializationPack> tracePoints;
  // Tenths of a millisecond.
  std::int32_t tickTime = 0;
  // Thousandths; 0 stands for a whole step.
  std::int32_t lastInputPointArriveNormalizedTime = 1;
  // 0 makes the reader derive the index.
  std::int32_t nearFinishLineIndex = 0;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.slugDataPack), v(s.tracePoints), v(s.tickTime), v(s.lastInputPointArriveNormalizedTime),
        v(s.nearFinishLineIndex);
  }
};

// ---- simulation text -----------------------------------------------------------------------

// One tick group as bytes (see SimulationTickSerializablePack).
struct SimulationTickSerializableBytesPack {
  SLUGRACE_PACK(SimulationTickSerializableBytesPack, 1);
  ByteArray simRecordBytes;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.simRecordBytes);
  }
};

struct BRoundMetaDataPack {
  SLUGRACE_PACK(BRoundMetaDataPack, 4);
  std::int32_t playerID_server = 0;
  std::uint8_t score = 0;
  std::uint8_t score_total = 0;
  // Hundredths of a second.
  std::int32_t time = 1;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.playerID_server), v(s.score), v(s.score_total), v(s.time);
  }
};

struct SlugDataPlayerSerializationPack {
  SLUGRACE_PACK(SlugDataPlayerSerializationPack, 3);
  Record<SlugDataSerializationPack> slugData;
  std::int32_t slugRaceID = 1;
  std::uint8_t slugClientID = 1;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.slugData), v(s.slugRaceID), v(s.slugClientID);
  }
};

struct SimulationRecordSerializationPack {
  SLUGRACE_PACK(SimulationRecordSerializationPack, 7);
  bool use16BitForSimTick = false;
  // Tenths of a millisecond per tick.
  std::int32_t unscaledtimeToTicksConverter = 0;
  // Milliseconds.
  std::int32_t simulationUnscaledTime = 0;
  std::int32_t enemiesRandSeed = 0;
  RecordList<SimulationTickSerializableBytesPack> ticks = std::vector<std::optional<SimulationTickSerializableBytesPack>>{};
  RecordList<BRoundMetaDataPack> metadata = std::vector<std::optional<BRoundMetaDataPack>>{};
  RecordList<SlugDataPlayerSerializationPack> slugsDataPacks = std::vector<std::optional<SlugDataPlayerSerializationPack>>{};
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.use16BitForSimTick), v(s.unscaledtimeToTicksConverter), v(s.simulationUnscaledTime), v(s.enemiesRandSeed),
        v(s.ticks), v(s.metadata), v(s.slugsDataPacks);
  }
};

// A fact's point in thousandths of a world unit.
struct NullableSerializablePoint {
  std::int16_t pointX = 0;
  std::int16_t pointY = 0;
  bool operator==(const NullableSerializablePoint&) const = default;
};

struct SimulationTickEventSerializablePack {
  std::uint8_t playerIDByte = 0;
  std::uint8_t raceEvent = 0;
  std::uint8_t refID = 0;
  std::optional<NullableSerializablePoint> point;
  bool operator==(const SimulationTickEventSerializablePack&) const = default;
};

// The facts of one tick, packed 7 bytes each behind the tick (2 or 4 bytes) and their count
// (1 byte). These never travel as records of their own, only inside the group bytes.
struct SimulationTickSerializablePack {
  static constexpr std::size_t kFactBytes = 7;
  static constexpr std::size_t kMaxFacts = 255;

  int simTick = 0;
  std::vector<SimulationTickEventSerializablePack> tickEvents;

  SimulationTickSerializablePack() = default;
  SimulationTickSerializablePack(int simTick_, std::vector<SimulationTickEventSerializablePack> events)
      : simTick(simTick_), tickEvents(std::move(events)) {}
  // Parses group bytes; throws CodecError when they are shorter than their fact count needs.
  // Bytes past the last fact are not read.
  SimulationTickSerializablePack(std::span<const std::uint8_t> simRecordBytes, bool use16BitForSimTick);

  // Throws CodecError when the group holds more than 255 facts or, in the 16-bit form, the
  // tick does not fit 16 bits: the format cannot hold either.
  std::vector<std::uint8_t> ConvertToByteArray(bool use16BitForSimTick) const;
  bool operator==(const SimulationTickSerializablePack&) const = default;
};

// Calls onFact(tick, playerIDByte, raceEvent, refID, x, y) for each fact of one group's bytes,
// without building the group; returns the tick. Same checks as the parsing constructor.
template <class F>
int ForEachFact(std::span<const std::uint8_t> bytes, bool use16BitForSimTick, F&& onFact) {
  BinaryReader r(bytes);
  const int tick = use16BitForSimTick ? int{r.ReadUInt16()} : r.ReadInt32();
  const std::size_t count = r.ReadUInt8();
  const auto facts = r.ReadRaw(count * SimulationTickSerializablePack::kFactBytes);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t* f = facts.data() + k * SimulationTickSerializablePack::kFactBytes;
    onFact(tick, f[0], f[1], f[2], static_cast<std::int16_t>(f[3] | (f[4] << 8)),
           static_cast<std::int16_t>(f[5] | (f[6] << 8)));
  }
  return tick;
}

// ---- match test pack -----------------------------------------------------------------------

struct MTrace {
  SLUGRACE_PACK(MTrace, 3);
  std::int32_t id = 0;
  std::int32_t player_id = 0;
  Text trace;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.id), v(s.player_id), v(s.trace);
  }
};

struct MTracesContainer {
  SLUGRACE_PACK(MTracesContainer, 1);
  RecordList<MTrace> traces;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.traces);
  }
};

struct RaceMatchPlayerInfoSerializablePack {
  SLUGRACE_PACK(RaceMatchPlayerInfoSerializablePack, 7);
  std::int32_t id_client = 0;
  std::int32_t id_server = 0;
  Text playerName;
  std::int32_t profileID = 0;
  std::int32_t racePlayerID = 0;
  std::int32_t xp = 0;
  bool isBot = false;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.id_client), v(s.id_server), v(s.playerName), v(s.profileID), v(s.racePlayerID), v(s.xp), v(s.isBot);
  }
};

struct RaceMatchRoundInfoSerializablePack {
  SLUGRACE_PACK(RaceMatchRoundInfoSerializablePack, 4);
  std::int32_t mapID = 0;
  std::int32_t mapSeed = 0;
  std::int32_t coinSeed = 0;
  Record<MTracesContainer> tracesBank;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.mapID), v(s.mapSeed), v(s.coinSeed), v(s.tracesBank);
  }
};

struct RaceMatchSerializablePack {
  SLUGRACE_PACK(RaceMatchSerializablePack, 9);
  std::int32_t ID = 0;
  std::int32_t playersNum = 0;
  // -1 when tries are unlimited.
  std::int32_t attemptsPerPlayer = 0;
  bool isProMatch = true;
  bool showTutorial = false;
  RecordList<RaceMatchPlayerInfoSerializablePack> players =
      std::vector<std::optional<RaceMatchPlayerInfoSerializablePack>>{};
  bool isPlayerHost = true;
  std::int32_t roundsCount = 0;
  RecordList<RaceMatchRoundInfoSerializablePack> roundsInfo =
      std::vector<std::optional<RaceMatchRoundInfoSerializablePack>>{};
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.ID), v(s.playersNum), v(s.attemptsPerPlayer), v(s.isProMatch), v(s.showTutorial), v(s.players),
        v(s.isPlayerHost), v(s.roundsCount), v(s.roundsInfo);
  }
};

// The six stat increases of a slug.
struct SlugStatsPack {
  SLUGRACE_PACK(SlugStatsPack, 6);
  std::uint8_t powerLevel = 0;
  std::uint8_t vigorLevel = 0;
  std::uint8_t determinationLevel = 0;
  std::uint8_t maxSpeedLevel = 0;
  std::uint8_t recoveryLevel = 0;
  std::uint8_t enduranceLevel = 0;
  template <class Self, class V>
  static void VisitMembers(Self& s, V&& v) {
    v(s.powerLevel), v(s.vigorLevel), v(s.determinationLevel), v(s.maxSpeedLevel), v(s.recoveryLevel),
        v(s.enduranceLevel);
  }
};

#undef SLUGRACE_PACK

}  // namespace slugrace::codec
