/*
 * Converts recorded simulations to Base64 text and back, and renders them as indented JSON for the
 * log. On writing, one converter sorts the facts by tick, cuts them into groups and scales the
 * float values to integers, after which the pack is encoded. On reading, the other converter
 * checks the decoded pack for nulls and scales the values back. An empty record or text is logged
 * and gives an empty result, while values that do not fit the format throw CodecError.
 */
#include "model/codec/SimulationText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>


#include "engine/crypto/Base64.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "model/GameData.h"

namespace slugrace {
namespace {

using codec::CodecError;

// Logged where the outcome is an empty result; the cases that throw carry their own message
// instead.
constexpr const char* kSerializeError = "ERROR SERIALIZING SIMULATION DATA";
constexpr const char* kDeserializeError = "ERROR DESERIALIZING SIMULATION DATA";

// Refuses a value outside 0-255 instead of letting the cast wrap it. The tick only serves the
// message; slug data belongs to no tick and passes 0.
std::uint8_t Byte(int value, const char* what, int tick) {
  if (value < 0 || value > 255) {
    throw CodecError(std::string("Simulation ") + what + " " + std::to_string(value) + " at tick " +
                     std::to_string(tick) + " does not fit a simulation text (0-255)");
  }
  return static_cast<std::uint8_t>(value);
}

// Rounded half to even; throws when the scaled value does not fit an int32.
std::int32_t RoundedMember(float product, const char* what) {
  const float rounded = engine::Mathf::RoundHalfEven(product);
  // The largest int32, 2147483647, has no exact float, so the upper test uses 2147483648 with >=.
  // The lower limit itself fits an int32 and is let through. NaN and infinity must be stopped
  // before the cast, which is undefined for them.
  if (!std::isfinite(rounded) || rounded >= 2147483648.0f || rounded < -2147483648.0f) {
    throw CodecError(std::string("Simulation ") + what + " does not fit a simulation text");
  }
  return static_cast<std::int32_t>(rounded);
}

// Scales one coordinate, so 1.5 becomes 1500 and the usable range is about -32.768 to 32.767. The
// record must hold a point, since the error message reads it.
std::int16_t Thousandths(float value, const SimulationRecord& record) {
  const float scaled = engine::Mathf::RoundHalfEven(value * 1000.0f);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  if (!(scaled >= -32768.0f && scaled <= 32767.0f)) {
    throw CodecError("Simulation point (" + std::to_string(record.point->x) + ", " + std::to_string(record.point->y) +
                     ") at tick " + std::to_string(record.simTick) + " is outside what a simulation text can hold");
  }
  return static_cast<std::int16_t>(scaled);
}

codec::SlugDataSerializationPack SlugPack(const SlugData& slug, int tick) {
  codec::SlugDataSerializationPack pack;
  pack.slugHeadID = Byte(slug.HeadId(), "slug head id", tick);
  pack.slugBodyID = Byte(slug.BodyId(), "slug body id", tick);
  pack.slugScreamID = Byte(slug.ScreamId(), "slug scream id", tick);
  pack.slugColorID = Byte(GameData::GetColorID(slug.slugColor), "slug colour id", tick);
  return pack;
}

}  // namespace

// Does the whole conversion while constructing and leaves the result in serializationPack. The
// facts must be sorted before the tick width is chosen, and the width must be known before the
// first group is closed, because every group is written with it.
SimulatorSerializerHelper::SimulationDataToSimulationDataSerializablePack::SimulationDataToSimulationDataSerializablePack(
    const SimulationData& simData) {
  if (simData.recordedPoints.empty()) throw CodecError("Simulation record without facts");
  auto& pack = serializationPack;

  // A copy, sorted stably: facts recorded in one tick keep their order, which playback uses.
  std::vector<const SimulationRecord*> sorted;
  // Pointers are sorted instead of records, which leaves the caller's data in its own order and
  // copies no facts.
  sorted.reserve(simData.recordedPoints.size());
  for (const auto& record : simData.recordedPoints) sorted.push_back(&record);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SimulationRecord* a, const SimulationRecord* b) { return a->simTick < b->simTick; });
  // After the sort the first and last facts hold the lowest and highest tick, so two tests cover
  // them all. One flag serves the whole text: ticks 0 to 65534 take 2 bytes each, while a single
  // tick of -1 or 65535 moves every group to 4 bytes.
  pack.use16BitForSimTick = sorted.front()->simTick >= 0 && sorted.back()->simTick <= 65534;

  auto& slugs = *pack.slugsDataPacks;
  for (const auto& entry : simData.selectedSlugsDataWithIDs) {
    codec::SlugDataPlayerSerializationPack slug;
    // The slug is dereferenced on the next line, and the reader refuses a participant without
    // looks, so the writer stops here.
    if (!entry.slugData) throw CodecError("Simulation participant " + std::to_string(entry.playerRaceID) + " without a slug");
    slug.slugData = SlugPack(*entry.slugData, 0);
    slug.slugRaceID = entry.playerRaceID;
    slug.slugClientID = Byte(entry.playerClientID, "slug client id", 0);
    slugs.emplace_back(slug);
  }

  auto& ticks = *pack.ticks;
  codec::SimulationTickSerializablePack group;  // the walk starts with an empty group of tick 0
  const auto closeGroup = [&] {
    // An empty group is dropped. If the first fact is at tick 5, the starting group of tick 0
    // closes without leaving bytes; if it is at tick 0, the fact joins that group.
    if (!group.tickEvents.empty()) {
      ticks.emplace_back(codec::SimulationTickSerializableBytesPack{group.ConvertToByteArray(pack.use16BitForSimTick)});
    }
    group.tickEvents.clear();
  };
  for (const SimulationRecord* record : sorted) {
    // A tick with more facts than one group holds goes out as several groups of that tick.
    if (record->simTick != group.simTick || group.tickEvents.size() == codec::SimulationTickSerializablePack::kMaxFacts) {
      closeGroup();
      group.simTick = record->simTick;
    }
    codec::SimulationTickEventSerializablePack fact;
    fact.playerIDByte = Byte(record->playerID_client, "id", record->simTick);
    fact.raceEvent = Byte(record->raceEvent, "event", record->simTick);
    // The format has no mark for a missing reference id: it travels as 0 and is read back as 0.
    fact.refID = record->refID ? Byte(*record->refID, "reference id", record->simTick) : std::uint8_t{0};
    if (record->point) {
      fact.point = codec::NullableSerializablePoint{Thousandths(record->point->x, *record),
                                                    Thousandths(record->point->y, *record)};
    }
    group.tickEvents.push_back(fact);
  }
  // The loop closes a group only when a later fact needs a new one, so the last group has to be
  // closed here or its facts would be lost.
  closeGroup();

  auto& metadata = *pack.metadata;
  // Only these four members of a row travel. Its coin and xp members are not written, and the
  // reader leaves them as BRoundMetaData constructs them.
  for (const auto& row : simData.metadata) {
    codec::BRoundMetaDataPack out;
    out.playerID_server = row.player_id;
    // Scores keep their low 8 bits: guests read the round table from the service, not from here.
    out.score = static_cast<std::uint8_t>(row.score);
    out.score_total = static_cast<std::uint8_t>(row.score_total);
    // Hundredths of a second: 12.5 becomes 1250.
    out.time = RoundedMember(row.time * 100.0f, "round time");
    metadata.emplace_back(out);
  }

  pack.unscaledtimeToTicksConverter = RoundedMember(simData.unscaledtimeToTicksConverter * 10000.0f, "tick converter");
  // Tested after rounding, so a tiny positive converter is refused too: 0.00004 scales to 0.4 and
  // rounds to 0. The reader rejects the same values, so such a text could not be read back.
  if (pack.unscaledtimeToTicksConverter <= 0) {
    throw CodecError("Simulation tick converter must be a positive number of 0.1 ms");
  }
  pack.simulationUnscaledTime = RoundedMember(simData.simulationUnscaledTime * 1000.0f, "race time");
  pack.enemiesRandSeed = simData.enemiesRandSeed;
}

// Rebuilds the simulation while constructing and leaves it in simulationData. The three lists are
// checked for null first because the loops below dereference them.
SimulatorSerializerHelper::SimulationRecordSerializationPackToSimulationData::
    SimulationRecordSerializationPackToSimulationData(const codec::SimulationRecordSerializationPack& pack) {
  if (!pack.ticks) throw CodecError("Simulation text without tick groups");
  if (!pack.metadata) throw CodecError("Simulation text without a round table");
  if (!pack.slugsDataPacks) throw CodecError("Simulation text without slugs");
  // The converter divides every time in playback: 0 or less is no record.
  if (pack.unscaledtimeToTicksConverter <= 0) {
    throw CodecError("Simulation text with tick converter " + std::to_string(pack.unscaledtimeToTicksConverter));
  }
  auto& data = simulationData;
  data.enemiesRandSeed = pack.enemiesRandSeed;
  // Undoes the writer's scaling: 200 becomes 0.02 seconds per tick.
  data.unscaledtimeToTicksConverter = static_cast<float>(pack.unscaledtimeToTicksConverter) / 10000.0f;
  data.simulationUnscaledTime = static_cast<float>(pack.simulationUnscaledTime) / 1000.0f;

  for (const auto& slug : *pack.slugsDataPacks) {
    if (!slug) throw CodecError("Simulation text with a null slug");
    if (!slug->slugData) throw CodecError("Simulation text with a slug without looks");
    const auto& s = *slug->slugData;
    data.selectedSlugsDataWithIDs.emplace_back(
        slug->slugRaceID, slug->slugClientID,
        std::make_shared<SlugData>(SlugData::FromPack(s.slugHeadID, s.slugBodyID, s.slugScreamID, s.slugColorID)));
  }

  // Seven bytes per fact: size the list from the byte strings before parsing them.
  std::size_t factBytes = 0;
  // This pass also proves that no group or byte string is null, which lets the parsing loop below
  // dereference them unchecked.
  for (const auto& group : *pack.ticks) {
    if (!group) throw CodecError("Simulation text with a null tick group");
    if (!group->simRecordBytes) throw CodecError("Simulation text with a null tick group");
    factBytes += group->simRecordBytes->size();
  }
  // The sum includes each group's tick and count bytes, so the estimate never falls short for
  // well-formed groups. Ten groups of one fact in 16-bit form hold 100 bytes and reserve 14 places
  // for 10 facts.
  data.recordedPoints.reserve(factBytes / codec::SimulationTickSerializablePack::kFactBytes);
  for (const auto& group : *pack.ticks) {
    // Facts go straight from the bytes into the list without an intermediate pack. A group shorter
    // than its count needs makes ForEachFact throw.
    codec::ForEachFact(*group->simRecordBytes, pack.use16BitForSimTick,
                       [&](int tick, std::uint8_t id, std::uint8_t ev, std::uint8_t ref, std::int16_t x, std::int16_t y) {
                         SimulationRecord& record = data.recordedPoints.emplace_back();
                         record.simTick = tick;
                         record.playerID_client = id;
                         record.raceEvent = ev;
                         record.refID = ref;
                         // Zero in both coordinates marks a fact without a point, so the point
                         // stays unset; a zero in just one of them is an ordinary coordinate.
                         if (x != 0 || y != 0) {
                           record.point = engine::Vector2{static_cast<float>(x) / 1000.0f, static_cast<float>(y) / 1000.0f};
                         }
                       });
  }

  for (const auto& row : *pack.metadata) {
    if (!row) throw CodecError("Simulation text with a null round-table row");
    BRoundMetaData out;
    out.player_id = row->playerID_server;
    out.score = row->score;
    out.score_total = row->score_total;
    out.time = static_cast<float>(row->time) / 100.0f;
    data.metadata.push_back(out);
  }
}

std::string SimulatorSerializerHelper::SerializeSimulation(const SimulationData& simData) {
  // Tested before the converter is built, because its constructor throws on a record without
  // facts, whereas this call answers with an empty string.
  if (simData.recordedPoints.empty()) {
    engine::Log::Error(kSerializeError);
    return std::string();
  }
  const SimulationDataToSimulationDataSerializablePack converter(simData);
  return engine::Base64Encode(codec::EncodePack(converter.serializationPack));
}

// Decodes without writing the record to the log. Callers must expect both outcomes: an empty
// SimulationData for a text with nothing in it, and CodecError for one that is malformed.
SimulationData SimulatorSerializerHelper::DecodeSimulationText(std::string_view text) {
  if (text.empty()) {
    engine::Log::Error(kDeserializeError);
    return SimulationData();
  }
  const auto bytes = codec::DecodeBase64OrThrow(codec::PackPartOfText(text));
  const auto pack = codec::DecodePack<codec::SimulationRecordSerializationPack>(bytes);
  // A null root and a null or empty tick list count as an empty record, not as an error. The
  // converter's own check for null ticks therefore matters only to code that constructs it
  // directly.
  if (!pack || !pack->ticks || pack->ticks->empty()) {
    engine::Log::Error(kDeserializeError);
    return SimulationData();
  }
  SimulationRecordSerializationPackToSimulationData converter(*pack);
  // The explicit move is needed because a member of a local object is not moved automatically on
  // return, and the fact list can be large.
  return std::move(converter.simulationData);
}

SimulationData SimulatorSerializerHelper::DeserializeSimulation(std::string_view text) {
  SimulationData data = DecodeSimulationText(text);
  // The complete JSON text is built before the log call, so the cost grows with the number of
  // facts. DecodeSimulationText avoids it.
  if (!data.recordedPoints.empty()) engine::Log::Info(SimulationDataToJsonText(data));
  return data;
}

namespace {

// Indented JSON written straight into one string: a long race holds hundreds of thousands of
// facts, and building a JSON tree of them first costs several times more.
class JsonText {
 public:
  std::string out;

  // Expects the caller to have placed the container with Next, unless it is the root. Clearing the
  // comma state here keeps a comma from appearing before the first member.
  void Open(char bracket) {
    out.push_back(bracket);
    ++depth_;
    first_ = true;
  }
  void Close(char bracket) {
    --depth_;
    // An empty container closes on the same line, as in []; otherwise the bracket gets its own
    // line at the outer depth, which is why depth_ drops first.
    if (!first_) NewLine();
    out.push_back(bracket);
    // The closed container is itself a member of its parent, so the next sibling needs a comma.
    // This is why one flag is enough and no stack is kept.
    first_ = false;
  }
  // Starts the next member of an object ("key": ) or element of an array (key empty).
  void Next(std::string_view key = {}) {
    if (!first_) out.push_back(',');
    first_ = false;
    NewLine();
    if (!key.empty()) {
      String(key);
      out += ": ";
    }
  }
  void Number(int v) { Append(v); }
  void Number(float v) {
    // JSON has no form for NaN or infinity, so null stands in and the text stays parsable.
    if (!std::isfinite(v)) {
      out += "null";
      return;
    }
    Append(v);
  }
  void Null() { out += "null"; }
  void String(std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
            out += buffer;
          } else {
            out.push_back(c);
          }
      }
    }
    out.push_back('"');
  }

 private:
  template <class T>
  void Append(T v) {
    char buffer[32];
    // Gives the shortest digits that read back as the same number, whatever the locale. The buffer
    // gets no terminating zero, so the end comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
  }
  void NewLine() {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(depth_) * 2, ' ');
  }
  int depth_ = 0;
  // True until the innermost open container has its first member.
  bool first_ = true;
};

// Writes only the value; the caller must have written the key with Next.
void ColorJson(JsonText& j, const engine::Color& c) {
  j.Open('{');
  j.Next("r"), j.Number(c.r);
  j.Next("g"), j.Number(c.g);
  j.Next("b"), j.Number(c.b);
  j.Next("a"), j.Number(c.a);
  j.Close('}');
}

}  // namespace

// Each value must directly follow its Next call, which supplies the comma, line break and key. The
// comma operator guarantees that order within a line. Members without a value are written as null
// instead of being left out, so each fact has the same keys.
std::string SimulationDataToJsonText(const SimulationData& data) {
  JsonText j;
  // About 150 characters per fact: reserve once.
  j.out.reserve(256 + data.recordedPoints.size() * 160);
  j.Open('{');
  j.Next("unscaledtimeToTicksConverter"), j.Number(data.unscaledtimeToTicksConverter);
  j.Next("simulationUnscaledTime"), j.Number(data.simulationUnscaledTime);
  j.Next("enemiesRandSeed"), j.Number(data.enemiesRandSeed);
  j.Next("recordedPoints"), j.Open('[');
  for (const auto& r : data.recordedPoints) {
    j.Next(), j.Open('{');
    j.Next("simTick"), j.Number(r.simTick);
    j.Next("point");
    if (r.point) {
      j.Open('{');
      j.Next("x"), j.Number(r.point->x);
      j.Next("y"), j.Number(r.point->y);
      j.Close('}');
    } else {
      j.Null();
    }
    j.Next("raceEvent"), j.Number(r.raceEvent);
    j.Next("playerID_client"), j.Number(r.playerID_client);
    j.Next("refID");
    if (r.refID) {
      j.Number(*r.refID);
    } else {
      j.Null();
    }
    j.Close('}');
  }
  j.Close(']');
  j.Next("metadata"), j.Open('[');
  // Rows that came from a text show default coin and xp values here, because the text does not
  // carry them.
  for (const auto& row : data.metadata) {
    j.Next(), j.Open('{');
    j.Next("player_id"), j.Number(row.player_id);
    j.Next("score"), j.Number(row.score);
    j.Next("score_total"), j.Number(row.score_total);
    j.Next("time"), j.Number(row.time);
    j.Next("round_coins"), j.Number(row.round_coins);
    j.Next("total_coins"), j.Number(row.total_coins);
    j.Next("total_xp"), j.Number(row.total_xp);
    j.Close('}');
  }
  j.Close(']');
  j.Next("selectedSlugsDataWithIDs"), j.Open('[');
  for (const auto& s : data.selectedSlugsDataWithIDs) {
    j.Next(), j.Open('{');
    j.Next("playerRaceID"), j.Number(s.playerRaceID);
    j.Next("playerClientID"), j.Number(s.playerClientID);
    j.Next("slugData");
    // Reading a text always creates a slug, but a record built elsewhere may lack one, so the
    // pointer is tested before use.
    if (s.slugData) {
      j.Open('{');
      j.Next("slugName"), j.String(s.slugData->slugName);
      j.Next("headId"), j.Number(s.slugData->HeadId());
      j.Next("bodyId"), j.Number(s.slugData->BodyId());
      j.Next("screamId"), j.Number(s.slugData->ScreamId());
      j.Next("slugColor"), ColorJson(j, s.slugData->slugColor);
      j.Close('}');
    } else {
      j.Null();
    }
    j.Close('}');
  }
  j.Close(']');
  j.Close('}');
  return std::move(j.out);
}

}  // namespace slugrace
